// tovrel-snap --against on learners' takes on scene 6 (trusted_compare_scenes.cpp), run for real: each
// difference a grader must hear of is one finding over the frames it goes on for, with its words, its
// status and a complete JSON document; the projection, camera and light are named with the figures
// worked out here with GLM; drawing order counts unless --any-order; a check failing on one side only
// is named with its own line; the same calls in another order are said to be so; --every-frame gives
// a line per frame; saved figures without the newer fields say once what is not compared; a scene
// that ends the run still gets a whole JSON document; the diff picture marks who draws each pixel.
// Catches a figure left out of the comparison, findings split or merged wrongly, a largest value
// taken from the wrong frame, a document left open, and marks in the wrong colour.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "browser.h"
#include "case_name.h"
#include "page_text.h"
#include "snap_helpers.h"
#include "tidy.h"

namespace {

using Json = nlohmann::json;

ToolRun Scenes(const std::vector<std::string>& arguments) {
    return RunTool(TOVREL_TRUSTED_COMPARE_SCENES, arguments);
}

// The whole of standard output as one JSON document, or a failure naming what it is.
Json Document(const ToolRun& run) {
    try {
        return Json::parse(run.out);
    } catch (const Json::exception& error) {
        ADD_FAILURE() << "not one whole JSON document: " << error.what() << "\n" << run.out << run.error;
        return Json::object();
    }
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string TwoDecimals(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// Scene 6's projection, as the program sets it up for its 800 x 600 window.
glm::dmat4 Projection() {
    return glm::perspective(glm::radians(40.0), static_cast<double>(800.0f / 600.0f), 1.0, 1500.0);
}

struct FindingCase {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string words;  // The text report's first line starts with them; empty when all agree.
    const char* what;   // The JSON finding's "what".
};
TOVREL_PRINT_CASE_AS_NAME(FindingCase)

const FindingCase kFindingCases[] = {
    {"ProjectionTranslated",
     {"10", "--frames", "1:3", "--against", "6"},
     3,
     "frames 1 to 3 (3 frames): modelling calls made with the projection current: glTranslatef(0, 0, -20) at "
     "tests/scenes/trusted_compare_scenes.cpp:62 with GL_PROJECTION current, so it moves the whole picture, "
     "not the solid; call glMatrixMode(GL_MODELVIEW) after setting the projection [projection-mode]; "
     "projection row 3, column 4 is " +
         TwoDecimals((Projection() * glm::translate(glm::dmat4(1.0), {0, 0, -20}))[3][2]) + " here and " +
         TwoDecimals(Projection()[3][2]) + " in scene 6",
     "projection"},
    {"CameraMoved",
     {"11", "--frames", "1:3", "--against", "6"},
     3,
     "frames 1 to 3 (3 frames): camera row ",
     "camera"},
    {"LightMoved",
     {"12", "--frames", "1:3", "--against", "6"},
     3,
     "frames 1 to 3 (3 frames): light 0 position x differs, most at frame 1: 150.00 here and -150.00 in "
     "scene 6",
     "light"},
    {"ArmDrawnFirst",
     {"13", "--frames", "1:3", "--against", "6"},
     3,
     "frames 1 to 3 (3 frames): solid 1 (cube, edge 2) here is solid 2 in scene 6: the same solids, drawn in "
     "another order; draw them in the order they are drawn in scene 6, or compare with --any-order "
     "[drawing-order]",
     "drawing order"},
    {"ArmDrawnFirstInAnyOrder", {"13", "--frames", "1:3", "--against", "6", "--any-order"}, 0, "", ""},
    {"CheckFailsHereOnly",
     {"14", "--frames", "1:3", "--against", "6"},
     3,
     "frames 1 to 3 (3 frames): modelling calls made with the projection current: glTranslatef(0, 0, 0) at "
     "tests/scenes/trusted_compare_scenes.cpp:70 with GL_PROJECTION current, so it moves the whole picture, "
     "not the solid; call glMatrixMode(GL_MODELVIEW) after setting the projection [projection-mode]",
     "check"},
    {"SameCallsInAnotherOrder",
     {"15", "--frames", "1:3", "--against", "6"},
     3,
     "frames 1 to 3 (3 frames): solid 2 (cube, edge 2): the translation is not multiplied by the scale as it "
     "is in scene 6: glTranslatef(0, 1, 0) at tests/scenes/trusted_compare_scenes.cpp:37 comes before "
     "glScalef(1, 5, 1) at tests/scenes/trusted_compare_scenes.cpp:38, so the solid is moved 1, not 5; scale "
     "first [move-then-scale]",
     "model matrix"},
    {"SameCallsInTheSameOrder", {"19", "--frames", "1:3", "--against", "6"}, 0, "", ""},
    {"OtherShadingOnly",
     {"18", "--frames", "1:3", "--against", "6"},
     3,
     "frames 1 to 3 (3 frames): solid 1 (cube, edge 2): shade model is GL_FLAT here, set by "
     "glShadeModel(GL_FLAT) at tests/scenes/trusted_compare_scenes.cpp:80; GL_SMOOTH in scene 6, set by "
     "glShadeModel(GL_SMOOTH) at src/shell/shell.cpp:42",
     "drawing state"},
    {"OtherAxisColoursOnly",
     {"20", "--frames", "1:3", "--against", "6"},
     3,
     "frames 1 to 3 (3 frames): solids agree; pixels differ, most at frame ",
     "pixels"},
    {"OtherAxisColoursWithinPixelTolerance",
     {"20", "--frames", "1:3", "--against", "6", "--pixel-tolerance", "255"},
     0,
     "",
     ""},
    {"BlendingThatKeepsEveryColour", {"21", "--frames", "1:3", "--against", "6"}, 0, "", ""},
};

class CompareFindingTest : public testing::TestWithParam<FindingCase> {};

TEST_P(CompareFindingTest, IsOneFindingWithItsWordsStatusAndWholeDocument) {
    const FindingCase& row = GetParam();
    const ToolRun text = Scenes(row.arguments);
    EXPECT_EQ(text.status, row.status) << text.out << text.error;
    EXPECT_EQ(text.error, "");
    const std::string summary_start = "Scene " + row.arguments[0] + " against scene 6: 3 frames compared, ";
    if (row.words.empty()) {
        EXPECT_EQ(text.out, summary_start + "all agree.\n");
    } else {
        EXPECT_EQ(FirstLine(text.out).rfind(row.words, 0), 0U) << text.out;
        EXPECT_EQ(text.out.substr(text.out.find('\n') + 1),
                  summary_start + "0 agree; the first that differs is frame 1.\n")
            << "one finding, then the summary";
    }

    std::vector<std::string> arguments = row.arguments;
    arguments.emplace_back("--json");
    const ToolRun json = Scenes(arguments);
    EXPECT_EQ(json.status, row.status);
    const Json document = Document(json);
    EXPECT_EQ(document.value("compared", 0), 3);
    const Json findings = document.value("findings", Json::array({1}));
    if (row.words.empty()) {
        EXPECT_TRUE(findings.empty()) << json.out;
        EXPECT_TRUE(document.value("differences", Json::array({1})).empty());
        return;
    }
    ASSERT_EQ(findings.size(), 1U) << json.out;
    EXPECT_EQ(findings[0].value("what", ""), row.what);
    if (row.what == std::string("pixels")) {
        EXPECT_FALSE(findings[0].contains("solid")) << "the axes are no solid";
    }
    EXPECT_EQ(findings[0].value("first", 0), 1);
    EXPECT_EQ(findings[0].value("last", 0), 3);
    EXPECT_EQ(findings[0].value("frames", 0), 3);
    EXPECT_EQ(findings[0].value("detail", ""), FirstLine(text.out));
    EXPECT_EQ(document.value("differences", Json::array()).size(), 3U) << "each frame's difference is kept";
}

INSTANTIATE_TEST_SUITE_P(Scenes, CompareFindingTest, testing::ValuesIn(kFindingCases), CaseName());

TEST(CompareFindingTest, CameraAndProjectionAreTheFiguresWorkedOutHere) {
    const Json camera = Document(Scenes({"11", "--frame", "1", "--against", "6", "--json"}));
    ASSERT_EQ(camera.value("differences", Json::array()).size(), 1U);
    const Json& moved = camera["differences"][0];
    const int row = moved.value("row", 0);
    const int column = moved.value("column", 0);
    ASSERT_TRUE(row >= 1 && row <= 4 && column >= 1 && column <= 4) << moved.dump();
    const glm::dmat4 here = glm::lookAt(glm::dvec3(5, 12, 50), glm::dvec3(0), glm::dvec3(0, 1, 0));
    const glm::dmat4 there = glm::lookAt(glm::dvec3(5, 10, 50), glm::dvec3(0), glm::dvec3(0, 1, 0));
    EXPECT_NEAR(moved.value("here", 0.0), here[column - 1][row - 1], 1e-4);
    EXPECT_NEAR(moved.value("there", 0.0), there[column - 1][row - 1], 1e-4);
    for (int element = 0; element < (row - 1) * 4 + column - 1; ++element) {
        EXPECT_NEAR(here[element % 4][element / 4], there[element % 4][element / 4], 1e-4)
            << "an earlier element differs: the first is not named";
    }
}

TEST(CompareFindingTest, EveryFrameGivesALinePerDifferingFrame) {
    const ToolRun run = Scenes({"12", "--frames", "1:3", "--against", "6", "--every-frame"});
    EXPECT_EQ(run.status, 3);
    std::string expected;
    for (int frame = 1; frame <= 3; ++frame) {
        expected += "frame " + std::to_string(frame) +
                    ": light 0 position x is 150.00 here and -150.00 in scene 6; here glLightfv(GL_LIGHT0, "
                    "GL_POSITION, {150, -150, 300, 1}) at tests/scenes/trusted_compare_scenes.cpp:77, there "
                    "glLightfv(GL_LIGHT0, GL_POSITION, {-150, 150, 300, 1}) at src/shell/shell.cpp:48\n";
    }
    expected += "Scene 12 against scene 6: 3 frames compared, 0 agree; the first that differs is frame 1.\n";
    EXPECT_EQ(run.out, expected);
}

TEST(CompareFindingTest, AnyOrderNamesAnUnmatchedSolidWithTheNearest) {
    // Scene 13 draws its arm first; scene 15 makes its arm otherwise: its base matches scene 13's
    // second solid, its arm nothing.
    const ToolRun run = Scenes({"15", "--frames", "1:2", "--against", "13", "--any-order"});
    EXPECT_EQ(run.status, 3) << run.error;
    EXPECT_EQ(
        FirstLine(run.out).rfind("frames 1 to 2 (2 frames): solid 2 here (cube, edge 2) matches nothing in "
                                 "scene 13; nearest: solid 1 there, the translation is not multiplied by the "
                                 "scale as it is there: glTranslatef(0, 1, 0) at",
                                 0),
        0U)
        << run.out;
}

// Scene 6's figures as --explain --json saves them, then without the fields added since.
void SaveSceneSix(const std::string& path, bool with_frame_state) {
    const ToolRun saved = RunTool(SnapProgram(), {"6", "--frames", "1:3", "--explain", "--json"});
    ASSERT_EQ(saved.status, 0) << saved.error;
    Json document = Document(saved);
    if (!with_frame_state) {
        for (Json& frame : document["frames"]) {
            for (const char* key : {"projection", "viewport", "lights", "clear_colour"}) frame.erase(key);
        }
    }
    std::ofstream(path) << document.dump();
}

TEST(CompareSavedFindingTest, SavedFiguresHoldTheProjectionAndOlderOnesStillCatchItsEffect) {
    const TemporaryFolder folder;
    const std::string full = folder.File("six.json");
    const std::string older = folder.File("older.json");
    SaveSceneSix(full, true);
    SaveSceneSix(older, false);

    const ToolRun against_full = Scenes({"10", "--against", full});
    EXPECT_EQ(against_full.status, 3);
    EXPECT_EQ(FirstLine(against_full.out)
                  .rfind("frames 1 to 3 (3 frames): modelling calls made with the projection current: ", 0),
              0U)
        << against_full.out;
    EXPECT_NE(FirstLine(against_full.out).find("[projection-mode]; projection row 3, column 4 is "),
              std::string::npos)
        << against_full.out;

    // Without the projection, the screen rectangles show it, and the report says once what it lacks.
    const ToolRun against_older = Scenes({"10", "--against", older});
    EXPECT_EQ(against_older.status, 3);
    EXPECT_NE(FirstLine(against_older.out)
                  .find("[projection-mode]; solid 1 (cube, edge 2): screen "
                        "rectangle is ("),
              std::string::npos)
        << against_older.out;
    const std::string note =
        older +
        " holds no projection, viewport, lights or clear colour (saved before the report gave them): "
        "not compared.\n";
    EXPECT_NE(against_older.out.find(note), std::string::npos) << against_older.out;
    EXPECT_EQ(against_older.out.find(note), against_older.out.rfind(note)) << "said once";
    const Json document = Document(Scenes({"10", "--against", older, "--json"}));
    EXPECT_EQ(document.value("not_compared", Json::array()),
              Json::array({"projection", "viewport", "lights", "clear colour"}));

    // A check that fails here only is a difference against saved figures too.
    const ToolRun check = Scenes({"14", "--against", older});
    EXPECT_EQ(check.status, 3);
    EXPECT_NE(FirstLine(check.out).find("with GL_PROJECTION current, so it moves the whole picture"),
              std::string::npos)
        << check.out;
    EXPECT_EQ(Scenes({"19", "--against", older}).status, 0);
}

struct EndingCase {
    const char* name;
    std::vector<std::string> arguments;
    int ended_scene;
    int ended_frame;
    int compared;
    const char* error_starts;
};
TOVREL_PRINT_CASE_AS_NAME(EndingCase)

const EndingCase kEndingCases[] = {
    {"CrashHere", {"16", "--frames", "37:45", "--against", "6"}, 16, 40, 3, "tovrel-snap: scene 16 "},
    {"CrashThere", {"6", "--frames", "38:41", "--against", "16"}, 16, 40, 2, "tovrel-snap: scene 16 "},
    {"ExitHere", {"17", "--frames", "39:40", "--against", "6"}, 17, 40, 1, "tovrel-snap: scene 17 "},
    {"CrashAgainstSavedFigures",
     {"16", "--frames", "39:41", "--against", "SAVED"},
     16,
     40,
     1,
     "tovrel-snap: scene 16 "},
    {"OpenSlot", {"8", "--against", "6"}, 8, 1, 0, "tovrel-snap: scene 8 draws nothing"},
};

class CompareEndingTest : public testing::TestWithParam<EndingCase> {};

TEST_P(CompareEndingTest, StillWritesOneWholeDocumentWithTheFramesBeforeAndTheEnd) {
    const EndingCase& row = GetParam();
    const TemporaryFolder folder;
    std::vector<std::string> arguments = row.arguments;
    if (arguments.size() > 4 && arguments[4] == "SAVED") {
        const std::string saved = folder.File("saved.json");
        const ToolRun explained = RunTool(SnapProgram(), {"6", "--frames", "39:41", "--explain", "--json"});
        ASSERT_EQ(explained.status, 0);
        std::ofstream(saved) << explained.out;
        arguments[4] = saved;
    }
    arguments.emplace_back("--json");
    const ToolRun run = Scenes(arguments);  // Its open slot 8 is empty, whatever a learner wrote there.
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.status, 3) << "not a difference";
    EXPECT_EQ(run.error.rfind(row.error_starts, 0), 0U) << run.error;
    const Json document = Document(run);
    EXPECT_EQ(document.value("compared", -1), row.compared);
    EXPECT_EQ(document.value("agree", -1), row.compared);
    const Json ended = document.value("ended", Json::object());
    EXPECT_EQ(ended.value("scene", 0), row.ended_scene) << run.out;
    EXPECT_EQ(ended.value("frame", 0), row.ended_frame) << run.out;
    EXPECT_EQ("tovrel-snap: " + ended.value("detail", "") + "\n", run.error) << "the line of standard error";
}

INSTANTIATE_TEST_SUITE_P(Runs, CompareEndingTest, testing::ValuesIn(kEndingCases), CaseName());

// Whether a pixel of a picture is the white the tool clears to.
bool White(const Frame& frame, std::size_t at) {
    return frame.rgb[at] == 255 && frame.rgb[at + 1] == 255 && frame.rgb[at + 2] == 255;
}

// The diff picture of frame 2 of one scene against another, each pixel checked against the class the
// two scenes' own pictures give it; how many pixels of each class, only here, only there and both.
struct MarkedPicture {
    Frame picture;
    long long kinds[3] = {0, 0, 0};
};

MarkedPicture MarkedFrameTwo(const std::string& here_scene, const std::string& there_scene) {
    MarkedPicture marked;
    const TemporaryFolder folder;
    const std::string diff = folder.File("diff.png");
    const ToolRun run = Scenes(
        {here_scene, "--frames", "1:3", "--against", there_scene, "--diff", diff, "--diff-frame", "2"});
    EXPECT_EQ(run.status, 3) << run.error;
    EXPECT_NE(run.out.find("Frame 2's differing pixels ("), std::string::npos) << run.out;
    EXPECT_EQ(Scenes({here_scene, "--frame", "2", "-o", folder.File("here.png")}).status, 0);
    EXPECT_EQ(Scenes({there_scene, "--frame", "2", "-o", folder.File("there.png")}).status, 0);
    const std::optional<Frame> picture = ReadPng(diff);
    const std::optional<Frame> here = ReadPng(folder.File("here.png"));
    const std::optional<Frame> there = ReadPng(folder.File("there.png"));
    if (!picture || !here || !there || picture->rgb.size() != here->rgb.size()) {
        ADD_FAILURE() << "no diff picture, or one of another size";
        return marked;
    }
    const int marks[3][3] = {{255, 0, 255}, {0, 160, 255}, {255, 160, 0}};  // Only here, only there, both.
    long long wrong = 0;
    for (std::size_t at = 0; at < here->rgb.size(); at += 3) {
        bool differs = false;
        for (std::size_t channel = 0; channel < 3; ++channel)
            differs |= here->rgb[at + channel] != there->rgb[at + channel];
        const int kind = !differs ? -1 : White(*there, at) ? 0 : White(*here, at) ? 1 : 2;
        if (kind >= 0) ++marked.kinds[kind];
        for (std::size_t channel = 0; channel < 3; ++channel) {
            const int faded = 255 - (255 - here->rgb[at + channel]) / 4;
            wrong += picture->rgb[at + channel] != (kind >= 0 ? marks[kind][channel] : faded) ? 1 : 0;
        }
    }
    EXPECT_EQ(wrong, 0) << "channels off the documented picture";
    marked.picture = *picture;
    return marked;
}

// The pixel, from the bottom left as Frame keeps them, of the top front edge of scene 6's base at
// frame 2, where neither the arm nor an axis is drawn; scene 10, drawn smaller, leaves it white.
std::array<std::uint8_t, 3> AtTheTopOfSceneSixsBase(const Frame& picture) {
    const glm::dmat4 camera = glm::lookAt(glm::dvec3(5, 10, 50), glm::dvec3(0), glm::dvec3(0, 1, 0));
    const glm::dvec4 clip = Projection() * camera * glm::dvec4(1.5, 5.9, 2.0, 1.0);
    const auto x = static_cast<std::size_t>((clip.x / clip.w + 1.0) * 0.5 * 800.0);
    const auto y = static_cast<std::size_t>((clip.y / clip.w + 1.0) * 0.5 * 600.0);
    const std::size_t at = (y * 800 + x) * 3;
    return {picture.rgb[at], picture.rgb[at + 1], picture.rgb[at + 2]};
}

TEST(CompareDiffPictureTest, MarksPixelsOnlyHereOnlyThereAndBothInTheirColours) {
    const MarkedPicture smaller = MarkedFrameTwo("10", "6");
    EXPECT_GT(smaller.kinds[1], 1000) << "scene 6's solids beyond scene 10's";
    EXPECT_GT(smaller.kinds[2], 100) << "both solids, shaded otherwise";
    EXPECT_EQ(AtTheTopOfSceneSixsBase(smaller.picture), (std::array<std::uint8_t, 3>{0, 160, 255}));

    const MarkedPicture larger = MarkedFrameTwo("6", "10");
    EXPECT_EQ(larger.kinds[0], smaller.kinds[1]) << "the same pixels, from the other side";
    EXPECT_EQ(larger.kinds[2], smaller.kinds[2]);
    EXPECT_EQ(AtTheTopOfSceneSixsBase(larger.picture), (std::array<std::uint8_t, 3>{255, 0, 255}));
}

TEST(CompareDiffPictureTest, ShowsTheFrameWhereTheMostPixelsDiffer) {
    // Scene 18's finding is its shade model; each frame's differing pixels are counted by a run of
    // its own.
    const TemporaryFolder folder;
    const std::string diff = folder.File("diff.png");
    const ToolRun run = Scenes({"18", "--frames", "1:7:3", "--against", "6", "--diff", diff, "--json"});
    EXPECT_EQ(run.status, 3) << run.error;
    const Json document = Document(run);
    long long most = -1;
    int most_at = 0;
    for (const int frame : {1, 4, 7}) {
        const ToolRun alone = Scenes({"18", "--frame", std::to_string(frame), "--against", "6", "--diff",
                                      folder.File("alone.png"), "--json"});
        const long long pixels = Document(alone).value("diff_pixels", 0LL);
        if (pixels > most) {
            most = pixels;
            most_at = frame;
        }
    }
    EXPECT_EQ(document.value("diff_frame", 0), most_at) << run.out;
    EXPECT_EQ(document.value("diff_pixels", 0LL), most);
}

TEST(ComparePageTest, HoldsEachFindingLinkedToItsFramesPicturesWithoutScript) {
    const TemporaryFolder folder;
    const std::string page = folder.File("page.html");
    const ToolRun run = Scenes({"12", "--frames", "1:3", "--against", "6", "--html", page});
    EXPECT_EQ(run.status, 3) << run.error;
    const std::string text = ReadText(page);
    ASSERT_FALSE(text.empty()) << "no page written";
    EXPECT_NE(text.find("<title>Scene 12 against scene 6</title>"), std::string::npos);
    // Readable without script: the markup before the page's scripts holds the findings and pictures.
    const std::string markup = text.substr(0, text.find("<script"));
    EXPECT_NE(markup.find("<li><a href=\"#frame=1\">" + FirstLine(run.out) + "</a></li>"), std::string::npos)
        << "the finding's own line, linking to its frame";
    EXPECT_NE(markup.find("<section class=\"finding\" id=\"frame=1\" data-frame=\"1\">"), std::string::npos);
    EXPECT_EQ(Occurrences(markup, "<img src=\"data:image/png;base64,"), 3U)
        << "here, there and the diff picture";
    EXPECT_NE(text.find("content=\"default-src &#39;none&#39;; img-src data:; style-src &#39;sha256-"),
              std::string::npos);
    EXPECT_NE(markup.find(
                  "Scene 12 against scene 6: 3 frames compared, 0 agree; the first that differs is frame 1."),
              std::string::npos);
    ExpectValidHtml(TOVREL_TIDY, page);

    // Against saved figures: the findings without pictures; when all agree, a page that says so.
    const std::string older = folder.File("older.json");
    SaveSceneSix(older, false);
    const std::string saved_page = folder.File("saved.html");
    EXPECT_EQ(Scenes({"10", "--against", older, "--html", saved_page}).status, 3);
    const std::string saved_text = ReadText(saved_page);
    EXPECT_EQ(Occurrences(saved_text, "<img"), 0U);
    EXPECT_NE(saved_text.find("holds no projection, viewport, lights or clear colour"), std::string::npos);
    EXPECT_NE(saved_text.find("screen rectangle is ("), std::string::npos);
    const std::string agreeing = folder.File("agree.html");
    EXPECT_EQ(Scenes({"19", "--frames", "1:3", "--against", "6", "--html", agreeing}).status, 0);
    EXPECT_NE(ReadText(agreeing).find("<p>Every compared frame agrees.</p>"), std::string::npos);
}

TEST(ComparePageTest, OpensOfflineInChromiumWithItsPicturesAndNoConsoleMessage) {
    if (std::string(TOVREL_CHROMIUM).empty()) {
        ADD_FAILURE() << "no chromium to open the page in: install the Debian package chromium";
        return;
    }
    const TemporaryFolder folder;
    const std::string page = folder.File("page.html");
    ASSERT_EQ(Scenes({"12", "--frames", "1:3", "--against", "6", "--html", page}).status, 3);
    BrowserOptions options;
    options.window = BrowserWindow{1800, 1600};
    options.dom = false;
    options.net_log = false;
    const BrowserRun browser = OpenInBrowser(TOVREL_CHROMIUM, "file://" + page + "#frame=1", folder, options);
    EXPECT_EQ(browser.result.error.find(":CONSOLE"), std::string::npos)
        << "a console message, a refusal among them:\n"
        << browser.result.error;
    const Frame& screenshot = browser.screenshot;
    ASSERT_GT(screenshot.width, 0) << browser.result.error;
    // The diff picture, a data: image the policy lets in, shows its amber where both arms are drawn:
    // in the page's overlay, which shows the differing pixels first.
    long long amber = 0;
    for (std::size_t at = 0; at + 2 < screenshot.rgb.size(); at += 3) {
        amber +=
            screenshot.rgb[at] == 255 && screenshot.rgb[at + 1] == 160 && screenshot.rgb[at + 2] == 0 ? 1 : 0;
    }
    EXPECT_GT(amber, 100);
}

}  // namespace
