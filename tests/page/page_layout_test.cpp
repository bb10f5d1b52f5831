// The three pages as a learner reads them, in Debian's headless chromium, in windows 800 and 1400
// pixels wide and 900 high: no page scrolls sideways; the report page shows its picture, its 3-D view
// and what failed on the first screen, gives each call of the chain the origin it leaves the solid
// at, draws the chosen solid through the sun it sits in, and places the solids' numbers where none
// covers another; the comparison page opens at the first frame that differs with both pictures side
// by side, holds the pictures of the finding's largest difference (the tool's own pixels), ghosts only
// what differs until asked for every solid, steps both chains on their own, and draws saved figures'
// extreme rectangles without an SVG error; the class page reads at both widths, its rows a few lines
// high for a class of a hundred. The grader's page
// holds the largest difference's pictures too, and says pixels were compared when every frame agrees.
// Catches a layout that overflows or pushes the view off screen, a page that opens at frame 1,
// pictures of the first frame only, ghosts over what agrees, a hidden chosen solid, overlapping
// numbers, a missing origin column, the grader's page claiming saved figures, and a class page whose
// thumbnails make it many screens high.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base64.h"
#include "browser.h"
#include "case_name.h"
#include "grade/outputs/class_page.h"
#include "grade/learner/figure_comparison.h"
#include "snap/image/gif_writer.h"
#include "snap/page/base64.h"
#include "page_browser.h"
#include "page_text.h"
#include "snap_helpers.h"
#include "view.h"

namespace {

using Json = nlohmann::json;

constexpr int kScreenHeight = 900;
constexpr char kReady[] = "document.body.dataset.state === 'ready'";

bool Chromium() { return !std::string(TOVREL_CHROMIUM).empty(); }

SnapResult Learner(const std::vector<std::string>& arguments) {
    return RunProgram(TOVREL_LEARNER_SCENES, {arguments, "", {}});
}

// "origin (8.63, 0.00, -8.34)": where a chain entry leaves the solid's origin, as the text report says.
std::string OriginText(const Json& after) {
    std::string text = "origin (";
    for (const std::size_t at : {3U, 7U, 11U}) {
        char number[32];
        std::snprintf(number, sizeof number, "%.2f", after.at(at).get<double>());
        const std::string shown = std::string(number) == "-0.00" ? "0.00" : number;
        text += shown + (at == 11 ? ")" : ", ");
    }
    return text;
}

// The pages, made once: the orbiting planet's frames 40 to 50 (a sun of radius 3 at the origin, a
// planet of radius 1 put on its orbit by a turn, then a move out); the walker's frame 150, whose
// solids crowd each other; the planet that spins in place against the orbiting one, frames 1 to 60
// (one degree a frame apart: the largest difference is at frame 60); and a class of three.
struct LayoutFiles {
    TemporaryFolder folder;
    std::string report;
    std::string walker;
    std::string comparison;
    std::string class_page;
    Json orbit45;        // The orbiting planet's frame 45, as --explain --json reports it.
    Json spin60;         // The spinning planet's frame 60.
    Frame spin60_shown;  // Its picture, as tovrel-snap writes it.
};
LayoutFiles& Files() {
    static LayoutFiles files;
    if (!files.report.empty()) return files;
    const TemporaryFolder& folder = files.folder;
    files.report = folder.File("orbit.html");
    files.walker = folder.File("walker.html");
    files.comparison = folder.File("compare.html");
    files.class_page = folder.File("class.html");
    EXPECT_EQ(Learner({"15", "--frames", "40:50", "--html", files.report}).ending.status, 0);
    EXPECT_EQ(Learner({"9", "--frame", "150", "--html", files.walker}).ending.status, 0);
    EXPECT_EQ(Learner({"16", "--frames", "1:60", "--against", "15", "--html", files.comparison, "--quiet"})
                  .ending.status,
              3);
    files.orbit45 = Json::parse(Learner({"15", "--frame", "45", "--explain", "--json"}).out, nullptr, false);
    files.spin60 = Json::parse(Learner({"16", "--frame", "60", "--explain", "--json"}).out, nullptr, false);
    const std::string shown = folder.File("spin60.png");
    EXPECT_EQ(Learner({"16", "--frame", "60", "-o", shown}).ending.status, 0);
    files.spin60_shown = ReadPng(shown).value_or(Frame{});

    GradeRow agrees{"alice", true, "", "agrees", 60, 60, 60, 0, "", "alice/page.html", "", ""};
    GradeRow differs{"bartholomew-the-second-with-a-long-folder-name",
                     true,
                     "",
                     "differs",
                     60,
                     60,
                     1,
                     2,
                     "frames 2 to 60 (59 frames): solid 2 (sphere, radius 1): model matrix row 1, column 4 "
                     "differs, most at frame 60: 12.00 here and 6.18 in scene 15",
                     "b/page.html",
                     "",
                     "b/compare.html"};
    GradeRow broken{"carol",
                    false,
                    "display.cpp:12:5:error:'glutSolidCubeTypo'_was_not_declared_in_this_scope;_did_you_mean_"
                    "'glutSolidCube'?",
                    "does not compile",
                    60,
                    0,
                    0,
                    0,
                    "",
                    "",
                    "",
                    ""};
    std::ofstream(files.class_page, std::ios::binary)
        << ClassPage({agrees, differs, broken}, {"", "", ""}, "Scene 10 against scene 6");
    return files;
}

// A class of a hundred, each row with its thumbnail (a GIF of 160 x 120, as the grader writes it), a
// finding of several lines and findings of several kinds.
std::string HundredLearnersPage(const TemporaryFolder& folder) {
    Image frame{160, 120, std::vector<std::uint8_t>(std::size_t{160} * 120 * 3, 200)};
    const std::string gif = folder.File("thumbnail.gif");
    GifWriter writer(gif, 3);
    writer.AddFrame(frame);
    writer.Finish();
    const std::string bytes = ReadText(gif);
    const std::string thumbnail =
        "data:image/gif;base64," + Base64(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    std::vector<GradeRow> rows;
    for (int learner = 0; learner < 100; ++learner) {
        GradeRow row{
            "learner-" + std::to_string(learner),
            true,
            "",
            "differs",
            60,
            60,
            1,
            2,
            "frames 2 to 60 (59 frames): solid 2 (sphere, radius 1): model matrix row 1, column 4 "
            "differs, most at frame 60: 12.00 here and 6.18 in scene 15; here glTranslatef(12, 0, 0) "
            "at src/scenes/display.cpp:301, the expected call differs",
            "l/page.html",
            "l/thumbnail.gif",
            "l/compare.html"};
        row.first_solid = 2;
        row.finding_kinds = {{"leaked-calls", 2}, {"model matrix", 1}, {"pixels", 1}};
        rows.push_back(row);
    }
    std::string page = folder.File("hundred.html");
    std::ofstream(page, std::ios::binary)
        << ClassPage(rows, std::vector<std::string>(rows.size(), thumbnail), "Scene 10 against scene 6");
    return page;
}

struct WidthCase {
    std::string name;
    int width;
};
TOVREL_PRINT_CASE_AS_NAME(WidthCase)

const WidthCase kWidths[] = {{"Narrow800", 800}, {"Wide1400", 1400}};

bool IsShadedOrange(const Rgb& c) {  // The chosen solid in 3-D, lit: green half of red.
    return c.r > 0.4f && std::fabs(c.g - c.r / 2) < 0.05f && c.b < 0.02f;
}
bool IsGhost(const Rgb& c) {  // There's solids as wires, (0, 160, 255).
    return c.r <= kProbeTolerance && std::fabs(c.g - 160.0f / 255.0f) <= kProbeTolerance &&
           c.b >= 1.0f - kProbeTolerance;
}

class PageLayoutTest : public testing::TestWithParam<WidthCase> {
protected:
    void SetUp() override {
        if (!Chromium()) GTEST_SKIP() << "no chromium: install the Debian package chromium";
        browser_ = std::make_unique<PageBrowser>(TOVREL_CHROMIUM, own_folder_.Path());
        browser_->SetViewport(GetParam().width, kScreenHeight);
    }
    void TearDown() override {
        if (browser_) {
            EXPECT_EQ(browser_->Console(), std::vector<std::string>{}) << "the page's console";
        }
    }

    void Open(const std::string& page, const std::string& link, const std::string& ready = kReady) {
        browser_->Open("about:blank", "true");  // So that a page loads afresh, not only its link changes.
        browser_->Open("file://" + page + link, ready);
    }
    // An element's box in the viewport: left, top, right, bottom.
    std::vector<double> Box(const std::string& selector) {
        return browser_
            ->Evaluate("(function () { const box = document.querySelector('" + selector +
                       "').getBoundingClientRect(); return [box.left, box.top, box.right, box.bottom]; })()")
            .get<std::vector<double>>();
    }
    // Its content, inside its border: left, top, width, height, in whole pixels.
    std::vector<int> Content(const std::string& selector) {
        return browser_
            ->Evaluate("(function () { const shown = document.querySelector('" + selector +
                       "'); const box = shown.getBoundingClientRect(); return [Math.round(box.left + "
                       "shown.clientLeft), Math.round(box.top + shown.clientTop), shown.clientWidth, "
                       "shown.clientHeight]; })()")
            .get<std::vector<int>>();
    }
    testing::AssertionResult OnFirstScreen(const std::string& selector) {
        const std::vector<double> box = Box(selector);
        if (box[0] >= 0 && box[1] >= 0 && box[2] <= GetParam().width && box[3] <= kScreenHeight &&
            box[2] > box[0] && box[3] > box[1])
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << selector << " at (" << box[0] << ", " << box[1] << ") to ("
                                           << box[2] << ", " << box[3] << "), not on the first screen";
    }
    void ExpectNoSidewaysScroll() {
        EXPECT_LE(browser_->Evaluate("document.documentElement.scrollWidth").get<int>(), GetParam().width)
            << "the page scrolls sideways";
    }
    std::vector<std::string> Texts(const std::string& selector) {
        return browser_
            ->Evaluate("Array.from(document.querySelectorAll('" + selector +
                       "'), function (shown) { return shown.textContent; })")
            .get<std::vector<std::string>>();
    }
    // Where a world point lands in the 3-D view, from the scenes' own camera and projection.
    std::pair<int, int> InView(const std::vector<int>& view, const glm::dvec3& world) {
        const glm::dvec3 at =
            glm::project(world, StandardView(), ExpectedProjection(), glm::dvec4(0, 0, view[2], view[3]));
        return {view[0] + static_cast<int>(std::floor(at.x)),
                view[1] + view[3] - 1 - static_cast<int>(std::floor(at.y))};
    }

    TemporaryFolder own_folder_;
    std::unique_ptr<PageBrowser> browser_;
};

// The report page at step 1 of the planet's chain, the turn, which leaves it at the origin inside the
// sun: the picture, the view and the failed checks on the first screen, the chain's origins, and the
// planet drawn orange where the origin lands in the view, through the sun.
TEST_P(PageLayoutTest, ReportPageShowsTheFrameItsViewAndItsFailuresFirst) {
    const LayoutFiles& files = Files();
    Open(files.report, "#frame=45&solid=2&step=1");
    ExpectNoSidewaysScroll();
    for (const char* shown : {"#picture-box", "#view", "#failed-section"}) EXPECT_TRUE(OnFirstScreen(shown));
    const std::vector<int> view = Content("#view");
    EXPECT_GT(view[2], GetParam().width / 3) << "a small 3-D view";
    EXPECT_EQ(view[3], (view[2] * 3 + 2) / 4) << "the view is not 4:3";

    std::vector<std::string> origins;
    for (const Json& entry : files.orbit45.at("solids").at(1).at("chain"))
        origins.push_back(OriginText(entry.at("after")));
    ASSERT_EQ(origins.size(), 2U);
    EXPECT_EQ(origins.back(), "origin (8.63, 0.00, -8.34)");
    EXPECT_EQ(Texts("#chain td.origin"), origins);
    EXPECT_NE(Texts("#model-title").at(0).find("after step 1 of 2"), std::string::npos);

    // Below its centre, clear of the axes drawn from it.
    const Frame shot = browser_->Screenshot();
    const auto [x, y] = InView(view, glm::dvec3(0, -0.6, 0));
    EXPECT_TRUE(NearPixel(shot, x, y, IsShadedOrange))
        << "the planet inside the sun, at (" << x << ", " << y << ")";
}

// The walker's solids crowd each other: no two of their numbers overlap. Its left arm, solid 8,
// swings behind the torso: chosen, it is drawn through it, orange where its centre lands in the view.
TEST_P(PageLayoutTest, SolidNumbersDoNotOverlapAndAChosenSolidShowsThroughOthers) {
    Open(Files().walker, "#frame=150&solid=8");
    ExpectNoSidewaysScroll();
    const Json walker = Json::parse(Learner({"9", "--frame", "150", "--explain", "--json"}).out);
    const Json& centre = walker.at("solids").at(7).at("centre");
    ASSERT_LT(centre.at(2).get<double>(), -2.0) << "the arm is not behind the torso";
    const Frame shot = browser_->Screenshot();
    const auto [x, y] = InView(Content("#view"), {centre.at(0), centre.at(1), centre.at(2)});
    EXPECT_TRUE(NearPixel(shot, x, y, IsShadedOrange))
        << "the arm behind the torso, at (" << x << ", " << y << ")";
    const Json labels = browser_->Evaluate(
        "Array.from(document.querySelectorAll('#overlay text'), function (label) { const box = "
        "label.getBBox(); return [box.x, box.y, box.x + box.width, box.y + box.height]; })");
    ASSERT_GE(labels.size(), 8U);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        for (std::size_t k = i + 1; k < labels.size(); ++k) {
            const auto a = labels.at(i).get<std::vector<double>>();
            const auto b = labels.at(k).get<std::vector<double>>();
            const bool apart = a[2] <= b[0] || b[2] <= a[0] || a[3] <= b[1] || b[3] <= a[1];
            EXPECT_TRUE(apart) << "numbers " << i + 1 << " and " << k + 1 << " overlap: " << labels.at(i)
                               << " and " << labels.at(k);
        }
    }
}

// The comparison page without a link opens at frame 2, the first that differs, its two pictures side
// by side on the first screen; it holds frame 60's pictures, the finding's largest difference, which
// its link shows, pixel for pixel the tool's own.
TEST_P(PageLayoutTest, ComparisonPageOpensWhereFramesDifferAndHoldsTheLargestDifference) {
    const LayoutFiles& files = Files();
    Open(files.comparison, "");
    ExpectNoSidewaysScroll();
    EXPECT_EQ(Texts("#frame-number"), std::vector<std::string>{"2"});
    for (const char* shown : {"#here-box", "#there-box"}) EXPECT_TRUE(OnFirstScreen(shown));
    const std::vector<double> here = Box("#here-box");
    const std::vector<double> there = Box("#there-box");
    EXPECT_EQ(here[1], there[1]) << "the pictures are not side by side";
    EXPECT_LT(here[2], there[0]);
    if (GetParam().width >= 1400) {
        EXPECT_EQ(Box("#overlay-box")[1], here[1]) << "the diff beside them";
    }
    EXPECT_NE(Texts("#pictures-note").at(0).find("frames 2 and 60"), std::string::npos)
        << Texts("#pictures-note").at(0);

    const std::string link =
        browser_->Evaluate("document.querySelector('#findings a').hash").get<std::string>();
    EXPECT_EQ(link, "#frame=60&solid=2") << "the finding's link";
    Open(files.comparison, link);
    EXPECT_EQ(Texts("#frame-number"), std::vector<std::string>{"60"});
    EXPECT_EQ(browser_->Evaluate("document.getElementById('no-pictures').hidden"), true);
    const std::string shown =
        browser_->Evaluate("document.querySelector('#here-box img').src").get<std::string>();
    const std::string prefix = "data:image/png;base64,";
    ASSERT_EQ(shown.rfind(prefix, 0), 0U);
    const std::string png = own_folder_.Path() + "/shown.png";
    std::ofstream(png, std::ios::binary) << Base64Decoded(shown.substr(prefix.size()));
    const Frame held = ReadPng(png).value_or(Frame{});
    EXPECT_EQ(held.width, files.spin60_shown.width);
    EXPECT_TRUE(held.rgb == files.spin60_shown.rgb) << "frame 60's picture is not the tool's own";

    std::vector<std::string> origins;
    for (const Json& entry : files.spin60.at("solids").at(1).at("chain"))
        origins.push_back(OriginText(entry.at("after")));
    EXPECT_EQ(Texts("#here-chain td.origin"), origins);
}

// At frame 60 the suns agree and the planets do not: only the planet is ghosted, until every solid is
// asked for. Each chain steps on its own, the two side by side.
TEST_P(PageLayoutTest, ComparisonGhostsWhatDiffersAndStepsEachChain) {
    browser_->SetViewport(GetParam().width, 2400);  // The view and the chains in the window together.
    Open(Files().comparison, "#frame=60&solid=2");
    const std::vector<int> view = Content("#view");
    const auto ghost_on_sun = [&] {
        const Frame shot = browser_->Screenshot();
        const auto [x, y] = InView(view, glm::dvec3(0.0));
        const auto [edge_x, edge_y] = InView(view, glm::dvec3(0, 3, 0));
        const int reach = std::abs(y - edge_y) + 3;
        int count = 0;
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) {
                const int row = shot.height - 1 - (y + dy);
                if (shot.Contains(x + dx, row) && IsGhost(shot.At(x + dx, row))) ++count;
            }
        }
        (void)edge_x;
        return count;
    };
    EXPECT_EQ(ghost_on_sun(), 0) << "the sun, which agrees, ghosted";
    browser_->Evaluate(
        "(function () { const choice = document.getElementById('ghosts'); choice.value = 'all'; "
        "choice.dispatchEvent(new Event('change')); return true; })()");
    EXPECT_GT(ghost_on_sun(), 20) << "the sun not ghosted when every solid is asked for";

    EXPECT_EQ(Box(".steps[data-side=\"here\"]")[1], Box(".steps[data-side=\"there\"]")[1])
        << "the two chains' steps side by side";
    const auto click = [&](const std::string& side, const std::string& step) {
        const std::vector<double> box =
            Box(".steps[data-side=\"" + side + "\"] [data-step=\"" + step + "\"]");
        browser_->Click({(box[0] + box[2]) / 2, (box[1] + box[3]) / 2});
    };
    click("here", "first");
    click("there", "forward");  // From the frame as drawn: its last step.
    EXPECT_EQ(Texts("#here-step"), std::vector<std::string>{"step 0 of 2: the start"});
    EXPECT_EQ(Texts("#there-step"), std::vector<std::string>{"step 2 of 2"});
    EXPECT_EQ(browser_->Evaluate("document.querySelectorAll('#here-chain tr[aria-current]').length"), 0);
    EXPECT_EQ(browser_->Evaluate("Array.from(document.querySelectorAll('#there-chain tr')).findIndex("
                                 "function (row) { return row.hasAttribute('aria-current'); })"),
              1);
}

TEST_P(PageLayoutTest, ClassPageReadsAtEveryWidth) {
    Open(Files().class_page, "", "document.readyState === 'complete'");
    ExpectNoSidewaysScroll();
    EXPECT_TRUE(OnFirstScreen("#grades thead"));
    EXPECT_TRUE(OnFirstScreen("#grades tbody tr:last-child"));

    // The status tells a pass from the rest by its colour, and nothing else is coloured so.
    const Json colours = browser_->Evaluate(
        "Array.from(document.querySelectorAll('#grades tbody tr')).map(function (row) {"
        "  const cell = function (text) { return Array.from(row.cells).find(function (c) {"
        "    return c.textContent.trim() === text; }); };"
        "  const status = row.cells[Array.from(document.querySelectorAll('#grades th')).findIndex("
        "    function (th) { return th.textContent.trim() === 'Status'; })];"
        "  const built = cell('yes') || cell('no') || row.cells[2];"
        "  return [status.textContent.trim(), getComputedStyle(status).color, getComputedStyle(built).color];"
        "})");
    const std::string green = "rgb(23, 107, 27)";
    const std::string red = "rgb(170, 17, 17)";
    ASSERT_EQ(colours.size(), 3U) << colours;
    for (const Json& row : colours) {
        const bool passed = row.at(0) == "agrees";
        EXPECT_EQ(row.at(1), passed ? green : red) << row;
        EXPECT_NE(row.at(2), red) << "the Built column coloured as a status: " << row;
        if (passed) {
            EXPECT_NE(row.at(2), green) << row;
        }
    }
    // A status wraps between its words, never inside one.
    const Json broken = browser_->Evaluate(
        "(function () { const broken = [];"
        "  document.querySelectorAll('#grades td.status').forEach(function (cell) {"
        "    const text = cell.firstChild; let at = 0;"
        "    text.textContent.split(' ').forEach(function (word) {"
        "      const range = document.createRange(); range.setStart(text, at);"
        "      range.setEnd(text, at + word.length); at += word.length + 1;"
        "      if (range.getClientRects().length > 1) broken.push(word); }); });"
        "  return broken; })()");
    EXPECT_EQ(broken, Json::array()) << "words broken across lines";
}

// A class of a hundred reads as a list: each row a few lines high, its thumbnail beside its finding.
TEST_P(PageLayoutTest, ClassPageOfAHundredKeepsItsRowsCompact) {
    Open(HundredLearnersPage(own_folder_), "", "document.readyState === 'complete'");
    ExpectNoSidewaysScroll();
    const std::vector<double> rows = Box("#grades tbody");
    const double row_height = (rows[3] - rows[1]) / 100;
    RecordProperty("row_height", std::to_string(row_height));
    EXPECT_LE(row_height, 64.0) << "the page is "
                                << browser_->Evaluate("document.documentElement.scrollHeight")
                                << " pixels high";
}

INSTANTIATE_TEST_SUITE_P(Widths, PageLayoutTest, testing::ValuesIn(kWidths), CaseName());

// Saved figures may hold any rectangle: drawn on the comparison page without an SVG error.
TEST(ComparePageScreenTest, ExtremeRectanglesDrawWithoutError) {
    if (!Chromium()) GTEST_SKIP() << "no chromium: install the Debian package chromium";
    const TemporaryFolder folder;
    Json figures = Json::parse(Learner({"15", "--frames", "1:2", "--explain", "--json"}).out);
    figures.at("frames").at(0).at("solids").at(0)["screen"] = {2147483647, -2147483647, -2147483647,
                                                               2147483647};
    figures.at("frames").at(1).at("solids").at(0)["screen"] = {400, 300, 400, 300};
    const std::string saved = folder.File("extreme.json");
    std::ofstream(saved) << figures.dump();
    const std::string page = folder.File("page.html");
    const SnapResult run = Learner({"15", "--frames", "1:2", "--against", saved, "--html", page});
    ASSERT_EQ(run.ending.status, 3) << run.error << run.out;
    PageBrowser browser(TOVREL_CHROMIUM, folder.Path());
    for (const char* link : {"#frame=1&solid=1", "#frame=2&solid=1"}) {
        browser.Open("about:blank", "true");
        browser.Open("file://" + page + link, kReady);
        browser.Screenshot();
    }
    EXPECT_EQ(browser.Console(), std::vector<std::string>{}) << "the page's console";
}

// The grader's comparison of figures and pictures, as it grades a learner.
struct Written {
    std::string figures;
    std::string pictures;
};
Written WriteRun(const TemporaryFolder& folder, const std::string& scene, const std::string& frames) {
    Written written{folder.File(scene + ".json"), folder.File(scene + "-pictures")};
    std::filesystem::create_directory(written.pictures);
    const SnapResult run =
        Learner({scene, "--frames", frames, "--explain", "--json", "--pictures", written.pictures});
    EXPECT_EQ(run.ending.status, 0) << run.error;
    std::ofstream(written.figures, std::ios::binary) << run.out;
    return written;
}
Json PageData(const std::string& page) {
    return Json::parse(Between(page, "<script type=\"application/json\" id=\"comparison\">", "</script>"),
                       nullptr, false);
}

TEST(GradedComparisonPageTest, HoldsTheLargestDifferencesPicturesAndSaysPixelsWereCompared) {
    const TemporaryFolder folder;
    const Written orbit = WriteRun(folder, "15", "1:60");
    const Written spin = WriteRun(folder, "16", "1:60");
    std::vector<int> frames;
    for (int frame = 1; frame <= 60; ++frame) frames.push_back(frame);
    ComparedScenes scenes;
    scenes.test_number = 16;
    scenes.options.against_scene = 15;
    scenes.reference_name = "scene 15";
    const std::filesystem::path spun(spin.pictures);
    const std::filesystem::path orbited(orbit.pictures);
    const PictureFolders differing{spun.parent_path().string(), spun.filename().string(), orbit.pictures};
    const FigureComparison differs =
        CompareFigures(spin.figures, orbit.figures, frames, scenes, &differing, std::nullopt, "diff.png");
    for (const char* held : {"class=\"pictures\" data-frame=\"2\"", "class=\"pictures\" data-frame=\"60\""})
        EXPECT_NE(differs.page.find(held), std::string::npos) << held;
    EXPECT_EQ(Occurrences(differs.page, "class=\"pictures\""), 2U);

    const PictureFolders same{orbited.parent_path().string(), orbited.filename().string(), orbit.pictures};
    scenes.test_number = 15;
    const FigureComparison agrees =
        CompareFigures(orbit.figures, orbit.figures, frames, scenes, &same, std::nullopt, "diff.png");
    ASSERT_EQ(agrees.agree, 60);
    EXPECT_EQ(PageData(agrees.page).at("pictures_compared"), true) << "the page says no pixels were compared";
}

}  // namespace
