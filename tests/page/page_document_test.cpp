// The report page's document on a made-up frame, without a browser: text from the report reaches the
// markup escaped and the embedded JSON intact, however it is spelled, and template sections repeat,
// nest and invert as page.html uses them. Catches a detail or a source path that could close the
// data block or inject markup, and a section that leaks outside its list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.h"

#include "snap/page/document.h"
#include "snap/page/template.h"

namespace {

using Json = nlohmann::ordered_json;

TEST(PageTemplateTest, EscapesRepeatsAndInverts) {
    const Json context = {
        {"title", "a < b & \"c\""},
        {"raw", "<i>as is</i>"},
        {"rows", {{{"n", 1}, {"cells", {{{"v", "x"}}, {{"v", "y"}}}}}, {{"n", 2}, {"cells", Json::array()}}}},
        {"none", Json::array()}};
    EXPECT_EQ(
        RenderTemplate(
            "{{title}}|{{{raw}}}|{{#rows}}[{{n}}:{{#cells}}{{v}}{{/cells}}{{^cells}}-{{/cells}}:{{title}}]"
            "{{/rows}}|{{^none}}empty{{/none}}{{#none}}never{{/none}}",
            context),
        "a &lt; b &amp; &quot;c&quot;|<i>as is</i>|[1:xy:a &lt; b &amp; &quot;c&quot;][2:-:a &lt; b &amp; "
        "&quot;c&quot;]|empty");
}

TEST(ReportPageTest, ReportTextCannotBreakOutOfItsPlace) {
    const std::string hostile = "</script><script>alert(1)</script><!--";
    Json report = Json::parse(R"({"scene": 10, "frame": 3, "camera": null, "solids": [
        {"kind": "cube", "size": 2, "depth": 1, "model": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1],
         "centre": [0,0,0], "bounds": [[-1,-1,-1],[1,1,1]], "screen": [10, 20, 30, 40]}],
        "primitives": [], "checks": []})");
    report["checks"].push_back({{"name", "no GL error"}, {"ok", false}, {"detail", hostile}});
    report["solids"][0]["chain"] =
        Json::array({{{"call", "glTranslatef"}, {"args", {0, 3, 0}}, {"source", hostile}}});
    const std::string page = ReportPage({PageFrame{report, "text " + hostile, {0x89, 'P', 'N', 'G'}}});

    EXPECT_EQ(page.find(hostile), std::string::npos) << "the text appears unescaped";
    EXPECT_NE(page.find("<li><strong>no GL error</strong>: &lt;/script&gt;&lt;script&gt;"), std::string::npos)
        << "the failed check is not listed as failed, escaped";
    const std::string open = "<script type=\"application/json\" id=\"reports\">";
    const std::size_t start = page.find(open) + open.size();
    const Json embedded = Json::parse(page.substr(start, page.find("</script>", start) - start));
    EXPECT_EQ(embedded, Json::array({report})) << "the embedded report changed on the way";
    EXPECT_NE(
        page.find("<tr data-solid=\"1\"><td>1</td><td>cube</td><td>edge 2</td><td>1</td><td>(0.00, 0.00, "
                  "0.00)</td><td>(10, 20) to (30, 40)</td></tr>"),
        std::string::npos);
}

// The first frame as plain HTML: each check in its own list, a rectangle whose one-pixel stroke covers
// the report's outermost pixels with the solid's number inside its top left corner, none for a solid
// off screen, a centre of -0 written as 0, and the range in the title.
TEST(ReportPageTest, FirstFrameIsPlainHtmlWhereTheReportPutsIt) {
    Json first = Json::parse(R"({"scene": 10, "frame": 3, "camera": null, "solids": [
        {"kind": "sphere", "size": 1.5, "depth": 2, "model": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1],
         "centre": [-0.0, 1.234, -0.001], "bounds": [[-1,-1,-1],[1,1,1]], "screen": [100, 50, 140, 81]},
        {"kind": "cube", "size": 2, "depth": 1, "model": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1],
         "centre": [0, 0, 0], "bounds": [[-1,-1,-1],[1,1,1]], "screen": null}],
        "primitives": [], "checks": [
        {"name": "no GL error", "ok": false, "detail": "raised"},
        {"name": "swapped once", "ok": true, "detail": "one"},
        {"name": "animated or still", "ok": true, "detail": "still", "fact": true}]})");
    Json last = first;
    last["frame"] = 5;
    const std::string page = ReportPage({PageFrame{first, "", {}}, PageFrame{last, "", {}}});
    for (const char* expected : {
             "<title>Scene 10, frames 3 to 5, every 2nd</title>",
             "<ul id=\"failed\"><li><strong>no GL error</strong>: raised</li></ul>",
             "<ul id=\"passed\"><li><strong>swapped once</strong>: one</li></ul>",
             "<ul id=\"facts\"><li><strong>animated or still</strong>: still</li></ul>",
             "<g class=\"solid\" data-solid=\"1\"><rect x=\"100.5\" y=\"50.5\" width=\"39\" "
             "height=\"30\"></rect>"
             "<text x=\"102\" y=\"61\">1</text></g>",
             "<td>1</td><td>sphere</td><td>radius 1.5</td><td>2</td><td>(0.00, 1.23, 0.00)</td>"
             "<td>(100, 50) to (140, 81)</td>",
             "<td>2</td><td>cube</td><td>edge 2</td><td>1</td><td>(0.00, 0.00, 0.00)</td><td>off screen</td>",
         }) {
        EXPECT_NE(page.find(expected), std::string::npos) << expected;
    }
    EXPECT_EQ(page.find("data-solid=\"2\"><rect"), std::string::npos)
        << "a rectangle for the solid off screen";
}

// Values that are not finite numbers, as the report may give them (null, or "NaN", "Infinity",
// "-Infinity"), and a size beyond any 64-bit integer: written as such, never read as a number.
// Catches an abort on null or a string, and a size that went through an integer.
TEST(ReportPageTest, ValuesThatAreNotFiniteNumbersAreShownAsSuch) {
    Json report = Json::parse(R"({"scene": 10, "frame": 1, "camera": null, "solids": [
        {"kind": "cube", "size": 1e30, "depth": 1, "model": [null,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1],
         "centre": [null, "NaN", "Infinity"], "bounds": [[-1,-1,-1],[1,1,1]], "screen": null},
        {"kind": "sphere", "size": "-Infinity", "depth": 1, "model": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1],
         "centre": ["-Infinity", 0, 0], "bounds": [[-1,-1,-1],[1,1,1]], "screen": null},
        {"kind": "cube", "size": null, "depth": 1, "model": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1],
         "centre": [0, 0, 0], "bounds": [[-1,-1,-1],[1,1,1]], "screen": null}],
        "primitives": [], "checks": []})");
    const std::string page = ReportPage({PageFrame{report, "", {}}});
    for (const char* expected : {
             "<td>1</td><td>cube</td><td>edge 1000000000000000019884624838656</td><td>1</td>"
             "<td>(not finite, nan, inf)</td>",
             "<td>2</td><td>sphere</td><td>radius -inf</td><td>1</td><td>(-inf, 0.00, 0.00)</td>",
             "<td>3</td><td>cube</td><td>edge not finite</td>",
         }) {
        EXPECT_NE(page.find(expected), std::string::npos) << expected;
    }
}

// The title names the frame or the range, and the range's step when it has one, as an ordinal.
// Catches a step left out, read from the wrong frames, or spelled "2th", "11st", "12nd" or "13rd".
struct TitleCase {
    std::string name;
    std::vector<int> frames;
    std::string title;
};
TOVREL_PRINT_CASE_AS_NAME(TitleCase)

const TitleCase kTitleCases[] = {
    {"OneFrame", {150}, "Scene 9, frame 150"},
    {"EveryFrame", {1, 2, 3}, "Scene 9, frames 1 to 3"},
    {"Every2nd", {1, 3, 5, 7}, "Scene 9, frames 1 to 7, every 2nd"},
    {"Every3rd", {10, 13}, "Scene 9, frames 10 to 13, every 3rd"},
    {"Every4th", {1, 5, 9}, "Scene 9, frames 1 to 9, every 4th"},
    {"Every11th", {1, 12}, "Scene 9, frames 1 to 12, every 11th"},
    {"Every12th", {1, 13}, "Scene 9, frames 1 to 13, every 12th"},
    {"Every13th", {1, 14}, "Scene 9, frames 1 to 14, every 13th"},
    {"Every21st", {1, 22, 43}, "Scene 9, frames 1 to 43, every 21st"},
    {"Every102nd", {1, 103}, "Scene 9, frames 1 to 103, every 102nd"},
    {"Every111th", {1, 112}, "Scene 9, frames 1 to 112, every 111th"},
};

class PageTitleTest : public testing::TestWithParam<TitleCase> {};

TEST_P(PageTitleTest, TitleNamesTheRangeAndItsStep) {
    std::vector<PageFrame> frames;
    for (const int frame : GetParam().frames) {
        frames.push_back(
            {Json{{"scene", 9}, {"frame", frame}, {"solids", Json::array()}, {"checks", Json::array()}},
             "",
             {}});
    }
    const std::string page = ReportPage(frames);
    EXPECT_NE(page.find("<title>" + GetParam().title + "</title>"), std::string::npos)
        << page.substr(page.find("<title>"), 80);
    EXPECT_NE(page.find("<h1>" + GetParam().title + "</h1>"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, PageTitleTest, testing::ValuesIn(kTitleCases), CaseName());

// A page of N frames holds min(1000, 100000 / N) solids of each (at least one): the first ones, with the
// count of the rest in the frame's report and, for the first frame, in its plain HTML. Catches a limit
// that does not shrink with the frames, solids other than the first kept, and a count lost.
struct SolidBoundCase {
    std::string name;
    std::size_t frames;
    std::size_t solids;  // Drawn in each frame.
    std::size_t held;
};
TOVREL_PRINT_CASE_AS_NAME(SolidBoundCase)

const SolidBoundCase kSolidBoundCases[] = {
    {"FewerThanTheLimit", 3, 999, 999},
    {"AtTheLimit", 2, 1000, 1000},
    {"OneFrameOfMany", 1, 1500, 1000},
    {"HundredFramesHoldAThousandEach", 100, 1001, 1000},
    {"TwoHundredFramesShareTheWholeBudget", 200, 600, 500},
};

class PageSolidBoundTest : public testing::TestWithParam<SolidBoundCase> {};

TEST_P(PageSolidBoundTest, PageHoldsTheFirstSolidsOfEachFrameAndCountsTheRest) {
    const SolidBoundCase& row = GetParam();
    std::vector<PageFrame> frames;
    for (std::size_t frame = 1; frame <= row.frames; ++frame) {
        Json solids = Json::array();
        for (std::size_t i = 0; i < row.solids; ++i) {
            solids.push_back({{"kind", "cube"},
                              {"size", i + 1},
                              {"depth", 1},
                              {"centre", {0, 0, 0}},
                              {"screen", nullptr}});
        }
        frames.push_back(
            {Json{{"scene", 9}, {"frame", frame}, {"solids", solids}, {"checks", Json::array()}}, "", {}});
    }
    const std::string page = ReportPage(frames);
    const std::string start = "<script type=\"application/json\" id=\"reports\">";
    const std::size_t from = page.find(start) + start.size();
    const Json reports = Json::parse(page.substr(from, page.find("</script>", from) - from));
    ASSERT_EQ(reports.size(), row.frames);
    for (const Json& report : reports) {
        ASSERT_EQ(report.at("solids").size(), row.held) << "frame " << report.at("frame");
        EXPECT_EQ(report.at("solids").back().at("size"), row.held) << "not the first solids";
        EXPECT_EQ(report.value("solids_left_out", std::size_t{0}), row.solids - row.held);
    }
    const std::string note = "<p id=\"solids-left-out\">This frame drew " + std::to_string(row.solids) +
                             " solids; the page holds the first " + std::to_string(row.held) + " (";
    EXPECT_EQ(page.find(note) != std::string::npos, row.held < row.solids) << note;
    EXPECT_EQ(page.find("<p id=\"solids-left-out\" hidden></p>") != std::string::npos,
              row.held == row.solids);
}

INSTANTIATE_TEST_SUITE_P(Cases, PageSolidBoundTest, testing::ValuesIn(kSolidBoundCases), CaseName());

TEST(PageSolidBoundTest, ShareShrinksWithTheFramesToOne) {
    EXPECT_EQ(PageSolidsPerFrame(1), 1000U);
    EXPECT_EQ(PageSolidsPerFrame(100), 1000U);
    EXPECT_EQ(PageSolidsPerFrame(101), 990U);
    EXPECT_EQ(PageSolidsPerFrame(3600), 27U);
    EXPECT_EQ(PageSolidsPerFrame(200000), 1U);
}

// The glBegin/glEnd blocks of a frame are held as its solids are: the first ones, the rest counted.
TEST(PageSolidBoundTest, PageHoldsTheFirstBlocksOfEachFrameAndCountsTheRest) {
    std::vector<PageFrame> frames;
    for (int frame = 1; frame <= 2; ++frame) {
        Json primitives = Json::array();
        for (int i = 0; i < 1500; ++i) primitives.push_back({{"mode", "GL_POINTS"}, {"vertices", i + 1}});
        frames.push_back({Json{{"scene", 9},
                               {"frame", frame},
                               {"solids", Json::array()},
                               {"primitives", primitives},
                               {"checks", Json::array()}},
                          "",
                          {}});
    }
    const std::string page = ReportPage(frames);
    const std::string start = "<script type=\"application/json\" id=\"reports\">";
    const std::size_t from = page.find(start) + start.size();
    const Json reports = Json::parse(page.substr(from, page.find("</script>", from) - from));
    ASSERT_EQ(reports.size(), 2U);
    for (const Json& report : reports) {
        ASSERT_EQ(report.at("primitives").size(), 1000U);
        EXPECT_EQ(report.at("primitives").back().at("vertices"), 1000);
        EXPECT_EQ(report.value("primitives_left_out", 0), 500);
        EXPECT_FALSE(report.contains("solids_left_out"));
    }
}

}  // namespace
