// tovrel-snap --html: the page holds the tool's own report and exact pictures, reads as plain HTML
// without its script, is valid HTML5 and stays small; opened in Debian's chromium, headless and
// offline, its script runs without a message, a #frame=N&solid=M link shows that frame with the
// solid's rectangle lit where the report puts it, the 3-D view draws the world axes and the solids
// where the frame's camera sees them, and no request leaves the page. Catches a page whose
// policy blocks its own scripts, a picture that is not the frame's, rows or rectangles off the
// report, a deep link that picks the wrong frame or solid, a 3-D view with a wrong matrix order, and
// anything the page would fetch.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base64.h"
#include "browser.h"
#include "case_name.h"
#include "documented_scenes.h"
#include "page_text.h"
#include "snap_helpers.h"
#include "tidy.h"
#include "view.h"

namespace {

using Json = nlohmann::json;

// A PNG given as a data: URL, decoded with libpng through a file.
Frame PictureOf(const std::string& data_url, const TemporaryFolder& folder) {
    const std::string prefix = "data:image/png;base64,";
    EXPECT_EQ(data_url.substr(0, prefix.size()), prefix);
    const std::string path = folder.File("decoded " + std::to_string(folder.Entries().size()) + ".png");
    std::ofstream(path, std::ios::binary) << Base64Decoded(data_url.substr(prefix.size()));
    return ReadPng(path).value_or(Frame{});
}

Frame Snapped(const std::vector<std::string>& arguments, const TemporaryFolder& folder,
              Json* report = nullptr) {
    const std::string path = folder.File("frame " + std::to_string(folder.Entries().size()) + ".png");
    std::vector<std::string> with_output = arguments;
    with_output.insert(with_output.end(), {"-o", path});
    const SnapResult result = RunSnap({with_output, "", {}});
    EXPECT_EQ(result.ending.status, 0) << result.error;
    if (report != nullptr) *report = Json::parse(result.out, nullptr, false);
    return ReadPng(path).value_or(Frame{});
}

std::string Page(const std::vector<std::string>& arguments, const TemporaryFolder& folder) {
    std::string path = folder.File("report " + std::to_string(folder.Entries().size()) + ".html");
    std::vector<std::string> with_output = arguments;
    with_output.insert(with_output.end(), {"--html", path});
    const SnapResult result = RunSnap({with_output, "", {}});
    EXPECT_EQ(result.ending.status, 0) << result.error;
    EXPECT_EQ(result.out, path + "\n");
    return path;
}

bool SamePixels(const Frame& a, const Frame& b) {
    return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

Json EmbeddedJson(const std::string& page, const std::string& id) {
    return Json::parse(Between(page, "<script type=\"application/json\" id=\"" + id + "\">", "</script>"),
                       nullptr, false);
}

std::string ScreenText(const Json& screen) {
    return "(" + std::to_string(screen.at(0).get<int>()) + ", " + std::to_string(screen.at(1).get<int>()) +
           ") to (" + std::to_string(screen.at(2).get<int>()) + ", " +
           std::to_string(screen.at(3).get<int>()) + ")";
}

TEST(SnapPageTest, OneFramePageIsTheReportInPlainHtml) {
    const TemporaryFolder folder;
    const std::string path = Page({"6"}, folder);
    Json report;
    const Frame frame = Snapped({"6", "--explain", "--json"}, folder, &report);
    ASSERT_FALSE(report.is_discarded());
    const std::string page = ReadText(path);

    const Json reports = EmbeddedJson(page, "reports");
    ASSERT_TRUE(reports.is_array());
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports.at(0), report) << "the embedded report is the tool's own JSON of the frame";
    EXPECT_TRUE(SamePixels(PictureOf(Between(page, "<img id=\"picture\" src=\"", "\""), folder), frame))
        << "the page's picture is not frame 1's";

    // Without script: the rows, rectangles and checks are in the markup itself.
    const std::string markup = page.substr(0, page.find("<script"));
    const Json& solids = report.at("solids");
    ASSERT_EQ(solids.size(), 2U);
    for (std::size_t i = 0; i < solids.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        const std::string row = Between(markup, "<tr data-solid=\"" + number + "\">", "</tr>");
        EXPECT_NE(row.find("<td>" + solids[i].at("kind").get<std::string>() + "</td>"), std::string::npos)
            << row;
        EXPECT_NE(row.find("<td>" + ScreenText(solids[i].at("screen")) + "</td>"), std::string::npos) << row;
        const std::string rectangle =
            Between(markup, "<g class=\"solid\" data-solid=\"" + number + "\"><rect ", ">");
        const Json& screen = solids[i].at("screen");
        EXPECT_NE(rectangle.find("x=\"" + std::to_string(screen.at(0).get<int>()) + ".5\""),
                  std::string::npos)
            << rectangle;
        EXPECT_NE(rectangle.find("y=\"" + std::to_string(screen.at(1).get<int>()) + ".5\""),
                  std::string::npos)
            << rectangle;
    }
    for (const Json& check : report.at("checks")) {
        EXPECT_NE(markup.find("<strong>" + HtmlEscaped(check.at("name").get<std::string>()) +
                              "</strong>: " + HtmlEscaped(check.at("detail").get<std::string>())),
                  std::string::npos)
            << check.at("name");
    }

    // Nothing but data: pictures and the page's own style and scripts, named by their digests.
    const std::string policy = Between(page, "<meta http-equiv=\"Content-Security-Policy\" content=\"", "\"");
    EXPECT_EQ(policy.rfind("default-src &#39;none&#39;;", 0), 0U) << policy;
    EXPECT_EQ(policy.find("http"), std::string::npos) << policy;
    EXPECT_EQ(policy.find("unsafe"), std::string::npos) << policy;
    EXPECT_EQ(policy.find('*'), std::string::npos) << policy;

    ExpectValidHtml(TOVREL_TIDY, path);
}

TEST(SnapPageTest, RangePageHoldsEveryFrameExactly) {
    const TemporaryFolder folder;
    const std::string page = ReadText(Page({"9", "--frames", "140:160:10"}, folder));
    const Json reports = EmbeddedJson(page, "reports");
    const Json pictures = EmbeddedJson(page, "pictures");
    ASSERT_EQ(reports.size(), 3U);
    ASSERT_EQ(pictures.size(), 3U);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(reports[i].at("frame"), 140 + 10 * static_cast<int>(i));
    Json report;
    const Frame frame = Snapped({"9", "--frame", "150", "--explain", "--json"}, folder, &report);
    EXPECT_EQ(reports[1], report);
    EXPECT_TRUE(SamePixels(PictureOf(pictures[1].get<std::string>(), folder), frame))
        << "the page's frame 150 is not the frame tovrel-snap writes";
}

TEST(SnapPageTest, WalkPageStaysUnderSixMegabytes) {
    const TemporaryFolder folder;
    const std::string path = Page({"9", "--frames", "1:360:2"}, folder);
    EXPECT_LT(std::filesystem::file_size(path), 6U * 1000 * 1000);
    EXPECT_EQ(EmbeddedJson(ReadText(path), "reports").size(), 180U);
}

TEST(SnapPageTest, OpenSlotWritesNoPage) {
    const TemporaryFolder folder;
    const SnapResult result = RunProgram(
        EmptySlotsSnapProgram(), {{"10", "--frames", "1:3", "--html", folder.File("slot.html")}, "", {}});
    EXPECT_EQ(result.ending.status, 1);
    EXPECT_EQ(result.error, "tovrel-snap: scene 10 draws nothing\n");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{}) << "files left behind";
}

bool IsChosenOrange(const Rgb& c) {  // The chosen rectangle's stroke, #ff8000.
    return std::fabs(c.r - 1.0f) <= kProbeTolerance && std::fabs(c.g - 128.0f / 255.0f) <= kProbeTolerance &&
           c.b <= kProbeTolerance;
}

TEST(SnapPageBrowserTest, DeepLinkShowsTheChosenSolidWhereTheReportPutsIt) {
    if (std::string(TOVREL_CHROMIUM).empty())
        GTEST_SKIP() << "no chromium: install the Debian package chromium";
    const TemporaryFolder folder;
    const std::string path = Page({"9", "--frames", "140:160:2"}, folder);
    Json report;
    Snapped({"9", "--frame", "150", "--explain", "--json"}, folder, &report);
    const BrowserRun run = OpenInBrowser(TOVREL_CHROMIUM, "file://" + path + "#frame=150&solid=2", folder);
    ASSERT_EQ(run.result.ending.status, 0) << run.result.error;

    EXPECT_EQ(ConsoleLines(run.result.error), std::vector<std::string>{}) << "the page's console";
    const std::string body = Between(run.result.out, "<body", ">");
    EXPECT_NE(body.find("data-state=\"ready\""), std::string::npos) << "the script did not finish: " << body;
    EXPECT_NE(run.result.out.find("<output id=\"frame-number\">150</output>"), std::string::npos);
    EXPECT_NE(run.result.out.find("<tr data-solid=\"2\" class=\"chosen\">"), std::string::npos);
    const std::string rows = Between(run.result.out, "<tbody>", "</tbody>");
    int chosen_rows = 0;
    for (std::size_t at = rows.find("chosen"); at != std::string::npos; at = rows.find("chosen", at + 1))
        ++chosen_rows;
    EXPECT_EQ(chosen_rows, 1) << "one row chosen, solid 2's";
    // The chosen solid's chain, call by call with its source line, as the report gives it.
    const std::string chain = Between(run.result.out, "<div id=\"chain\">", "</div>");
    ASSERT_TRUE(report.at("solids").at(1).contains("chain"));
    for (const Json& entry : report.at("solids").at(1).at("chain")) {
        EXPECT_NE(chain.find("<td>" + entry.at("call").get<std::string>() + "("), std::string::npos) << chain;
        if (entry.at("source").is_string()) {
            EXPECT_NE(chain.find(entry.at("source").get<std::string>()), std::string::npos) << chain;
        }
    }
    // The chosen solid's model matrix row by row, the checks in their lists, and each solid's
    // rectangle and number in the overlay, all where the report puts them.
    const auto matrix_table = [](const std::string& id, const Json& values) {
        std::string table = "<div id=\"" + id + "\"><table class=\"matrix\">";
        for (std::size_t row = 0; row < 4; ++row) {
            table += "<tr>";
            for (std::size_t column = 0; column < 4; ++column) {
                char number[32];
                std::snprintf(number, sizeof number, "%.4f", values.at(row * 4 + column).get<double>());
                table += "<td>" + std::string(std::string(number) == "-0.0000" ? "0.0000" : number) + "</td>";
            }
            table += "</tr>";
        }
        return table + "</table></div>";
    };
    for (const std::string& table : {matrix_table("model", report.at("solids").at(1).at("model")),
                                     matrix_table("camera", report.at("camera"))})
        EXPECT_NE(run.result.out.find(table), std::string::npos) << table;
    EXPECT_NE(rows.find("<td>1</td><td>cube</td><td>edge 4</td>"), std::string::npos) << rows;
    EXPECT_NE(rows.find("<td>2</td><td>sphere</td><td>radius 2</td>"), std::string::npos) << rows;
    EXPECT_NE(run.result.out.find("<details id=\"text-report\" hidden=\"\">"), std::string::npos)
        << "the first frame's text report shown on frame 150";
    EXPECT_NE(run.result.out.find("<ul id=\"failed\"><li class=\"none\">none</li></ul>"), std::string::npos);
    const std::string passed = Between(run.result.out, "<ul id=\"passed\">", "</ul>");
    for (const Json& check : report.at("checks")) {
        if (check.at("name") == "animated or still") continue;
        EXPECT_NE(passed.find("<li><strong>" + check.at("name").get<std::string>() +
                              "</strong>: " + check.at("detail").get<std::string>() + "</li>"),
                  std::string::npos)
            << check << " not among the passed: " << passed;
    }
    const std::string overlay = Between(run.result.out, "<svg id=\"overlay\"", "</svg>");
    for (std::size_t i = 0; i < report.at("solids").size(); ++i) {
        const Json& screen = report.at("solids").at(i).at("screen");
        if (!screen.is_array()) continue;
        const int left = screen.at(0), top = screen.at(1), right = screen.at(2), bottom = screen.at(3);
        const std::string number = std::to_string(i + 1);
        std::string group = "data-solid=\"" + number + "\">";
        group += "<rect x=\"" + std::to_string(left) + ".5\" y=\"" + std::to_string(top) + ".5\" ";
        group +=
            "width=\"" + std::to_string(right - left - 1) + "\" height=\"" + std::to_string(bottom - top - 1);
        group += "\"></rect></g>";
        EXPECT_NE(overlay.find(group), std::string::npos) << group << " not in " << overlay;
        // Its number: over every rectangle, where the page placed it among the others (page_layout_test
        // checks where).
        const std::string label = "\" data-solid=\"" + number + "\" x=\"";  // A text's, chosen or not.
        const std::size_t found = overlay.find(label);
        ASSERT_NE(found, std::string::npos) << label << " not in " << overlay;
        EXPECT_GT(found, overlay.rfind("</rect>")) << "a number under a rectangle";
        EXPECT_EQ(Between(overlay.substr(found), ">", "</text>"), number);
    }

    const Json net_log = Json::parse(run.net_log, nullptr, false);
    ASSERT_FALSE(net_log.is_discarded()) << "no network log";
    EXPECT_EQ(PageRequests(net_log), std::vector<std::string>{}) << "requests the page made";

    // The chosen rectangle lit on the picture, at the middle of each edge of the report's rectangle.
    ASSERT_GT(run.screenshot.width, 0) << "no screenshot";
    const std::vector<int> picture = Numbers(Between(body, "data-picture=\"", "\""));
    const std::vector<int> view = Numbers(Between(body, "data-view=\"", "\""));
    ASSERT_EQ(picture.size(), 4U);
    ASSERT_EQ(view.size(), 4U);
    const auto edge_middles = [&](const Json& screen) {
        const int left = screen.at(0).get<int>(), top = screen.at(1).get<int>();
        const int right = screen.at(2).get<int>() - 1, bottom = screen.at(3).get<int>() - 1;
        const int x = (left + right) / 2, y = (top + bottom) / 2;
        return std::vector<std::pair<int, int>>{{left, y}, {right, y}, {x, top}, {x, bottom}};
    };
    for (const auto& [x, y] : edge_middles(report.at("solids").at(1).at("screen"))) {
        EXPECT_TRUE(NearPixel(run.screenshot, picture[0] + x, picture[1] + y, IsChosenOrange))
            << "solid 2's rectangle is not lit at (" << x << ", " << y << ") of the picture";
    }
    for (const auto& [x, y] : edge_middles(report.at("solids").at(5).at("screen"))) {
        EXPECT_FALSE(NearPixel(run.screenshot, picture[0] + x, picture[1] + y, IsChosenOrange))
            << "solid 6's rectangle is lit at (" << x << ", " << y << ") of the picture";
    }

    // The 3-D view starts from the frame's camera and projection: the world axes and the solids are
    // where the test's own camera puts them in the view's pixels, a 4:3 area wider than 400 pixels
    // beside the picture in a window 1400 wide.
    ASSERT_GT(view[2], 400) << "the 3-D view is not shown, or small: " << body;
    ASSERT_EQ(view[3], (view[2] * 3 + 2) / 4);
    const auto in_view = [&](const glm::dvec3& world) {
        const glm::dvec3 at =
            glm::project(world, StandardView(), ExpectedProjection(), glm::dvec4(0, 0, view[2], view[3]));
        return std::pair<int, int>{view[0] + static_cast<int>(std::floor(at.x)),
                                   view[1] + view[3] - 1 - static_cast<int>(std::floor(at.y))};
    };
    const auto colour_near = [&](const glm::dvec3& world, const auto& test) {
        const auto [x, y] = in_view(world);
        return NearPixel(run.screenshot, x, y, test);
    };
    const auto pure = [](Rgb expected) {
        return [expected](const Rgb& c) {
            return std::fabs(c.r - expected.r) <= kProbeTolerance &&
                   std::fabs(c.g - expected.g) <= kProbeTolerance &&
                   std::fabs(c.b - expected.b) <= kProbeTolerance;
        };
    };
    EXPECT_TRUE(colour_near({15, 0, 0}, pure(kRed))) << "world x axis";
    EXPECT_TRUE(colour_near({0, 15, 0}, pure(kGreen))) << "world y axis";
    EXPECT_TRUE(colour_near({0, 0, 15}, pure(kBlue))) << "world z axis";
    EXPECT_TRUE(colour_near({12, 12, 0}, pure(kWhite))) << "the view's background";
    const std::vector<ExpectedSolid> solids = DocumentedSolids(9, 150);
    const auto centre = [&](std::size_t i) {
        return glm::dvec3(solids.at(i).model * glm::dvec4(0, 0, 0, 1));
    };
    // Shaded by a light from the viewer: the chosen solid orange (green half of red), the others red.
    EXPECT_TRUE(colour_near(centre(1), [](const Rgb& c) {
        return c.r > 0.4f && std::fabs(c.g - c.r / 2) < 0.05f && c.b < 0.02f;
    })) << "the chosen head, orange";
    EXPECT_TRUE(colour_near(centre(0), [](const Rgb& c) { return c.r > 0.3f && c.g < 0.15f && c.b < 0.15f; }))
        << "the torso, red";
}

// The manual page's lines of the example that writes the walk's page and opens it at a deep link, groff's
// escaped dashes read as dashes: the tovrel-snap command and the browser's.
struct PageExample {
    std::vector<std::string> snap_arguments;
    std::string browser_argument;  // As the shell is given it, quotes and all.
};

PageExample ManualPagesExample() {
    std::istringstream page(ReadText(std::string(TOVREL_SOURCE_DIR) + "/man/tovrel-snap.1.in"));
    PageExample example;
    std::string line;
    while (std::getline(page, line)) {
        for (std::size_t at = line.find("\\-"); at != std::string::npos; at = line.find("\\-", at))
            line.erase(at, 1);
        if (line.rfind("tovrel-snap ", 0) == 0 && line.find("--html") != std::string::npos) {
            std::istringstream words(line.substr(std::string("tovrel-snap ").size()));
            example.snap_arguments.clear();
            for (std::string word; words >> word;) example.snap_arguments.push_back(word);
        } else if (line.rfind("chromium ", 0) == 0) {
            example.browser_argument = line.substr(std::string("chromium ").size());
        }
    }
    return example;
}

// Followed as written, in a folder of its own, the manual page's commands open the page in chromium at the
// frame and with the solid that its address names: a page's address with a bare name would be read as
// a host name, and the page would never load.
TEST(SnapPageBrowserTest, ManualPagesDeepLinkOpensThatFrameAndSolid) {
    if (std::string(TOVREL_CHROMIUM).empty())
        GTEST_SKIP() << "no chromium: install the Debian package chromium";
    const PageExample example = ManualPagesExample();
    ASSERT_FALSE(example.snap_arguments.empty()) << "no tovrel-snap --html example in the manual page";
    ASSERT_FALSE(example.browser_argument.empty()) << "no chromium example in the manual page";
    const TemporaryFolder folder;
    const SnapResult written = RunSnap({example.snap_arguments, folder.Path(), {}});
    ASSERT_EQ(written.ending.status, 0) << written.error;
    // The argument as the shell hands it to chromium, there.
    const SnapResult expanded =
        RunProgram("/bin/sh", {{"-c", "printf '%s' " + example.browser_argument}, folder.Path(), {}});
    ASSERT_EQ(expanded.ending.status, 0) << expanded.error;
    const std::string frame = Between(expanded.out + "&", "#frame=", "&");
    const std::string solid = Between(expanded.out + "&", "&solid=", "&");
    ASSERT_FALSE(frame.empty() || solid.empty()) << expanded.out;

    const BrowserRun run = OpenInBrowser(TOVREL_CHROMIUM, expanded.out, folder);
    ASSERT_EQ(run.result.ending.status, 0) << run.result.error;
    EXPECT_NE(run.result.out.find("<output id=\"frame-number\">" + frame + "</output>"), std::string::npos)
        << "frame " << frame << " not shown for " << expanded.out;
    EXPECT_NE(run.result.out.find("<tr data-solid=\"" + solid + "\" class=\"chosen\">"), std::string::npos)
        << "solid " << solid << " not chosen for " << expanded.out;
}

// Pages of scenes whose values are beyond what a report's numbers hold: a model matrix of NaN, one
// overflowing to infinity, a cube of edge 10^30. Each page is written (not an abort), shows the values
// as such in its markup and, opened at frame 2 with the solid chosen, in what its script renders;
// the huge edge in full, not as an overflowed integer. Catches numbers read from the report as
// numbers whatever they are, and an edge written through a 64-bit integer.
struct ValuePageCase {
    const char* name;
    const char* slot;      // Of the copy with scenes/value_scenes.cpp.
    const char* row;       // The solid's table row, from its size on.
    const char* model_td;  // A cell of its model matrix, or nullptr when all are finite.
};
TOVREL_PRINT_CASE_AS_NAME(ValuePageCase)

const ValuePageCase kValuePageCases[] = {
    {"ScaledByNaN", "10", "<td>edge 2</td><td>1</td><td>(nan, nan, nan)</td><td>off screen</td>",
     "<tr><td>nan</td>"},
    {"ScaledToInfinity", "11", "<td>edge 2</td><td>1</td><td>(nan, nan, nan)</td><td>off screen</td>",
     "<tr><td>inf</td>"},
    {"CubeOfEdgeTenToTheThirty", "12",
     "<td>edge 1000000000000000019884624838656</td><td>1</td><td>(0.00, 0.00, 0.00)</td>", nullptr},
};

class ValuePageTest : public testing::TestWithParam<ValuePageCase> {};

TEST_P(ValuePageTest, WritesThePageWithTheValuesShownAsSuch) {
    const ValuePageCase& row = GetParam();
    const TemporaryFolder folder;
    const std::string path = folder.File("values.html");
    const SnapResult result =
        RunProgram(TOVREL_VALUE_SCENES, {{row.slot, "--frames", "1:2", "--html", path, "--quiet"}, "", {}});
    ASSERT_TRUE(result.ending.exited);
    ASSERT_EQ(result.ending.status, 0) << result.error;
    const std::string page = ReadText(path);
    EXPECT_NE(Between(page, "<tbody>", "</tbody>").find(row.row), std::string::npos) << "in the markup";
    if (std::string(TOVREL_CHROMIUM).empty())
        GTEST_SKIP() << "no chromium: install the Debian package chromium";
    const BrowserRun run = OpenInBrowser(TOVREL_CHROMIUM, "file://" + path + "#frame=2&solid=1", folder);
    ASSERT_EQ(run.result.ending.status, 0) << run.result.error;
    EXPECT_EQ(ConsoleLines(run.result.error), std::vector<std::string>{}) << "the page's console";
    EXPECT_NE(Between(run.result.out, "<body", ">").find("data-state=\"ready\""), std::string::npos)
        << "the script did not finish";
    EXPECT_NE(run.result.out.find("<output id=\"frame-number\">2</output>"), std::string::npos);
    EXPECT_NE(Between(run.result.out, "<tbody>", "</tbody>").find(row.row), std::string::npos)
        << "as the script renders frame 2: " << Between(run.result.out, "<tbody>", "</tbody>");
    if (row.model_td != nullptr) {
        EXPECT_NE(Between(run.result.out, "<div id=\"model\">", "</div>").find(row.model_td),
                  std::string::npos)
            << Between(run.result.out, "<div id=\"model\">", "</div>");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ValuePageTest, testing::ValuesIn(kValuePageCases), CaseName());

// The page's script reads values that are not finite numbers however the report spells them: the
// tool's page of the NaN scene with frame 2's values rewritten as "NaN", "Infinity" and "-Infinity"
// (the embedded reports are data, outside the page's script hashes). Catches a script that calls
// number methods on strings, or shows a string as if it were a number.
TEST(ValuePageTest, ScriptShowsValuesSpelledAsStrings) {
    if (std::string(TOVREL_CHROMIUM).empty())
        GTEST_SKIP() << "no chromium: install the Debian package chromium";
    const TemporaryFolder folder;
    const std::string path = folder.File("strings.html");
    const SnapResult result =
        RunProgram(TOVREL_VALUE_SCENES, {{"10", "--frames", "1:2", "--html", path, "--quiet"}, "", {}});
    ASSERT_EQ(result.ending.status, 0) << result.error;
    std::string page = ReadText(path);
    const std::string open = "<script type=\"application/json\" id=\"reports\">";
    const std::size_t start = page.find(open) + open.size();
    const std::size_t end = page.find("</script>", start);
    nlohmann::ordered_json reports = nlohmann::ordered_json::parse(page.substr(start, end - start));
    nlohmann::ordered_json& solid = reports.at(1).at("solids").at(0);
    solid["model"][0] = "NaN";
    solid["model"][4] = "Infinity";
    solid["model"][8] = "-Infinity";
    solid["centre"] = {"NaN", "Infinity", "-Infinity"};
    solid["chain"].push_back({{"call", "glScalef"}, {"args", {"NaN", "Infinity", 1}}, {"source", nullptr}});
    page.replace(start, end - start, reports.dump());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << page;

    const BrowserRun run = OpenInBrowser(TOVREL_CHROMIUM, "file://" + path + "#frame=2&solid=1", folder);
    ASSERT_EQ(run.result.ending.status, 0) << run.result.error;
    EXPECT_EQ(ConsoleLines(run.result.error), std::vector<std::string>{}) << "the page's console";
    EXPECT_NE(Between(run.result.out, "<body", ">").find("data-state=\"ready\""), std::string::npos)
        << "the script did not finish";
    EXPECT_NE(Between(run.result.out, "<tbody>", "</tbody>")
                  .find("<td>edge 2</td><td>1</td><td>(nan, inf, -inf)</td>"),
              std::string::npos)
        << Between(run.result.out, "<tbody>", "</tbody>");
    const std::string model = Between(run.result.out, "<div id=\"model\">", "</div>");
    for (const char* row : {"<tr><td>nan</td>", "<tr><td>inf</td>", "<tr><td>-inf</td>"})
        EXPECT_NE(model.find(row), std::string::npos) << row << " not in " << model;
    EXPECT_NE(Between(run.result.out, "<div id=\"chain\">", "</div>").find("<td>glScalef(nan, inf, 1)</td>"),
              std::string::npos)
        << Between(run.result.out, "<div id=\"chain\">", "</div>");
}

// Scene 9's head (solid 2) at frame 45, step by step: a deep link to each step marks that call of the
// chain (aria-current="step") and says which step it is, and the 3-D view has the chosen solid, in its
// orange, at the origin of the product of the documented calls so far (GLM), where a step has moved it
// clear of the other solids; once it has left the world's origin, a faded copy stays there.
TEST(SnapPageBrowserTest, DeepLinkToEachStepMarksItsCallAndPlacesTheSolid) {
    if (std::string(TOVREL_CHROMIUM).empty())
        GTEST_SKIP() << "no chromium: install the Debian package chromium";
    const TemporaryFolder folder;
    const std::string path = Page({"9", "--frames", "44:46"}, folder);
    const std::vector<ExpectedSolid> solids = DocumentedSolids(9, 45);
    const std::vector<ExpectedCall>& calls = solids.at(1).chain;
    ASSERT_EQ(calls.size(), 4U);
    const auto orange = [](const Rgb& c) {
        return c.r > 0.4f && std::fabs(c.g - c.r / 2) < 0.05f && c.b < 0.02f;
    };
    const auto faded = [](const Rgb& c) { return c.r > 0.4f && c.g > 0.7f * c.r && c.b > 0.5f * c.r; };
    glm::dmat4 model(1.0);
    for (std::size_t step = 0; step <= calls.size(); ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        if (step > 0) {
            const ExpectedCall& call = calls[step - 1];
            const std::vector<double>& a = call.arguments;
            if (call.call == "glTranslatef") model = glm::translate(model, {a[0], a[1], a[2]});
            if (call.call == "glRotatef") model = glm::rotate(model, glm::radians(a[0]), {a[1], a[2], a[3]});
            if (call.call == "glScalef") model = glm::scale(model, {a[0], a[1], a[2]});
        }
        const BrowserRun run = OpenInBrowser(
            TOVREL_CHROMIUM, "file://" + path + "#frame=45&solid=2&step=" + std::to_string(step), folder);
        ASSERT_EQ(run.result.ending.status, 0) << run.result.error;
        EXPECT_EQ(ConsoleLines(run.result.error), std::vector<std::string>{}) << "the page's console";
        const std::string& dom = run.result.out;
        const std::string said =
            step == 0 ? "step 0 of 4: the start" : "step " + std::to_string(step) + " of 4";
        EXPECT_NE(dom.find("<output id=\"step-number\">" + said + "</output>"), std::string::npos)
            << Between(dom, "<div id=\"steps\"", "</div>");
        const std::string chain = Between(dom, "<div id=\"chain\">", "</div>");
        const std::size_t marked = chain.find("aria-current=\"step\"");
        if (step == 0) {
            EXPECT_EQ(marked, std::string::npos) << chain;
        } else {
            ASSERT_NE(marked, std::string::npos) << chain;
            EXPECT_EQ(chain.find("aria-current", marked + 1), std::string::npos)
                << "one call marked: " << chain;
            EXPECT_EQ(
                chain.compare(marked,
                              std::string("aria-current=\"step\"><td>").size() + calls[step - 1].call.size(),
                              "aria-current=\"step\"><td>" + calls[step - 1].call),
                0)
                << chain;
            std::size_t rows_before = 0;
            for (std::size_t at = chain.find("<tr"); at < marked; at = chain.find("<tr", at + 1))
                ++rows_before;
            EXPECT_EQ(rows_before, step) << "the marked row is call " << step << "'s: " << chain;
        }
        const std::vector<int> view = Numbers(Between(Between(dom, "<body", ">"), "data-view=\"", "\""));
        ASSERT_EQ(view.size(), 4U);
        const auto near = [&](const glm::dvec3& world, const auto& test) {
            const glm::dvec3 at =
                glm::project(world, StandardView(), ExpectedProjection(), glm::dvec4(0, 0, view[2], view[3]));
            return NearPixel(run.screenshot, view[0] + static_cast<int>(std::floor(at.x)),
                             view[1] + view[3] - 1 - static_cast<int>(std::floor(at.y)), test);
        };
        const glm::dvec3 origin(model * glm::dvec4(0, 0, 0, 1));
        if (step == 0) {
            EXPECT_TRUE(near(origin, orange)) << "the head at the world's origin";
        }
        if (step > 0) {
            EXPECT_TRUE(near(glm::dvec3(0.0), faded)) << "a faded copy at the world's origin";
        }
        if (step >= 3) {  // Lifted clear of the torso.
            EXPECT_TRUE(near(origin, orange))
                << "the head at (" << origin.x << ", " << origin.y << ", " << origin.z << ")";
        }
    }
}

}  // namespace
