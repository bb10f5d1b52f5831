// tovrel-snap --against, run for real: a scene against itself agrees over a range (each copy steps its
// own animation); scene 5 against scene 4 names the element of the one translation between them; a
// scene of the tests' own that leaves scene 6 at frame 30 is first reported there; figures of the walk
// saved with --explain --json agree with the walk and not with a walk one step late; a file that is
// not JSON, is cut short or has the wrong shape gets one line and status 2; a moved light is named, a
// blue or unlit arm in its solid, and the --diff picture marks exactly the pixels that differ, in
// the colour of who draws them; with --hide-reference no call or source line of scene 6 that the
// tests' arm raised higher does not make is in the text, the JSON or the page.
// Catches both copies sharing one process, a report that skips or misnumbers frames, a comparison of
// the wrong elements, a crash or a silent pass on a bad file, and a picture marked in the wrong places.

// GCC 12 takes the std::function members inside std::regex for uninitialized in the sanitizer build,
// where nothing is: a known false positive.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "case_name.h"
#include "page_text.h"
#include "snap_helpers.h"

namespace {

using Json = nlohmann::json;

// These three runners differ just in the program they start, so a scene number has to go with the
// right one: here Snap is given scenes 3, 4, 5, 6 and 9, TestScenes scenes 10 to 16 with scene 6
// as the reference, and EmptySlots scenes 8 and 21 as the open slots.
ToolRun Snap(const std::vector<std::string>& arguments) { return RunTool(SnapProgram(), arguments); }
ToolRun TestScenes(const std::vector<std::string>& arguments) {
    return RunTool(TOVREL_COMPARE_SCENES, arguments);
}
ToolRun EmptySlots(const std::vector<std::string>& arguments) {
    return RunTool(EmptySlotsSnapProgram(), arguments);
}

// A parse failure is recorded as a test failure and an empty object comes back, so a caller that
// reads fields through value() gets its defaults instead of an exception. Callers therefore pick
// defaults that cannot satisfy the check, such as -1 for a count.
Json Parsed(const ToolRun& run) {
    try {
        return Json::parse(run.out);
    } catch (const Json::exception& error) {
        ADD_FAILURE() << "not JSON: " << error.what() << "\n" << run.out << run.error;
        return Json::object();
    }
}

// The stream is a temporary that closes at the end of the statement, so the text is flushed before
// the tool is started on the file. Binary mode keeps the bytes as given.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// `count` is how many frames the range `frames` yields, both ends included: 1:40:3 runs 1, 4, 7 up
// to 40, which is 39 / 3 + 1 = 14, and 100:130 gives 31.
struct SelfCase {
    const char* name;
    const char* scene;
    const char* frames;
    int count;
};
TOVREL_PRINT_CASE_AS_NAME(SelfCase)

const SelfCase kSelfCases[] = {
    {"SpinningPillar", "3", "1:40", 40},
    {"ArmOnBase", "6", "1:40:3", 14},  // Scene 6's arm keeps its angle in a static shared with 5 and 7.
    {"Walk", "9", "100:130", 31},
};

class CompareWithItselfTest : public testing::TestWithParam<SelfCase> {};

TEST_P(CompareWithItselfTest, EveryFrameAgrees) {
    const SelfCase& row = GetParam();
    const ToolRun run = Snap({row.scene, "--frames", row.frames, "--against", row.scene, "--json"});
    EXPECT_EQ(run.status, 0) << run.out << run.error;
    const Json report = Parsed(run);
    // A missing "compared" or "agree" reads as -1, which no row's count equals, so a report
    // without them fails here.
    EXPECT_EQ(report.value("compared", -1), row.count);
    EXPECT_EQ(report.value("agree", -1), row.count);
    // The default is a list of one entry, so a report that leaves "differences" out is not taken
    // for one with nothing in it.
    EXPECT_TRUE(report.value("differences", Json::array({1})).empty()) << run.out;
    // The key has to be there and hold null. contains() comes first because indexing a const
    // object by a key it lacks is undefined.
    EXPECT_TRUE(report.contains("first_difference") && report["first_difference"].is_null());
}

INSTANTIATE_TEST_SUITE_P(Scenes, CompareWithItselfTest, testing::ValuesIn(kSelfCases), CaseName());

constexpr double kPi = 3.14159265358979323846;

TEST(CompareScenesTest, RaisedArmAgainstTiltedPillarNamesTheTranslation) {
    // Scene 5 is scene 4 moved up by 4: only the y of the translation column differs. The pillar's top
    // half-length 5 leans 30 degrees, so its centre is 5 cos 30 high in scene 4.
    const double pillar_height = 5.0 * std::cos(30.0 * kPi / 180.0);
    // Three frames are asked for and the translation differs in all of them, hence three entries
    // below and no frame that agrees.
    const ToolRun json_run = Snap({"5", "--frames", "1:3", "--against", "4", "--json"});
    EXPECT_EQ(json_run.status, 3) << json_run.error;
    const Json report = Parsed(json_run);
    // The size is asserted, not just expected, because the next line indexes the first entry.
    ASSERT_EQ(report.value("differences", Json::array()).size(), 3U) << json_run.out;
    const Json& first = report["differences"][0];
    EXPECT_EQ(first.value("frame", 0), 1);
    EXPECT_EQ(first.value("solid", 0), 1);
    EXPECT_EQ(first.value("what", ""), "model matrix");
    // Rows and columns are counted from 1, so row 2 of column 4 is the y of the translation.
    EXPECT_EQ(first.value("row", 0), 2);
    EXPECT_EQ(first.value("column", 0), 4);
    // 5 cos 30 is about 4.3301, so about 8.3301 is expected here and 4.3301 there. The tolerance
    // leaves room for single precision and for the rounding of written figures.
    EXPECT_NEAR(first.value("here", 0.0), 4.0 + pillar_height, 1e-4);
    EXPECT_NEAR(first.value("there", 0.0), pillar_height, 1e-4);
    EXPECT_EQ(report.value("first_difference", 0), 1);
    EXPECT_EQ(report.value("agree", -1), 0);

    // Scene 5's chain starts with the translation, scene 4's with the spin.
    // Each entry in the form --explain --json gives a chain's entries.
    const Json chain = first.value("chain", Json::object());
    const Json here = chain.value("here", Json::object());
    const Json there = chain.value("there", Json::object());
    EXPECT_EQ(here.value("call", ""), "glTranslatef") << first.dump();
    EXPECT_EQ(here.value("args", Json::array()), Json::array({0, 4, 0})) << first.dump();
    // rfind with position 0 can match at the start alone, so this is a prefix test. The line
    // number after the colon is left open, so that edits to display.cpp do not break the test.
    EXPECT_EQ(here.value("source", "").rfind("src/scenes/display.cpp:", 0), 0U) << first.dump();
    EXPECT_EQ(there.value("call", ""), "glRotatef") << first.dump();
    // The arguments are the angle and then the axis: a turn of 0 about y. The call is expected in
    // the chain although it leaves the matrix as it was.
    EXPECT_EQ(there.value("args", Json::array()), Json::array({0, 0, 1, 0})) << first.dump();
    EXPECT_EQ(there.value("source", "").rfind("src/scenes/display.cpp:", 0), 0U) << first.dump();

    // Without --frames a comparison of two scenes covers frame 1 alone, which is why the summary
    // below counts one frame.
    const ToolRun text_run = Snap({"5", "--against", "4"});
    EXPECT_EQ(text_run.status, 3);
    const std::string line = text_run.out.substr(0, text_run.out.find('\n'));
    EXPECT_EQ(line.rfind("frame 1: solid 1 (cube, edge 2): extra calls here: glTranslatef(0, 4, 0) at "
                         "src/scenes/display.cpp:",
                         0),
              0U)
        << line;
    // Everything after the first line has to equal the summary, so a further line of output fails
    // the test too.
    EXPECT_EQ(text_run.out.substr(line.size() + 1),
              "Scene 5 against scene 4: 1 frame compared, 0 agree; the first that differs is frame 1.\n");
    EXPECT_EQ(text_run.error, "");
}

// The source lines a document names ("src/scenes/display.cpp:137").
std::set<std::string> SourceLines(const std::string& text) {
    // The pattern is static so that it is compiled once, and the dot before cpp is escaped to
    // match a real dot. A line named several times ends up in the set once.
    static const std::regex source_line("src/scenes/display\\.cpp:[0-9]+");
    std::set<std::string> lines;
    for (auto line = std::sregex_iterator(text.begin(), text.end(), source_line);
         line != std::sregex_iterator(); ++line)
        lines.insert(line->str());
    return lines;
}

// The lines of `text` that scene 6 makes and the tests' scene 10 (the arm 4 high, not 3) does not.
std::set<std::string> ReferenceOnlyLines(const std::string& text) {
    // The tool runs for this set on the first call and later calls reuse it. It covers frames 1 to
    // 3, the range the test below compares. If that run gave no output the set would be empty, and
    // all the display.cpp lines in a text would count as scene 6's, so the checks would become
    // stricter and not pass by accident.
    static const std::set<std::string> own =
        SourceLines(TestScenes({"10", "--explain", "--json", "--frames", "1:3"}).out);
    std::set<std::string> lines;
    for (const std::string& line : SourceLines(text))
        if (own.count(line) == 0) lines.insert(line);
    return lines;
}

TEST(CompareScenesTest, HidingTheReferenceShowsNoneOfItsCallsOrLines) {
    const TemporaryFolder folder;
    const std::string page = folder.File("compare.html");
    const std::vector<std::string> compared{"10", "--frames", "1:3", "--against", "6", "--hide-reference"};
    // This is the control run, without --hide-reference: it has to name lines of scene 6. If it
    // did not, the empty sets expected further down would prove nothing.
    const ToolRun shown = TestScenes({"10", "--frames", "1:3", "--against", "6", "--json"});
    ASSERT_FALSE(ReferenceOnlyLines(shown.out).empty())
        << "scene 6's own lines are not told apart: " << shown.out;

    std::vector<std::string> as_json = compared;
    as_json.push_back("--json");
    const ToolRun json_run = TestScenes(as_json);
    EXPECT_EQ(json_run.status, 3) << json_run.error;
    EXPECT_EQ(ReferenceOnlyLines(json_run.out), std::set<std::string>{}) << json_run.out;
    const Json report = Parsed(json_run);
    ASSERT_FALSE(report.value("differences", Json::array()).empty()) << json_run.out;
    const Json& first = report["differences"][0];
    // With the reference hidden, "there" stays in the chain as null, while "here" still carries
    // the call of the scene under test.
    EXPECT_TRUE(first["chain"]["there"].is_null()) << first.dump();
    EXPECT_EQ(first["chain"]["here"].value("call", ""), "glTranslatef") << first.dump();

    std::vector<std::string> with_page = compared;
    // One run gives both the text and the page, so the checks on the two speak of the same
    // comparison.
    with_page.insert(with_page.end(), {"--html", page});
    const ToolRun text_run = TestScenes(with_page);
    EXPECT_EQ(text_run.status, 3) << text_run.error;
    EXPECT_EQ(ReferenceOnlyLines(text_run.out), std::set<std::string>{}) << text_run.out;
    // The call is looked for apart from the source lines, since a call printed without its place
    // would slip past ReferenceOnlyLines.
    EXPECT_EQ(text_run.out.find("glTranslatef(0, 3, 0)"), std::string::npos) << text_run.out;
    EXPECT_NE(text_run.out.find("here glTranslatef(0, 4, 0) at tests/scenes/compare_scenes.cpp:"),
              std::string::npos)
        << text_run.out;
    EXPECT_NE(text_run.out.find("the expected call differs"), std::string::npos) << text_run.out;
    const std::string page_text = ReadText(page);
    // An empty page would pass both checks for absence below, so it has to be ruled out first.
    ASSERT_FALSE(page_text.empty()) << text_run.error;
    EXPECT_EQ(ReferenceOnlyLines(page_text), std::set<std::string>{});
    EXPECT_EQ(page_text.find("glTranslatef(0, 3, 0)"), std::string::npos);
}

TEST(CompareScenesTest, SceneThatLeavesSceneSixAtFrameThirtyIsReportedThereFirst) {
    const ToolRun run = TestScenes({"11", "--frames", "1:40", "--against", "6", "--json"});
    EXPECT_EQ(run.status, 3) << run.error;
    const Json report = Parsed(run);
    EXPECT_EQ(report.value("first_difference", 0), 30);
    EXPECT_EQ(report.value("compared", 0), 40);
    // Frames 1 to 29 agree; from frame 30 to 40 the other 11 differ.
    EXPECT_EQ(report.value("agree", 0), 29);
    ASSERT_FALSE(report.value("differences", Json::array()).empty());
    const Json& first = report["differences"][0];
    EXPECT_EQ(first.value("frame", 0), 30);
    EXPECT_EQ(first.value("solid", 0), 2) << "the arm, after the base";
    EXPECT_EQ(first.value("row", 0), 2);
    EXPECT_EQ(first.value("column", 0), 4);
    EXPECT_NEAR(first.value("here", 0.0) - first.value("there", 0.0), 1.0, 1e-4) << "pivot 4 for 3";

    // Both scenes step through the range as asked: frames 1, 21, 41 and 61.
    const ToolRun stepped = TestScenes({"11", "--frames", "1:61:20", "--against", "6", "--json"});
    EXPECT_EQ(stepped.status, 3) << stepped.error;
    const Json steps = Parsed(stepped);
    EXPECT_EQ(steps.value("compared", 0), 4);
    EXPECT_EQ(steps.value("agree", 0), 2);
    // Frames 1 and 21 lie before the change at 30 and agree. Frame 30 is not among the four, so
    // the first difference a stepped run can report is 41.
    EXPECT_EQ(steps.value("first_difference", 0), 41);
    std::vector<int> differing;
    for (const Json& difference : steps.value("differences", Json::array()))
        differing.push_back(difference.value("frame", 0));
    EXPECT_EQ(differing, (std::vector<int>{41, 61}));
}

TEST(CompareScenesTest, OpenSlotOnEitherSideDrawsNothing) {
    // The first pair puts the open slot on the left and the second puts it after --against.
    // std::pair deduces const char* from the literals, so both pairs have one type although "21"
    // is longer than "8".
    for (const auto& [here, there] : {std::pair{"8", "6"}, std::pair{"6", "21"}}) {
        const ToolRun run = EmptySlots({here, "--against", there});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        // The message names the empty scene whichever side it is on. The comparison goes through
        // std::string because == on two const char* would compare addresses.
        EXPECT_EQ(run.error, std::string("tovrel-snap: scene ") + (std::string(here) == "8" ? "8" : "21") +
                                 " draws nothing\n");
    }
}

TEST(CompareSavedTest, WalkAgreesWithItsSavedFiguresAndNotWithAWalkOneStepLate) {
    const TemporaryFolder folder;
    const std::string saved = folder.File("walk.json");
    const ToolRun explained = Snap({"9", "--frames", "1:12", "--explain", "--json"});
    ASSERT_EQ(explained.status, 0) << explained.error;
    WriteFile(saved, explained.out);
    const Json document = Parsed(explained);
    ASSERT_EQ(document.value("frames", Json::array()).size(), 12U);
    // Entry i holds frame i + 1, so index 4 below is frame 5.
    for (std::size_t i = 0; i < 12; ++i) EXPECT_EQ(document["frames"][i].value("frame", 0U), i + 1);
    // Each entry is the one-frame report of today.
    const ToolRun fifth = Snap({"9", "--frame", "5", "--explain", "--json"});
    EXPECT_EQ(document["frames"][4], Parsed(fifth));

    const ToolRun same = Snap({"9", "--frames", "1:12", "--against", saved, "--json"});
    EXPECT_EQ(same.status, 0) << same.out << same.error;
    EXPECT_EQ(Parsed(same).value("agree", 0), 12);
    // The default is true, so a report that says nothing about pixels fails.
    EXPECT_EQ(Parsed(same).value("pixels", true), false) << "saved figures have no pixels";
    // With neither --frame nor --frames, a file is compared over all the frames it holds, here 12,
    // whereas a scene against a scene takes one.
    const ToolRun all_held = Snap({"9", "--against", saved});
    EXPECT_EQ(all_held.status, 0);
    EXPECT_EQ(all_held.out, "Scene 9 against " + saved + ": 12 frames compared, all agree.\n");

    // The range 1:12:2 picks 1, 3, 5, 7, 9 and 11, six of the frames in the file, so a chosen
    // range may skip frames that are held.
    const ToolRun late = TestScenes({"14", "--frames", "1:12:2", "--against", saved, "--json"});
    EXPECT_EQ(late.status, 3) << late.error;
    const Json report = Parsed(late);
    EXPECT_EQ(report.value("first_difference", 0), 1);
    EXPECT_EQ(report.value("compared", 0), 6);
    ASSERT_FALSE(report.value("differences", Json::array()).empty());
    const Json& first = report["differences"][0];
    EXPECT_EQ(first.value("solid", 0), 1) << "the torso";
    EXPECT_EQ(first.value("row", 0), 1);
    EXPECT_EQ(first.value("column", 0), 4);
    // Row 1 of column 4 is the x of the translation. The late walk has the torso at -15.1 in frame
    // 1 where the file has -15.0, a gap of 0.1 and far above the tolerance of 1e-4.
    EXPECT_NEAR(first.value("here", 0.0), -15.1, 1e-4);
    EXPECT_NEAR(first.value("there", 0.0), -15.0, 1e-4);

    // Frames 10 to 12 are held and 13 is not. Standard output has to stay empty, so the missing
    // frame must be found before results for the held ones are printed.
    const ToolRun beyond = Snap({"9", "--frames", "10:13", "--against", saved});
    EXPECT_EQ(beyond.status, 2);
    EXPECT_EQ(beyond.out, "");
    EXPECT_EQ(beyond.error, "tovrel-snap: " + saved + ": no frame 13 (it holds 12 frames, 1 to 12)\n");

    // A single frame report, with no "frames" list around it, is accepted as a saved file as well.
    const std::string one = folder.File("fifth.json");
    WriteFile(one, fifth.out);
    const ToolRun held = Snap({"9", "--frame", "5", "--against", one});
    EXPECT_EQ(held.status, 0) << held.error;
    EXPECT_EQ(held.out, "Scene 9 against " + one + ": 1 frame compared, it agrees.\n");
    const ToolRun not_held = Snap({"9", "--frame", "4", "--against", one});
    EXPECT_EQ(not_held.status, 2);
    EXPECT_EQ(not_held.error, "tovrel-snap: " + one + ": no frame 4 (it holds frame 5 only)\n");
}

// One frame report of a cube, in the shape --explain --json writes; the cases change one field.
std::string Cube(const std::string& model = "[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]",
                 const std::string& colour = "[1,0,0,1]", const std::string& lit = "true") {
    // The model, colour and lit values arrive as JSON text and are pasted in unchanged, so a case
    // can pass a list of the wrong length or a quoted "yes" that a typed parameter could not
    // express.
    return R"({"kind":"cube","size":2.0,"depth":1,"colour":)" + colour + R"(,"lit":)" + lit + R"(,"model":)" +
           model + "}";
}
std::string Frames(const std::string& entries) { return R"({"scene":6,"frames":[)" + entries + "]}"; }
// `solids` is pasted between the brackets as it stands: entries joined by commas, or an empty
// string for an empty list.
std::string FrameEntry(int number, const std::string& solids) {
    return R"({"scene":6,"frame":)" + std::to_string(number) + R"(,"solids":[)" + solids + "]}";
}

// `error_holds` is a part of the message, not the whole of it. In CutShort, 21 characters come
// before the first frame's entry and 105 more before its model's list, so the cut at 150 falls 24
// characters into that list, well before the second frame.
struct BadFileCase {
    const char* name;
    std::string text;
    const char* error_holds;
};
TOVREL_PRINT_CASE_AS_NAME(BadFileCase)

const BadFileCase kBadFileCases[] = {
    {"NotJson", "frame 1: a cube", "not JSON"},
    {"Empty", "", "cut short"},
    {"CutShort", Frames(FrameEntry(1, Cube()) + "," + FrameEntry(2, Cube())).substr(0, 150), "cut short"},
    {"CutInsideAString", R"({"frames":[{"frame":1,"solids":[{"kind":"cu)", "cut short"},
    {"TrailingText", FrameEntry(1, Cube()) + " and more", "not JSON"},
    {"List", "[" + FrameEntry(1, Cube()) + "]", "neither a frame report nor"},
    {"FramesNotAList", R"({"frames":{"frame":1}})", "\"frames\" that is not a list"},
    {"FrameNotAnObject", Frames("1"), "an entry in \"frames\" that is not a frame report"},
    {"NoFrameNumber", Frames(R"({"solids":[]})"), "a frame has no frame number"},
    {"FrameNumberZero", Frames(FrameEntry(0, "")), "a frame has no frame number"},
    {"NoSolids", Frames(R"({"frame":1})"), "frame 1 has no list of \"solids\""},
    {"SolidNotAnObject", Frames(FrameEntry(1, Cube() + ",7")), "frame 1, solid 2 is not an object"},
    {"KindNotText", Frames(FrameEntry(1, R"({"kind":3,"model":[]})")),
     "frame 1, solid 1 has no \"kind\" text"},
    {"NoModel", Frames(FrameEntry(1, R"({"kind":"cube","size":2})")), "frame 1, solid 1 has no \"model\""},
    {"ModelOfFifteen", Frames(FrameEntry(1, Cube("[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0]"))),
     "frame 1, solid 1 has a \"model\" that is not 16 numbers"},
    {"ModelOfSeventeen", Frames(FrameEntry(1, Cube("[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1,0]"))),
     "frame 1, solid 1 has a \"model\" that is not 16 numbers"},
    {"ModelWithText", Frames(FrameEntry(1, Cube(R"([1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,"1"])"))),
     "has a \"model\" that is not 16 numbers"},
    {"ColourOfThree", Frames(FrameEntry(1, Cube("[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]", "[1,0,0]"))),
     "has a \"colour\" that is not 4 numbers"},
    {"LitAsText", Frames(FrameEntry(1, Cube("[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]", "[1,0,0,1]", R"("yes")"))),
     "has a \"lit\" that is not true or false"},
    {"SizeAsText",
     Frames(FrameEntry(1, R"({"kind":"cube","size":"big","model":[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]})")),
     "frame 1, solid 1 has a \"size\" that is not a number"},
    {"FramesFalling", Frames(FrameEntry(2, Cube()) + "," + FrameEntry(1, Cube())),
     "frame 1 comes after frame 2"},
    {"FrameTwice", Frames(FrameEntry(2, Cube()) + "," + FrameEntry(2, Cube())),
     "frame 2 comes after frame 2: the frames must rise"},
    {"NoFrames", Frames(""), "holds no frames"},
};

class CompareBadFileTest : public testing::TestWithParam<BadFileCase> {};

TEST_P(CompareBadFileTest, GetsOneLineNamingTheFileAndStatusTwo) {
    const TemporaryFolder folder;
    const std::string path = folder.File("expected.json");
    WriteFile(path, GetParam().text);
    const ToolRun run = Snap({"6", "--against", path});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    const std::string start = "tovrel-snap: " + path + ": ";
    // The path has to come straight after the program's name, so a message about some other file
    // fails here.
    EXPECT_EQ(run.error.rfind(start, 0), 0U) << run.error;
    EXPECT_NE(run.error.find(GetParam().error_holds), std::string::npos) << run.error;
    // The first newline has to be the last character, which makes the message exactly one line. An
    // empty error would pass this check, because size() - 1 wraps round to npos, but the prefix
    // check above fails on it.
    EXPECT_EQ(run.error.find('\n'), run.error.size() - 1) << "one line: " << run.error;
}

INSTANTIATE_TEST_SUITE_P(Files, CompareBadFileTest, testing::ValuesIn(kBadFileCases), CaseName());

// The cases above are registered under the prefix Files/, so this plain test can use the same
// suite name without a clash.
TEST(CompareBadFileTest, FolderOrMissingFileGetsOneLineAndStatusTwo) {
    const TemporaryFolder folder;
    for (const auto& [path, holds] : {std::pair{folder.Path(), "is a folder"},
                                      std::pair{folder.File("missing.json"), "cannot be read"}}) {
        const ToolRun run = Snap({"6", "--against", path});
        EXPECT_EQ(run.status, 2);
        // The ending depends on the case: the system's reason follows "cannot be read", while a
        // folder gets ", not a file".
        EXPECT_EQ(run.error, "tovrel-snap: " + path + ": " + holds +
                                 (std::string(holds) == "cannot be read" ? ": No such file or directory"
                                                                         : ", not a file") +
                                 "\n");
    }
}

TEST(ComparePixelsTest, MovedLightIsNamedOtherColourOrLightingInTheSolid) {
    // Scene 12 moves light 0 for its arm: the light it leaves the frame with is another.
    const ToolRun moved_light = TestScenes({"12", "--against", "6", "--json"});
    EXPECT_EQ(moved_light.status, 3) << moved_light.error;
    const Json report = Parsed(moved_light);
    ASSERT_EQ(report.value("differences", Json::array()).size(), 1U) << moved_light.out;
    const Json& difference = report["differences"][0];
    // The difference is put down to light 0 and not to the arm, although the arm is what the moved
    // light shades.
    EXPECT_EQ(difference.value("what", ""), "light");
    EXPECT_EQ(difference.value("light", -1), 0);
    EXPECT_EQ(
        difference.value("detail", "").rfind("light 0 position x is 150.00 here and -150.00 in scene 6", 0),
        0U)
        << difference.dump();
    // These are the tolerances in force when none is given: 1e-4 for figures and 0 for pixels, so
    // a pixel has to match exactly. The fallbacks 0.0 and -1 make a missing field fail.
    EXPECT_EQ(report.value("tolerance", 0.0), 1e-4);
    EXPECT_EQ(report.value("pixel_tolerance", -1), 0);

    const TemporaryFolder folder;
    const std::string diff = folder.File("first.png");
    const ToolRun text = TestScenes({"12", "--frame", "2", "--against", "6", "--diff", diff});
    EXPECT_EQ(text.status, 3) << text.error;
    const std::string summary =
        "Scene 12 against scene 6: 1 frame compared, 0 agree; the first that differs is "
        "frame 2.\nFrame 2's differing pixels (";
    // The text is checked in two parts, up to the bracket and after the number, so the count of
    // differing pixels itself is not pinned here.
    EXPECT_NE(text.out.find(summary), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(", the most of any frame) are marked in " + diff + ".\n"), std::string::npos)
        << text.out;

    const ToolRun unlit_arm = TestScenes({"16", "--against", "6"});
    EXPECT_EQ(unlit_arm.status, 3);
    // The expected text holds exact line numbers of src/shell/shell.cpp. An edit there that moves
    // either lighting call means changing 36 or 43 here.
    EXPECT_EQ(unlit_arm.out.substr(0, unlit_arm.out.find('\n')),
              "frame 1: solid 2 (cube, edge 2): lighting is off here and on in scene 6; here "
              "glDisable(GL_LIGHTING) at src/shell/shell.cpp:36, there glEnable(GL_LIGHTING) at "
              "src/shell/shell.cpp:43");

    const ToolRun blue_arm = TestScenes({"13", "--against", "6"});
    EXPECT_EQ(blue_arm.status, 3);
    EXPECT_EQ(blue_arm.out.substr(0, blue_arm.out.find('\n')),
              "frame 1: solid 2 (cube, edge 2): colour is (0.00, 0.00, 1.00) here and (1.00, 0.00, 0.00) in "
              "scene 6");
}

// Whether a pixel of a picture is the white the tool clears to.
bool White(const Frame& frame, std::size_t at) {
    // `at` is the index of a pixel's red byte, a multiple of 3, with green and blue in the two
    // bytes after it. The test goes by colour alone, so a solid drawn in pure white would count as
    // background.
    return frame.rgb[at] == 255 && frame.rgb[at + 1] == 255 && frame.rgb[at + 2] == 255;
}

TEST(ComparePixelsTest, DiffPictureMarksEachDifferingPixelByWhoDrawsItOverAFadedFrame) {
    const TemporaryFolder folder;
    const std::string diff = folder.File("diff.png");
    // Two frames are compared but one picture is written, so the tool has to choose; "diff_frame"
    // says which it took, and the test works out for itself whether that was right.
    const ToolRun run = TestScenes({"12", "--frames", "2:3", "--against", "6", "--diff", diff, "--json"});
    EXPECT_EQ(run.status, 3) << run.error;
    const Json report = Parsed(run);
    EXPECT_EQ(report.value("diff", ""), diff);
    const int frame = report.value("diff_frame", 0);
    ASSERT_TRUE(frame == 2 || frame == 3) << run.out;
    // The two frames themselves, written by the tool as pictures.
    const std::string shown = std::to_string(frame);
    // Differing pixels per frame, indexed by frame number less 2.
    long long counts[2] = {0, 0};
    for (const int candidate : {2, 3}) {
        const std::string number = std::to_string(candidate);
        ASSERT_EQ(TestScenes({"12", "--frame", number, "-o", folder.File("here" + number + ".png")}).status,
                  0);
        ASSERT_EQ(TestScenes({"6", "--frame", number, "-o", folder.File("there" + number + ".png")}).status,
                  0);
    }
    const std::optional<Frame> picture = ReadPng(diff);
    ASSERT_TRUE(picture);
    long long kinds[3] = {0, 0, 0};  // Only here, only there, both differently.
    for (const int candidate : {2, 3}) {
        const std::string number = std::to_string(candidate);
        const std::optional<Frame> here = ReadPng(folder.File("here" + number + ".png"));
        const std::optional<Frame> there = ReadPng(folder.File("there" + number + ".png"));
        ASSERT_TRUE(here && there);
        // The loop below indexes the diff picture by positions in the scene's own picture, so
        // their sizes have to be equal first.
        ASSERT_EQ(picture->rgb.size(), here->rgb.size());
        long long wrong = 0;
        for (std::size_t at = 0; at < here->rgb.size(); at += 3) {
            bool differs = false;
            for (std::size_t channel = 0; channel < 3; ++channel)
                differs |= here->rgb[at + channel] != there->rgb[at + channel];
            counts[candidate - 2] += differs ? 1 : 0;
            // Both frames have to be counted for the comparison at the end, so the skip comes
            // after the count. The diff picture shows the chosen frame alone and is checked
            // against that one.
            if (candidate != frame) continue;
            // For a differing pixel, white on the reference side means it is drawn here alone (0),
            // white on this side means there alone (1), and otherwise both draw it in different
            // colours (2). Both cannot be white, since then they would not differ. -1 stands for a
            // pixel that agrees.
            const int kind = !differs ? -1 : White(*there, at) ? 0 : White(*here, at) ? 1 : 2;
            // One row per kind, in the same order as `kinds`: magenta for here alone, light blue
            // for there alone, orange for both.
            const int marks[3][3] = {{255, 0, 255}, {0, 160, 255}, {255, 160, 0}};
            if (kind >= 0) ++kinds[kind];
            for (std::size_t channel = 0; channel < 3; ++channel) {
                // An agreeing pixel keeps a quarter of its distance from white, in whole numbers:
                // 255 stays 255, 100 becomes 255 - 155 / 4 = 217, and 0 becomes 255 - 63 = 192.
                const int faded = 255 - (255 - here->rgb[at + channel]) / 4;
                wrong += picture->rgb[at + channel] != (kind >= 0 ? marks[kind][channel] : faded) ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << "channels off the documented picture";
    }
    // 3 - frame is the index of the other frame: 1 when frame 2 was chosen, 0 when frame 3 was. A
    // tie is accepted, so either frame may be taken when the counts are equal.
    EXPECT_GE(counts[frame - 2], counts[3 - frame]) << "the frame where the most pixels differ";
    EXPECT_EQ(report.value("diff_pixels", 0LL), counts[frame - 2]);
    // Without this the orange marks might go untested: the loop would also pass if hardly a pixel
    // were drawn on both sides.
    EXPECT_GT(kinds[2], 100) << "the arm, shaded otherwise, is drawn on both sides";

    const std::string none = folder.File("none.png");
    EXPECT_EQ(Snap({"3", "--frames", "1:3", "--against", "3", "--diff", none}).status, 0);
    EXPECT_FALSE(ReadPng(none)) << "nothing differs: no picture";
    // The full list of entries shows that neither none.png nor a leftover temporary file is in the
    // folder.
    EXPECT_EQ(folder.Entries(),
              (std::vector<std::string>{"diff.png", "here2.png", "here3.png", "there2.png", "there3.png"}));
}

TEST(ExplainRangeTest, ReportsEveryFrameAndFailsWhenOneFrameFailsACheck) {
    const ToolRun run = TestScenes({"15", "--frames", "1:4", "--explain", "--json"});
    // One failing frame gives the whole range status 3, yet the report still has to hold all four
    // frames.
    EXPECT_EQ(run.status, 3) << run.error;
    const Json document = Parsed(run);
    ASSERT_EQ(document.value("frames", Json::array()).size(), 4U);
    EXPECT_EQ(document.value("scene", 0), 15);
    for (std::size_t i = 0; i < 4; ++i) {
        bool passed = true;
        for (const Json& check : document["frames"][i]["checks"]) passed = passed && check.value("ok", false);
        // Index 2 is frame 3, the one frame of scene 15 in this range with a failing check. A
        // check without "ok" counts as failed.
        EXPECT_EQ(passed, i != 2) << "frame " << i + 1;
    }
    // The range stops before frame 3, so the same scene ends with status 0.
    const ToolRun text = TestScenes({"15", "--frames", "1:2", "--explain"});
    EXPECT_EQ(text.status, 0);
    // In the text form a blank line parts one frame's report from the next, which the two newlines
    // in front of the heading check.
    const std::size_t second = text.out.find("\n\nScene 15, frame 2: 1 solid");
    EXPECT_EQ(text.out.rfind("Scene 15, frame 1: 1 solid", 0), 0U) << text.out;
    EXPECT_NE(second, std::string::npos) << text.out;
}

}  // namespace
