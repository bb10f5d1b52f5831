// The chains of tovrel-snap --explain: for scene 6 frame 1, scene 7 frame 45 and scene 9 frame 150 each
// solid's chain holds the documented calls with their arguments, in order, and each entry's source is
// a line of src/scenes/display.cpp that holds that call; the test's own scenes in open slots
// (chain_scenes.cpp) fail "modelview calls in modelview mode" for a translate or a gluLookAt issued with
// the projection current, and "chain explains the matrix" for matrices changed through a function
// pointer or a display list; a HUD under its own glOrtho gets its rectangle from that projection, and
// the picture has it there. Catches a push or pop not followed, a lost, extra or reordered call, a
// matrix argument given column by column, a line of the wrapper or of the line after the call, checks
// that never fail or fail everything, and a rectangle taken from the frame's last projection. The
// README's report of scene 6 frame 1 is the real one; a build without line information says so once.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "case_name.h"
#include "documented_scenes.h"
#include "program.h"
#include "snap_helpers.h"

namespace {

struct ExplainRun {
    int status = -1;
    std::string out;
    std::string error;
};

ExplainRun Explain(const std::string& tool, int scene, int frame,
                   std::vector<std::string> more = {"--json"}) {
    std::vector<std::string> arguments{tool, std::to_string(scene), "--frame", std::to_string(frame),
                                       "--explain"};
    arguments.insert(arguments.end(), more.begin(), more.end());
    Program program(arguments);
    const auto ending = program.WaitForEnd();
    EXPECT_TRUE(ending && ending->exited) << "tovrel-snap did not end by itself; " << program.Stall();
    return {ending ? ending->status : -1, program.Stdout(), program.Stderr()};
}

// The text of line `number` (from 1) of a file of the repository; empty when there is none.
std::string RepositoryLine(const std::string& path, int number) {
    std::ifstream file(std::string(TOVREL_SOURCE_DIR) + "/" + path);
    std::string line;
    for (int i = 0; i < number && std::getline(file, line); ++i) {
    }
    return file ? line : "";
}

// Whether "path:line" names a line of that file that holds "call(".
testing::AssertionResult SourceHolds(const std::string& source, const std::string& path,
                                     const std::string& call) {
    if (source.rfind(path + ":", 0) != 0)
        return testing::AssertionFailure() << source << " is not in " << path;
    const int number = std::atoi(source.c_str() + path.size() + 1);
    const std::string line = RepositoryLine(path, number);
    if (line.find(call + "(") == std::string::npos) {
        return testing::AssertionFailure() << source << " holds \"" << line << "\", not " << call;
    }
    return testing::AssertionSuccess();
}

// The "path:line" that follows `after` in a check's detail.
std::string SourceAfter(const std::string& detail, const std::string& after) {
    const std::size_t at = detail.find(after);
    if (at == std::string::npos) return "";
    const std::size_t start = at + after.size();
    const std::size_t end = detail.find_first_not_of("0123456789", detail.find(':', start) + 1);
    return detail.substr(start, end - start);
}

const nlohmann::json& CheckNamed(const nlohmann::json& report, const std::string& name) {
    for (const nlohmann::json& check : report.at("checks")) {
        if (check.at("name") == name) return check;
    }
    static const nlohmann::json missing = {{"name", "missing"}, {"ok", nullptr}, {"detail", ""}};
    ADD_FAILURE() << "no check \"" << name << "\"";
    return missing;
}

struct ChainCase {
    const char* name;
    int scene;
    int frame;
};
TOVREL_PRINT_CASE_AS_NAME(ChainCase)

const ChainCase kChainCases[] = {
    {"Scene6Frame1", 6, 1},
    {"Scene7Frame45", 7, 45},
    {"Scene9Frame150", 9, 150},
};

class ExplainChainsTest : public testing::TestWithParam<ChainCase> {};

TEST_P(ExplainChainsTest, ChainsAreTheDocumentedCallsAtTheirLines) {
    const ChainCase& row = GetParam();
    const ExplainRun run = Explain(TOVREL_SNAP, row.scene, row.frame);
    EXPECT_EQ(run.status, 0) << run.error;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    const std::vector<ExpectedSolid> expected = DocumentedSolids(row.scene, row.frame);
    const nlohmann::json& solids = report.at("solids");
    ASSERT_EQ(solids.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("solid " + std::to_string(i + 1));
        const nlohmann::json& chain = solids.at(i).at("chain");
        ASSERT_EQ(chain.size(), expected[i].chain.size()) << chain.dump();
        for (std::size_t j = 0; j < chain.size(); ++j) {
            SCOPED_TRACE("entry " + std::to_string(j + 1) + ": " + chain.at(j).dump());
            const ExpectedCall& call = expected[i].chain[j];
            EXPECT_EQ(chain.at(j).at("call"), call.call);
            const nlohmann::json& arguments = chain.at(j).at("args");
            ASSERT_EQ(arguments.size(), call.arguments.size());
            for (std::size_t k = 0; k < arguments.size(); ++k)
                EXPECT_NEAR(arguments.at(k).get<double>(), call.arguments[k], 1e-4) << "argument " << k + 1;
            ASSERT_TRUE(chain.at(j).at("source").is_string());
            EXPECT_TRUE(SourceHolds(chain.at(j).at("source"), "src/scenes/display.cpp", call.call));
        }
    }
}

// The matrix a documented call multiplies by, made with GLM from its arguments.
glm::dmat4 CallProduct(const ExpectedCall& call) {
    const std::vector<double>& a = call.arguments;
    if (call.call == "glTranslatef") return glm::translate(glm::dmat4(1.0), {a[0], a[1], a[2]});
    if (call.call == "glRotatef") return glm::rotate(glm::dmat4(1.0), glm::radians(a[0]), {a[1], a[2], a[3]});
    if (call.call == "glScalef") return glm::scale(glm::dmat4(1.0), {a[0], a[1], a[2]});
    ADD_FAILURE() << "no product for " << call.call;
    return glm::dmat4(1.0);
}

// A coordinate with two decimals, a -0 as 0.
std::string Hundredths(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return std::string(text) == "-0.00" ? "0.00" : text;
}

// Each entry's "after" is the product of the documented calls up to it (the chains start from the
// camera, so the model matrix starts at the identity), and the last one is the solid's "model" to the
// digit; the text report gives each call's origin, the product's last column.
TEST_P(ExplainChainsTest, AfterEachCallIsTheProductOfTheCallsSoFar) {
    const ChainCase& row = GetParam();
    const ExplainRun run = Explain(TOVREL_SNAP, row.scene, row.frame);
    EXPECT_EQ(run.status, 0) << run.error;
    const std::string text = Explain(TOVREL_SNAP, row.scene, row.frame, {}).out;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    const std::vector<ExpectedSolid> expected = DocumentedSolids(row.scene, row.frame);
    const nlohmann::json& solids = report.at("solids");
    ASSERT_EQ(solids.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("solid " + std::to_string(i + 1));
        const nlohmann::json& chain = solids.at(i).at("chain");
        ASSERT_EQ(chain.size(), expected[i].chain.size()) << chain.dump();
        ASSERT_FALSE(chain.empty());
        glm::dmat4 product(1.0);
        for (std::size_t j = 0; j < chain.size(); ++j) {
            SCOPED_TRACE("entry " + std::to_string(j + 1) + ": " + chain.at(j).dump());
            product = product * CallProduct(expected[i].chain[j]);
            const nlohmann::json& after = chain.at(j).at("after");
            ASSERT_TRUE(after.is_array() && after.size() == 16U) << after;
            for (int k = 0; k < 16; ++k)
                EXPECT_NEAR(after.at(static_cast<std::size_t>(k)).get<double>(), product[k % 4][k / 4], 1e-4)
                    << "row " << k / 4 + 1 << ", column " << k % 4 + 1;
            const std::string shown = "   origin (" + Hundredths(product[3][0]) + ", " +
                                      Hundredths(product[3][1]) + ", " + Hundredths(product[3][2]) + ")\n";
            EXPECT_NE(text.find(shown), std::string::npos) << shown << text;
        }
        EXPECT_EQ(chain.back().at("after"), solids.at(i).at("model"));
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, ExplainChainsTest, testing::ValuesIn(kChainCases), CaseName());

struct ChainFaultCase {
    const char* name;
    int slot;  // In chain_scenes.cpp.
    int frame;
    const char* failed_check;
    const char* passed_check;
    const char* detail_holds;
    const char* call_at_source;  // The call whose line the detail names, or nullptr.
};
TOVREL_PRINT_CASE_AS_NAME(ChainFaultCase)

constexpr char kChainCheck[] = "chain explains the matrix";
constexpr char kModeCheck[] = "modelview calls in modelview mode";
constexpr char kStacksCheck[] = "stacks balanced";

const ChainFaultCase kChainFaultCases[] = {
    {"TranslateInProjectionMode", 10, 1, kModeCheck, kChainCheck,
     "glTranslatef(0.5, 0, 0) at tests/scenes/chain_scenes.cpp:", "glTranslatef"},
    {"LookAtWithProjectionCurrent", 13, 1, kModeCheck, kChainCheck,
     "with GL_PROJECTION current: it is not the camera", "gluLookAt"},
    {"MultiplyThroughAPointer", 11, 1, kChainCheck, kModeCheck,
     "solid 1: its chain's product differs from its model "
     "matrix by 4 in row",
     nullptr},
    {"LoadThroughADisplayList", 14, 2, kChainCheck, kModeCheck, "solid 1: ", nullptr},
    {"LoadThroughADisplayListAsItIsCompiled", 14, 1, kChainCheck, kModeCheck, "solid 1: ", nullptr},
    {"PushBeyondTheStack", 17, 1, kStacksCheck, kChainCheck, "overflow", nullptr},
};

class ExplainChainFaultTest : public testing::TestWithParam<ChainFaultCase> {};

TEST_P(ExplainChainFaultTest, CheckFailsNamingTheCause) {
    const ChainFaultCase& row = GetParam();
    const ExplainRun run = Explain(TOVREL_CHAIN_SCENES, row.slot, row.frame);
    EXPECT_EQ(run.status, 3) << run.error;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    const nlohmann::json& failed = CheckNamed(report, row.failed_check);
    EXPECT_EQ(failed.at("ok"), false);
    const std::string detail = failed.at("detail");
    EXPECT_NE(detail.find(row.detail_holds), std::string::npos) << detail;
    if (row.call_at_source != nullptr) {
        EXPECT_TRUE(
            SourceHolds(SourceAfter(detail, ") at "), "tests/scenes/chain_scenes.cpp", row.call_at_source))
            << detail;
    }
    EXPECT_EQ(CheckNamed(report, row.passed_check).at("ok"), true) << CheckNamed(report, row.passed_check);
}

INSTANTIATE_TEST_SUITE_P(Faults, ExplainChainFaultTest, testing::ValuesIn(kChainFaultCases), CaseName());

TEST(ExplainProjectionTest, LookAtWithProjectionCurrentIsNoCamera) {
    const ExplainRun run = Explain(TOVREL_CHAIN_SCENES, 13, 1);
    const nlohmann::json report = nlohmann::json::parse(run.out);
    EXPECT_TRUE(report.at("camera").is_null()) << report.at("camera");
}

TEST(ExplainProjectionTest, HudGetsItsRectangleFromItsOwnProjection) {
    const TemporaryFolder folder;
    const std::string picture = folder.File("hud.png");
    const ExplainRun run = Explain(TOVREL_CHAIN_SCENES, 12, 1, {"--json", "-o", picture});
    EXPECT_EQ(run.status, 0) << run.out << run.error;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    ASSERT_EQ(report.at("solids").size(), 2U);
    const nlohmann::json& hud = report.at("solids").at(1);
    // Edge 40 about (100, 500) of a 600-high window, counted from its bottom left: x 80 to 120, and
    // 600 - 520 = 80 to 600 - 480 = 120 from the top.
    ASSERT_TRUE(hud.at("screen").is_array()) << "the HUD reported off screen";
    const int expected[] = {80, 80, 120, 120};
    for (std::size_t edge = 0; edge < 4; ++edge)
        EXPECT_NEAR(hud.at("screen").at(edge).get<int>(), expected[edge], 1);
    ASSERT_EQ(hud.at("chain").size(), 2U) << hud.at("chain");
    EXPECT_EQ(hud.at("chain").at(0).at("call"), "glLoadIdentity");
    EXPECT_EQ(hud.at("chain").at(1).at("call"), "glTranslatef");
    const std::optional<Frame> frame = ReadPng(picture);
    ASSERT_TRUE(frame) << "no picture";
    EXPECT_TRUE(PixelIsLitRed(*frame, 100, 500)) << "the HUD's centre";
    EXPECT_TRUE(PixelIs(*frame, 100, 524, kWhite)) << "above the HUD";
}

TEST(ExplainChainsTest, MatrixArgumentIsGivenRowByRow) {
    const ExplainRun run = Explain(TOVREL_CHAIN_SCENES, 15, 1);
    EXPECT_EQ(run.status, 0) << run.out << run.error;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    ASSERT_EQ(report.at("solids").size(), 1U);
    const nlohmann::json& chain = report.at("solids").at(0).at("chain");
    ASSERT_EQ(chain.size(), 1U) << chain;
    EXPECT_EQ(chain.at(0).at("call"), "glMultMatrixf");
    EXPECT_EQ(chain.at(0).at("args"),
              nlohmann::json::parse("[1, 0, 0, 4, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1]"));
    ASSERT_TRUE(chain.at(0).at("source").is_string());
    // The call in MultMatrix, or, where the optimiser made it MultMatrix's tail call, the scene's line.
    const std::string source = chain.at(0).at("source");
    EXPECT_TRUE(SourceHolds(source, "src/shell/matrix.cpp", "glMultMatrixf") ||
                SourceHolds(source, "tests/scenes/chain_scenes.cpp", "MultMatrix"))
        << source;
}

// Slot 16 of chain_scenes.cpp: each call under its own name with its arguments as the scene passed
// them (a matrix row by row), and the chain's product its model matrix.
TEST(ExplainChainsTest, EveryFormOfTheMatrixCallsIsFiledAsPassed) {
    const ExplainRun run = Explain(TOVREL_CHAIN_SCENES, 16, 1);
    EXPECT_EQ(run.status, 0) << run.out << run.error;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    const char* const expected[] = {
        R"([["glTranslated", [1, 2, 3]], ["glRotated", [30, 0, 1, 0]], ["glScaled", [1, 2, 0.5]],
            ["glMultMatrixd", [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 2, 0, 0, 0, 1]],
            ["glMultTransposeMatrixd", [1, 0, 0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]],
            ["glMultTransposeMatrixf", [1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1, 0, 0, 0, 0, 1]]])",
        R"([["glLoadTransposeMatrixf", [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -30, 0, 0, 0, 1]],
            ["glOrtho", [-2, 2, -1, 3, 1, -1]]])",
        R"([["glLoadTransposeMatrixd", [1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, -30, 0, 0, 0, 1]]])",
    };
    const nlohmann::json& solids = report.at("solids");
    ASSERT_EQ(solids.size(), std::size(expected));
    for (std::size_t i = 0; i < solids.size(); ++i) {
        nlohmann::json calls = nlohmann::json::array();
        for (const nlohmann::json& entry : solids.at(i).at("chain"))
            calls.push_back({entry.at("call"), entry.at("args")});
        EXPECT_EQ(calls, nlohmann::json::parse(expected[i])) << "solid " << i + 1;
    }
    EXPECT_EQ(CheckNamed(report, kChainCheck).at("ok"), true) << CheckNamed(report, kChainCheck);
    EXPECT_EQ(CheckNamed(report, kModeCheck).at("ok"), true) << CheckNamed(report, kModeCheck);
}

// The text report heads each chain with what it starts from, or says that it is empty.
TEST(ExplainChainsTest, TextReportHeadsEachChainWithItsStart) {
    struct {
        int slot;
        std::vector<std::string> lines;
    } const cases[] = {
        {12,
         {"Solid 1: cube, edge 2;", "  chain: nothing after the camera\n\nSolid 2:",
          "  chain, from its load on:\n    glLoadIdentity()   "}},
        {13, {"  chain, from its load on:\n    glLoadIdentity()   "}},
        {16,
         {"  chain, from the camera on:\n    glTranslated(1, 2, 3)   ",
          "  chain, from its load on:\n    glLoadTransposeMatrixd(1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, -30, 0, "
          "0, 0, 1)   tests/scenes/chain_scenes.cpp:"}},
    };
    for (const auto& row : cases) {
        const ExplainRun run = Explain(TOVREL_CHAIN_SCENES, row.slot, 1, {});
        for (const std::string& line : row.lines)
            EXPECT_NE(run.out.find(line), std::string::npos) << "slot " << row.slot << ": " << line << "\n"
                                                             << run.out;
    }
}

TEST(ExplainChainsTest, StrippedBuildSaysOnceThatItHasNoLines) {
    const TemporaryFolder folder;
    const std::string stripped = folder.File("tovrel-snap");
    const SnapResult strip =
        RunProgram("/usr/bin/strip", {{"--strip-debug", "-o", stripped, TOVREL_SNAP}, "", {}});
    ASSERT_EQ(strip.ending.status, 0) << strip.error;
    const ExplainRun text = Explain(stripped, 6, 1, {});
    EXPECT_EQ(text.status, 0) << text.error;
    const std::string note = "No line information in this build.";
    const std::size_t at = text.out.find(note);
    EXPECT_NE(at, std::string::npos) << text.out;
    EXPECT_EQ(text.out.find(note, at + 1), std::string::npos) << "said more than once";
    EXPECT_EQ(text.out.find("display.cpp"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("    glRotatef(30, 0, 0, 1)   origin ("), std::string::npos) << "the calls alone";
    const nlohmann::json report = nlohmann::json::parse(Explain(stripped, 6, 1).out);
    for (const nlohmann::json& solid : report.at("solids")) {
        for (const nlohmann::json& call : solid.at("chain")) EXPECT_TRUE(call.at("source").is_null()) << call;
    }
}

TEST(ExplainChainsTest, ReadmeShowsTheRealReportOfSceneSix) {
    std::ifstream readme(std::string(TOVREL_SOURCE_DIR) + "/README.md");
    const std::string text((std::istreambuf_iterator<char>(readme)), std::istreambuf_iterator<char>());
    const std::string opening = "```text\n";
    const std::size_t start = text.find(opening + "Scene 6, frame 1:");
    ASSERT_NE(start, std::string::npos) << "README.md shows no report of scene 6";
    const std::size_t end = text.find("```\n", start + opening.size());
    const ExplainRun run = Explain(TOVREL_SNAP, 6, 1, {});
    EXPECT_EQ(run.status, 0) << run.error;
    EXPECT_EQ(text.substr(start + opening.size(), end - start - opening.size()), run.out);
}

}  // namespace
