// tovrel-snap --against --html: the comparison page. Without script its markup holds every finding of
// the text report, each linking to its frame and solid, and the tool's own figures of each frame
// compared; it is valid HTML. Opened in Debian's chromium, headless and offline, a finding's deep link
// shows that frame and solid with no console message and no request: the chosen solid's rectangle on
// both pictures where the reports put them, the solid in the 3-D view where the frame's own recorded
// projection puts it (GLM), the other scene's solid as a wire ghost where its documented calls put it,
// and the two chains with their first differing call marked; the slider is marked at the frames that
// differ. The report page's 3-D view also starts from the recorded projection, and draws solids placed
// with the projection current where they land, under the projection's own setup. The page builder
// holds a bounded number of frames however many are compared, every finding's first among them.
// Catches findings missing from the no-script page, links to the wrong frame or solid, figures that
// are not the frame's, a policy blocking the scripts, a 3-D view that assumes the standard projection
// or moves a solid by the projection's calls twice, ghosts drawn from the wrong figures, a chain marked
// at the wrong call, unmarked differing frames, and a page that grows with the number of frames compared.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "browser.h"
#include "case_name.h"
#include "documented_scenes.h"
#include "page_text.h"
#include "snap/comparison/compare_page_builder.h"
#include "snap/comparison/compare_report.h"
#include "snap_helpers.h"
#include "tidy.h"
#include "view.h"

namespace {

using Json = nlohmann::json;

std::string Unescaped(std::string text) {
    for (std::size_t at = text.find("&amp;"); at != std::string::npos; at = text.find("&amp;", at + 1))
        text.erase(at + 1, 4);
    return text;
}

SnapResult Scenes(const std::vector<std::string>& arguments) {
    return RunProgram(TOVREL_TRUSTED_COMPARE_SCENES, {arguments, "", {}});
}

// Scene 6's figures of frames 1 to 3, saved by the tool.
std::string SaveSceneSix(const TemporaryFolder& folder) {
    std::string path = folder.File("six.json");
    const SnapResult saved = RunSnap({{"6", "--frames", "1:3", "--explain", "--json"}, "", {}});
    EXPECT_EQ(saved.ending.status, 0) << saved.error;
    std::ofstream(path, std::ios::binary) << saved.out;
    return path;
}

// A frame's figures of `program`'s scene, as the tool reports them, whether its checks pass or not.
Json Figures(const std::string& program, const std::string& scene, int frame) {
    const SnapResult run =
        RunProgram(program, {{scene, "--frame", std::to_string(frame), "--explain", "--json"}, "", {}});
    EXPECT_TRUE(run.ending.status == 0 || run.ending.status == 3) << run.error;  // 3: a check fails.
    return Json::parse(run.out, nullptr, false);
}

// What the page holds of a frame's figures: all but the scene's printing, and of each chain entry's
// matrix after it only where it leaves the solid's origin, but for the solid `stepped` (from 1), the
// one the frame's difference is about, whose entries keep their matrices whole.
Json AsThePageHoldsIt(Json figures, int stepped) {
    figures.erase("printed");
    int number = 0;
    for (Json& solid : figures["solids"]) {
        ++number;
        if (!solid.contains("chain")) continue;
        for (Json& entry : solid["chain"]) {
            const Json after = entry.at("after");
            entry["origin"] = {after.at(3), after.at(7), after.at(11)};
            if (number != stepped) entry.erase("after");
        }
    }
    return figures;
}

Json EmbeddedComparison(const std::string& page) {
    return Json::parse(Between(page, "<script type=\"application/json\" id=\"comparison\">", "</script>"),
                       nullptr, false);
}

// The text report's finding lines: all lines before the summary.
std::vector<std::string> FindingLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream text(out);
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    if (!lines.empty()) lines.pop_back();
    return lines;
}

// ---- Without script.

struct MarkupCase {
    const char* name;
    const char* scene;
    const char* against;  // A scene, or "saved" for scene 6's saved figures.
};
TOVREL_PRINT_CASE_AS_NAME(MarkupCase)

const MarkupCase kMarkupCases[] = {
    {"ArmStretchedInAnotherOrder", "15", "6"},
    {"CameraMoved", "11", "6"},
    {"ProjectionMovedAgainstSavedFigures", "10", "saved"},
};

class ComparePageMarkupTest : public testing::TestWithParam<MarkupCase> {};

TEST_P(ComparePageMarkupTest, HoldsEveryFindingLinkedAndEachFramesOwnFigures) {
    const MarkupCase& row = GetParam();
    const TemporaryFolder folder;
    const std::string against = std::string(row.against) == "saved" ? SaveSceneSix(folder) : row.against;
    const std::string path = folder.File("page.html");
    const SnapResult run = Scenes({row.scene, "--frames", "1:3", "--against", against, "--html", path});
    ASSERT_EQ(run.ending.status, 3) << run.error;
    const std::string page = ReadText(path);
    const std::string markup = page.substr(0, page.find("<script"));
    const std::vector<std::string> lines = FindingLines(run.out);
    ASSERT_FALSE(lines.empty()) << run.out;
    // Each finding's first frame and the frame of its largest difference, as the JSON report has them.
    const SnapResult json = Scenes({row.scene, "--frames", "1:3", "--against", against, "--json"});
    const Json findings = Json::parse(json.out, nullptr, false).at("findings");
    ASSERT_EQ(findings.size(), lines.size()) << json.out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::string first = std::to_string(findings.at(i).at("first").get<int>());
        const std::string largest = std::to_string(findings.at(i).at("largest").at("frame").get<int>());
        const std::string link = Between(markup, "<li><a href=\"#", "\">" + HtmlEscaped(line) + "</a></li>");
        ASSERT_FALSE(link.empty()) << line << " is not a link of the page: " << markup;
        const std::string frame = Between(Unescaped(link) + "&", "frame=", "&");
        EXPECT_EQ(frame, largest) << "the link " << link << " is not to the largest difference of " << line;
        EXPECT_TRUE(line.rfind("frames " + first + " to ", 0) == 0 ||
                    line.rfind("frame " + first + ":", 0) == 0)
            << line;
        std::string section = "<section class=\"finding\" id=\"";
        section.append(link).append("\" data-frame=\"").append(first).append("\"");
        if (largest != first) section.append(" data-largest=\"").append(largest).append("\"");
        section.append(">");
        EXPECT_NE(markup.find(section), std::string::npos) << "no section the link " << link << " goes to";
    }
    // The figures for the page's script are the tool's own, frame by frame, on both sides.
    const Json comparison = EmbeddedComparison(page);
    ASSERT_FALSE(comparison.is_discarded()) << "the embedded figures are not JSON";
    ASSERT_EQ(comparison.at("frames").size(), 3U);
    for (int frame = 1; frame <= 3; ++frame) {
        const Json& held = comparison.at("frames").at(static_cast<std::size_t>(frame - 1));
        EXPECT_EQ(held.at("frame"), frame);
        EXPECT_EQ(held.at("here"), AsThePageHoldsIt(Figures(TOVREL_TRUSTED_COMPARE_SCENES, row.scene, frame),
                                                    held.at("solid")))
            << "frame " << frame << " here";
        if (std::string(row.against) != "saved") {
            EXPECT_EQ(held.at("there"),
                      AsThePageHoldsIt(Figures(TOVREL_TRUSTED_COMPARE_SCENES, row.against, frame),
                                       held.at("there_solid")))
                << "frame " << frame << " there";
        }
    }

    ExpectValidHtml(TOVREL_TIDY, path);
}

INSTANTIATE_TEST_SUITE_P(Cases, ComparePageMarkupTest, testing::ValuesIn(kMarkupCases), CaseName());

// A scene that crashes during frame 40 still gets its page: the 39 frames compared before, and a
// summary that names the crash, as the text report's does.
TEST(ComparePageEndedTest, PageOfARunACrashEndedHoldsTheFramesBeforeIt) {
    const TemporaryFolder folder;
    const std::string path = folder.File("page.html");
    const SnapResult run = Scenes({"16", "--frames", "1:45", "--against", "6", "--html", path, "--quiet"});
    EXPECT_EQ(run.ending.status, 5) << run.error;
    const std::string page = ReadText(path);
    ASSERT_FALSE(page.empty()) << "no page written";
    EXPECT_NE(page.find("<p id=\"summary\">Scene 16 against scene 6: 39 frames compared, 39 agree; scene 16 "
                        "crashed during frame 40 (segmentation fault).</p>"),
              std::string::npos)
        << Between(page, "<p id=\"summary\">", "</p>");
    const Json comparison = EmbeddedComparison(page);
    ASSERT_FALSE(comparison.is_discarded());
    EXPECT_EQ(comparison.at("frames").size(), 39U);
    EXPECT_EQ(comparison.at("frames").back().at("frame"), 39);
}

// ---- In chromium.

bool IsChosenOrange(const Rgb& c) {  // The chosen rectangle's stroke, #ff8000.
    return std::fabs(c.r - 1.0f) <= kProbeTolerance && std::fabs(c.g - 128.0f / 255.0f) <= kProbeTolerance &&
           c.b <= kProbeTolerance;
}
bool IsShadedOrange(const Rgb& c) {  // The chosen solid in 3-D, lit: green half of red.
    return c.r > 0.4f && std::fabs(c.g - c.r / 2) < 0.05f && c.b < 0.02f;
}
bool IsChosenGhost(const Rgb& c) {  // The other's chosen solid, a wire of (0, 0.2, 0.6).
    return c.r <= kProbeTolerance && std::fabs(c.g - 0.2f) <= kProbeTolerance &&
           std::fabs(c.b - 0.6f) <= kProbeTolerance;
}
bool IsWhite(const Rgb& c) {
    return c.r >= 1.0f - kProbeTolerance && c.g >= 1.0f - kProbeTolerance && c.b >= 1.0f - kProbeTolerance;
}

// Scene 6's pillar at frame 1 (its turn still 0), or scene 15's, stretched after it is lifted.
glm::dmat4 SceneSixArm() { return DocumentedSolids(6, 1).at(1).model; }
glm::dmat4 LiftedThenStretchedArm() {
    glm::dmat4 model = glm::translate(glm::dmat4(1.0), {0, 3, 0});
    model = glm::rotate(model, glm::radians(30.0), {0, 0, 1});
    model = glm::translate(model, {0, 1, 0});
    return glm::scale(model, {1, 5, 1});
}
glm::dmat4 StandardProjection() { return ExpectedProjection(); }
glm::dmat4 ProjectionMovedBack() {
    return ExpectedProjection() * glm::translate(glm::dmat4(1.0), {0, 0, -20});
}

// The first entry of two chains that differs: another call, or an argument off by more than 1e-4.
int FirstDifferingCall(const Json& here, const Json& there) {
    const std::size_t longest = std::max(here.size(), there.size());
    for (std::size_t i = 0; i < longest; ++i) {
        if (i >= here.size() || i >= there.size()) return static_cast<int>(i);
        const Json& a = here.at(i);
        const Json& b = there.at(i);
        if (a.at("call") != b.at("call") || a.at("args").size() != b.at("args").size())
            return static_cast<int>(i);
        for (std::size_t k = 0; k < a.at("args").size(); ++k) {
            if (std::fabs(a.at("args").at(k).get<double>() - b.at("args").at(k).get<double>()) > 1e-4)
                return static_cast<int>(i);
        }
    }
    return -1;
}

// The row of a chain's table marked as differing, counted from 0; -1 for none.
int MarkedRow(const std::string& table) {
    const std::size_t marked = table.find("class=\"differs\"");
    if (marked == std::string::npos) return -1;
    EXPECT_EQ(table.find("class=\"differs\"", marked + 1), std::string::npos) << "one row marked: " << table;
    int rows = -1;
    for (std::size_t at = table.find("<tr"); at < marked; at = table.find("<tr", at + 1)) ++rows;
    return rows;
}

struct BrowserCase {
    const char* name;
    const char* scene;
    const char* against;      // A scene, or "saved" for scene 6's saved figures.
    const char* added_solid;  // Added to the finding's link when the finding is not a solid's.
    glm::dmat4 (*projection)();
    glm::dmat4 (*here_arm)();
    glm::dmat4 (*there_arm)();
    // Under which the other scene's solid is drawn: where its own picture shows it. The view leaves out
    // of the projection what a scene moved with it, which its own solids' landing matrices hold.
    glm::dmat4 (*there_projection)();
};
TOVREL_PRINT_CASE_AS_NAME(BrowserCase)

const BrowserCase kBrowserCases[] = {
    {"ArmStretchedInAnotherOrder", "15", "6", "", StandardProjection, LiftedThenStretchedArm, SceneSixArm,
     StandardProjection},
    {"ProjectionMovedAgainstSavedFigures", "10", "saved", "&solid=2", ProjectionMovedBack, SceneSixArm,
     SceneSixArm, StandardProjection},
};

class ComparePageBrowserTest : public testing::TestWithParam<BrowserCase> {};

TEST_P(ComparePageBrowserTest, FindingsDeepLinkShowsItsFrameAndSolidOnBothSides) {
    if (std::string(TOVREL_CHROMIUM).empty())
        GTEST_SKIP() << "no chromium: install the Debian package chromium";
    const BrowserCase& row = GetParam();
    const bool saved = std::string(row.against) == "saved";
    const TemporaryFolder folder;
    const std::string against = saved ? SaveSceneSix(folder) : row.against;
    const std::string path = folder.File("page.html");
    ASSERT_EQ(Scenes({row.scene, "--frames", "1:3", "--against", against, "--html", path}).ending.status, 3);
    const std::string page = ReadText(path);
    const std::string link = Unescaped(Between(page, "<li><a href=\"#", "\">")) + row.added_solid;
    ASSERT_EQ(link.rfind("frame=1&solid=2", 0), 0U) << "the finding's link: " << link;

    const BrowserRun run = OpenInBrowser(TOVREL_CHROMIUM, "file://" + path + "#" + link, folder,
                                         BrowserOptions{BrowserWindow{1800, 1700}});
    ASSERT_EQ(run.result.ending.status, 0) << run.result.error;
    EXPECT_EQ(ConsoleLines(run.result.error), std::vector<std::string>{}) << "the page's console";
    const Json net_log = Json::parse(run.net_log, nullptr, false);
    ASSERT_FALSE(net_log.is_discarded()) << "no network log";
    EXPECT_EQ(PageRequests(net_log), std::vector<std::string>{}) << "requests the page made";
    const std::string& dom = run.result.out;
    const std::string body = Between(dom, "<body", ">");
    ASSERT_NE(body.find("data-state=\"ready\""), std::string::npos) << "the script did not finish: " << body;
    EXPECT_NE(dom.find("<output id=\"frame-number\">1</output>"), std::string::npos);
    EXPECT_NE(dom.find("class=\"chosen\" href=\"#frame=1&amp;solid=2\""), std::string::npos)
        << Between(dom, "<ul id=\"solid-list\">", "</ul>");

    // The two chains, each marked at the first call where the tool's reports of the frame differ.
    const Json here = Figures(TOVREL_TRUSTED_COMPARE_SCENES, row.scene, 1);
    const Json there = Figures(TOVREL_TRUSTED_COMPARE_SCENES, "6", 1);
    const Json& here_chain = here.at("solids").at(1).at("chain");
    const Json& there_chain = there.at("solids").at(1).at("chain");
    const int differs = FirstDifferingCall(here_chain, there_chain);
    const std::string here_table = Between(dom, "<div id=\"here-chain\">", "</div>");
    const std::string there_table = Between(dom, "<div id=\"there-chain\">", "</div>");
    EXPECT_EQ(Occurrences(here_table, "<tr"), here_chain.size()) << here_table;
    EXPECT_EQ(Occurrences(there_table, "<tr"), there_chain.size()) << there_table;
    EXPECT_EQ(MarkedRow(here_table), differs) << here_table;
    EXPECT_EQ(MarkedRow(there_table), differs) << there_table;

    ASSERT_GT(run.screenshot.width, 0) << "no screenshot";
    // The chosen solid's rectangle on each picture, where each report puts it.
    if (!saved) {
        for (const auto& [side, figures] : {std::pair{"here", here}, std::pair{"there", there}}) {
            const std::vector<int> box = Numbers(Between(body, "data-" + std::string(side) + "=\"", "\""));
            ASSERT_EQ(box.size(), 4U) << body;
            const Json& screen = figures.at("solids").at(1).at("screen");
            const int left = screen.at(0), top = screen.at(1);
            const int right = screen.at(2).get<int>() - 1, bottom = screen.at(3).get<int>() - 1;
            const int x = (left + right) / 2, y = (top + bottom) / 2;
            // The pictures are drawn at the width their column gives them.
            const double scale = box[2] / 800.0;
            ASSERT_NEAR(box[3], 600 * scale, 1) << "a picture of another shape";
            for (const auto& [px, py] :
                 std::vector<std::pair<int, int>>{{left, y}, {right, y}, {x, top}, {x, bottom}}) {
                const int shown_x = box[0] + static_cast<int>(std::lround((px + 0.5) * scale - 0.5));
                const int shown_y = box[1] + static_cast<int>(std::lround((py + 0.5) * scale - 0.5));
                EXPECT_TRUE(NearPixel(run.screenshot, shown_x, shown_y, IsChosenOrange))
                    << side << ": solid 2's rectangle is not at (" << px << ", " << py << ")";
            }
        }
    }
    // In 3-D, from the frame's camera and its own projection: here's pillar filled in orange, near its
    // far end, and there's as a wire at the middle of an edge of its far end.
    const std::vector<int> view = Numbers(Between(body, "data-view=\"", "\""));
    ASSERT_EQ(view.size(), 4U) << body;
    const auto near = [&](const glm::dvec3& world, const glm::dmat4& projection, const auto& test) {
        const glm::dvec3 at =
            glm::project(world, StandardView(), projection, glm::dvec4(0, 0, view[2], view[3]));
        return NearPixel(run.screenshot, view[0] + static_cast<int>(std::floor(at.x)),
                         view[1] + view[3] - 1 - static_cast<int>(std::floor(at.y)), test);
    };
    EXPECT_TRUE(near(glm::dvec3(row.here_arm() * glm::dvec4(0, 0.8, 0, 1)), row.projection(), IsShadedOrange))
        << "here's pillar";
    EXPECT_TRUE(
        near(glm::dvec3(row.there_arm() * glm::dvec4(0, 1, -1, 1)), row.there_projection(), IsChosenGhost))
        << "there's, a ghost";
    EXPECT_TRUE(near({12, 12, 0}, row.projection(), IsWhite)) << "the view's background";
}

INSTANTIATE_TEST_SUITE_P(Cases, ComparePageBrowserTest, testing::ValuesIn(kBrowserCases), CaseName());

// Scene 6 against its own saved figures with frame 2's base moved: the slider is marked at that frame
// only, which says how it differs; frame 1 agrees; a link to a frame the page does not hold says so.
TEST(ComparePageFramesTest, SliderIsMarkedWhereFramesDiffer) {
    if (std::string(TOVREL_CHROMIUM).empty())
        GTEST_SKIP() << "no chromium: install the Debian package chromium";
    const TemporaryFolder folder;
    Json figures = Json::parse(ReadText(SaveSceneSix(folder)));
    Json& moved = figures.at("frames").at(1).at("solids").at(0).at("model");
    moved[3] = moved[3].get<double>() + 1;
    const std::string edited = folder.File("edited.json");
    std::ofstream(edited) << figures.dump();
    const std::string path = folder.File("page.html");
    ASSERT_EQ(RunSnap({{"6", "--frames", "1:3", "--against", edited, "--html", path}, "", {}}).ending.status,
              3);

    const BrowserRun run = OpenInBrowser(TOVREL_CHROMIUM, "file://" + path + "#frame=2&solid=1", folder);
    ASSERT_EQ(run.result.ending.status, 0) << run.result.error;
    EXPECT_EQ(ConsoleLines(run.result.error), std::vector<std::string>{}) << "the page's console";
    const std::string marks = Between(run.result.out, "<svg id=\"marks\"", "</svg>");
    ASSERT_EQ(Occurrences(marks, "<rect"), 1U) << marks;
    // The slider's middle position stands for the middle one of three frames: under its mark.
    const std::string mark = marks.substr(marks.find("<rect"));
    const double x = std::stod(Between(mark, "x=\"", "\""));
    const double width = std::stod(Between(mark, "width=\"", "\""));
    EXPECT_LT(x, 300);
    EXPECT_GT(x + width, 300);
    EXPECT_NE(
        run.result.out.find("<p id=\"frame-difference\">Differs: solid 1 (cube, edge 2): model matrix row 1, "
                            "column 4 is "),
        std::string::npos)
        << Between(run.result.out, "<p id=\"frame-difference\">", "</p>");
    EXPECT_NE(run.result.out.find("The two chains agree call by call."), std::string::npos);

    const BrowserRun first = OpenInBrowser(TOVREL_CHROMIUM, "file://" + path + "#frame=1", folder);
    EXPECT_NE(first.result.out.find("<p id=\"frame-difference\">This frame agrees.</p>"), std::string::npos);
    const BrowserRun missing = OpenInBrowser(TOVREL_CHROMIUM, "file://" + path + "#frame=99", folder);
    EXPECT_NE(missing.result.out.find("The link asks for frame 99, which this page does not hold."),
              std::string::npos);
}

// The report page's 3-D view starts from the frame's recorded projection too: scene 6 under a
// projection moved 20 back shows its pillar where that projection puts it.
TEST(ReportPageProjectionTest, ViewStartsFromTheRecordedProjection) {
    if (std::string(TOVREL_CHROMIUM).empty())
        GTEST_SKIP() << "no chromium: install the Debian package chromium";
    const TemporaryFolder folder;
    const std::string path = folder.File("report.html");
    const SnapResult written = Scenes({"10", "--frames", "1:2", "--html", path});
    ASSERT_EQ(written.ending.status, 0) << written.error;
    const BrowserRun run = OpenInBrowser(TOVREL_CHROMIUM, "file://" + path + "#frame=1&solid=2", folder);
    ASSERT_EQ(run.result.ending.status, 0) << run.result.error;
    EXPECT_EQ(ConsoleLines(run.result.error), std::vector<std::string>{}) << "the page's console";
    const std::vector<int> view =
        Numbers(Between(Between(run.result.out, "<body", ">"), "data-view=\"", "\""));
    ASSERT_EQ(view.size(), 4U);
    const auto near = [&](const glm::dmat4& projection, const auto& test) {
        const glm::dvec3 world(SceneSixArm() * glm::dvec4(0, 0.8, 0, 1));
        const glm::dvec3 at =
            glm::project(world, StandardView(), projection, glm::dvec4(0, 0, view[2], view[3]));
        return NearPixel(run.screenshot, view[0] + static_cast<int>(std::floor(at.x)),
                         view[1] + view[3] - 1 - static_cast<int>(std::floor(at.y)), test);
    };
    EXPECT_TRUE(near(ProjectionMovedBack(), IsShadedOrange))
        << "the pillar where the frame's projection puts it";
    EXPECT_TRUE(near(StandardProjection(), IsWhite)) << "nothing where the standard projection would put it";
}

bool IsShadedRed(const Rgb& c) {  // Another solid in 3-D, lit: (0.85, 0.1, 0.1) times its shade.
    return c.r > 0.2f && std::fabs(c.g - c.r * 0.1f / 0.85f) < 0.03f && std::fabs(c.b - c.g) < 0.03f;
}

// A learner's two cubes placed with the projection current, its calls never undone (slot 17 of
// learner_scenes.cpp): the report page's view shows each where the picture does, under the
// projection's own setup, not the projection the frame ended with, which holds both cubes' moves.
TEST(ReportPageProjectionTest, SolidsPlacedInProjectionModeAreDrawnWhereTheyLand) {
    if (std::string(TOVREL_CHROMIUM).empty())
        GTEST_SKIP() << "no chromium: install the Debian package chromium";
    const TemporaryFolder folder;
    const std::string path = folder.File("report.html");
    const SnapResult written =
        RunProgram(TOVREL_LEARNER_SCENES, {{"17", "--frames", "1:1", "--html", path}, "", {}});
    ASSERT_EQ(written.ending.status, 0) << written.error;
    const BrowserRun run = OpenInBrowser(TOVREL_CHROMIUM, "file://" + path + "#frame=1&solid=1", folder);
    ASSERT_EQ(run.result.ending.status, 0) << run.result.error;
    EXPECT_EQ(ConsoleLines(run.result.error), std::vector<std::string>{}) << "the page's console";
    const std::vector<int> view =
        Numbers(Between(Between(run.result.out, "<body", ">"), "data-view=\"", "\""));
    ASSERT_EQ(view.size(), 4U);
    // The cubes' centres: the world origin, moved in eye space by the calls made before each.
    const glm::dmat4 left = glm::translate(glm::dmat4(1.0), {-6, 0, 0});
    const glm::dmat4 right = left * glm::translate(glm::dmat4(1.0), {12, 4, 0});
    const auto shown = [&](const glm::dmat4& moves) {
        const glm::dvec4 clip = ExpectedProjection() * moves * StandardView() * glm::dvec4(0, 0, 0, 1);
        const glm::dvec3 at = glm::dvec3(clip) / clip.w;
        return std::pair{view[0] + static_cast<int>(std::floor((at.x + 1) / 2 * view[2])),
                         view[1] + view[3] - 1 - static_cast<int>(std::floor((at.y + 1) / 2 * view[3]))};
    };
    const auto [left_x, left_y] = shown(left);
    const auto [right_x, right_y] = shown(right);
    EXPECT_TRUE(NearPixel(run.screenshot, left_x, left_y, IsShadedOrange)) << "the chosen left cube";
    EXPECT_TRUE(NearPixel(run.screenshot, right_x, right_y, IsShadedRed)) << "the right cube";
    EXPECT_FALSE(NearPixel(run.screenshot, right_x, right_y, IsShadedOrange))
        << "the left cube moved by the right cube's call too";
}

// ---- The builder, on made-up frames.

FrameReport MadeUpFrame(int frame) {
    FrameReport report;
    report.test_number = 6;
    report.frame = frame;
    SolidReport cube;
    cube.kind = "cube";
    cube.parameters = {{"size", 2.0}};
    cube.chain = {ChainEntry{"glTranslatef", {0, 3, 0}, 0, std::nullopt, std::nullopt}};
    report.solids = {cube, cube};
    return report;
}

// Frames 1 to `count`, differing in runs of 100 frames from frame 100 on (frames 100 to 199, 300 to
// 399, ...): one finding each.
std::pair<std::string, std::vector<int>> PageOfFrames(int count, ComparePageBuilder& builder) {
    std::ostringstream out;
    const ComparisonOptions options;
    ComparisonReport report(out, options, 0, false, "scene 6");
    const FrameReport made = MadeUpFrame(1);
    for (int frame = 1; frame <= count; ++frame) {
        std::optional<Difference> difference;
        if (frame / 100 % 2 == 1) {
            difference = Difference{};
            difference->what = "model matrix";
            difference->solid = 2;
            difference->row = 1;
            difference->column = 4;
            difference->sentence = "solid 2 (cube, edge 2): model matrix row 1, column 4 differs";
        }
        FrameReport here = made;
        here.frame = frame;
        builder.Add(frame, difference, here, here, nullptr, nullptr);
        report.Add(frame, difference);
    }
    report.Finish(std::nullopt);
    return {builder.Page(report, {"Scene 6 against scene 6", "scene 6", "scene 6"}), builder.HeldFrames()};
}

TEST(ComparePageBuilderTest, HoldsBoundedFramesEveryFindingsFirstAmongThem) {
    ComparePageBuilder small(PixelRule{});
    const std::size_t small_size = PageOfFrames(720, small).first.size();
    ComparePageBuilder large(PixelRule{});
    const auto [page, held] = PageOfFrames(8000, large);
    EXPECT_LE(held.size(), ComparePageBuilder::kMostHeldFrames + ComparePageBuilder::kMostPageFindings);
    EXPECT_GT(held.size(), ComparePageBuilder::kMostHeldFrames / 2) << "an even spread, not a handful";
    for (int first = 100; first <= 8000; first += 200) {
        EXPECT_NE(std::find(held.begin(), held.end(), first), held.end()) << "finding at frame " << first;
    }
    EXPECT_EQ(held.front(), 1);
    EXPECT_GT(held.back(), 8000 - 8000 / 20) << "the spread reaches the end of the run";
    for (std::size_t i = 1; i < held.size(); ++i) EXPECT_LT(held[i - 1], held[i]) << "in the order compared";
    EXPECT_LT(page.size(), small_size * 3 / 2) << "the page grows with the frames compared";
    EXPECT_EQ(EmbeddedComparison(page).at("compared"), 8000);
}

}  // namespace
