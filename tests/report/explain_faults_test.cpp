// tovrel-snap --explain replays each frame as GL draws it, run for real on the scenes of
// fault_scenes.cpp: a rotation about no axis leaves the matrix as it is, a frustum of unequal sides
// on the modelview is the one GL multiplies on, a projection stack left deeper than the frame found it
// fails "stacks balanced" though no wrapper saw the push, a block of a mode past the named ones is
// given by its number, a call that a display list runs as it is compiled is in the chain, a chain
// starts from the modelview the frame found, light 7 is among the lights, and a perspective on the
// modelview is in the chain with its arguments in order, and a block left open or holding a second
// glBegin fails "no GL error" saying so.
// Catches the guard of a rotation about no axis dropped (a chain of NaN), a frustum's bottom and top
// or left and right swapped in the chain, a stack check that compares the modelview's depths only,
// the table of mode names read one past its end, a list compiled and run taken for one only
// compiled, a chain that starts from the identity, a light left out, and a perspective's arguments
// out of order, a block left open or nested not told, and a vertex form not counted.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "snap_helpers.h"

namespace {

using Json = nlohmann::json;

struct ExplainRun {
    int status = -1;
    Json report;
};

ExplainRun Explain(int scene, int frame = 1) {
    const ToolRun run = RunTool(TOVREL_FAULT_SCENES, {std::to_string(scene), "--frame", std::to_string(frame),
                                                      "--explain", "--json"});
    const Json report = Json::parse(run.out, nullptr, false);
    EXPECT_FALSE(report.is_discarded()) << "not a JSON report: " << run.out << run.error;
    return {run.status, report.is_discarded() ? Json::object() : report};
}

const Json& CheckNamed(const Json& report, const std::string& name) {
    static const Json none = Json::object();
    if (report.contains("checks")) {
        for (const Json& check : report["checks"]) {
            if (check.value("name", "") == name) return check;
        }
    }
    ADD_FAILURE() << "no check " << name;
    return none;
}

// 16 numbers row by row, each as the report rounds it (5 decimals).
testing::AssertionResult RowsNear(const Json& actual, const std::vector<double>& expected) {
    if (!actual.is_array() || actual.size() != expected.size())
        return testing::AssertionFailure() << actual.dump() << " is not 16 numbers";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (!actual[i].is_number() || !(std::fabs(actual[i].get<double>() - expected[i]) <= 1e-5)) {
            return testing::AssertionFailure()
                   << "element " << i << " of " << actual.dump() << ", not " << expected[i];
        }
    }
    return testing::AssertionSuccess();
}

const Json& OnlySolid(const Json& report) {
    static const Json none = Json::object();
    const Json& solids = report.contains("solids") ? report["solids"] : none;
    if (solids.size() != 1) {
        ADD_FAILURE() << "not one solid: " << report.dump();
        return none;
    }
    return solids[0];
}

TEST(ExplainFaultsTest, RotationAboutNoAxisLeavesTheMatrixAsItIs) {
    const ExplainRun run = Explain(10);
    EXPECT_EQ(run.status, 0);
    const std::vector<double> shifted{1, 0, 0, 3, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    const Json& cube = OnlySolid(run.report);
    EXPECT_TRUE(RowsNear(cube.value("model", Json()), shifted));
    const Json chain = cube.value("chain", Json::array());
    ASSERT_EQ(chain.size(), 2U) << chain.dump();
    EXPECT_EQ(chain[1].value("call", ""), "glRotatef");
    EXPECT_TRUE(RowsNear(chain[1].value("after", Json()), shifted));
    EXPECT_TRUE(CheckNamed(run.report, "chain explains the matrix").value("ok", false));
}

TEST(ExplainFaultsTest, FrustumInTheChainIsTheOneGlMultipliesOn) {
    const ExplainRun run = Explain(11);
    EXPECT_EQ(run.status, 0);
    // glFrustum(l, r, b, t, n, f) = (-1, 2, -0.5, 1.5, 1, 10), as GL's reference page gives it.
    const double l = -1.0, r = 2.0, b = -0.5, t = 1.5, n = 1.0, f = 10.0;
    const std::vector<double> frustum{2 * n / (r - l),
                                      0,
                                      (r + l) / (r - l),
                                      0,
                                      0,
                                      2 * n / (t - b),
                                      (t + b) / (t - b),
                                      0,
                                      0,
                                      0,
                                      -(f + n) / (f - n),
                                      -2 * f * n / (f - n),
                                      0,
                                      0,
                                      -1,
                                      0};
    const Json& cube = OnlySolid(run.report);
    EXPECT_TRUE(RowsNear(cube.value("model", Json()), frustum));
    const Json chain = cube.value("chain", Json::array());
    ASSERT_EQ(chain.size(), 1U) << chain.dump();
    EXPECT_EQ(chain[0].value("args", Json()), Json({l, r, b, t, n, f}));
    EXPECT_TRUE(RowsNear(chain[0].value("after", Json()), frustum));
    EXPECT_TRUE(CheckNamed(run.report, "chain explains the matrix").value("ok", false));
}

TEST(ExplainFaultsTest, ProjectionLeftDeeperFailsStacksBalanced) {
    const ExplainRun run = Explain(12);
    EXPECT_EQ(run.status, 3) << "a failed check";
    const Json& check = CheckNamed(run.report, "stacks balanced");
    EXPECT_FALSE(check.value("ok", true));
    EXPECT_EQ(check.value("detail", ""),
              "modelview depth 1 at start and end, projection depth 1 at start, 2 at end");
}

TEST(ExplainFaultsTest, ModePastTheNamedOnesIsGivenByItsNumber) {
    const ExplainRun run = Explain(13);
    Json blocks = run.report.value("primitives", Json());
    const std::size_t states = run.report.value("states", Json::array()).size();
    for (Json& block : blocks) {
        EXPECT_LT(block.value("state", states), states) << "each block points at its drawing state";
        block.erase("state");
    }
    EXPECT_EQ(blocks, Json::parse(R"([{"mode":"GL_LINES","vertices":6},{"mode":"0x000A","vertices":4}])"));
}

TEST(ExplainFaultsTest, ListRunAsItIsCompiledIsInTheChain) {
    const ExplainRun run = Explain(14);
    EXPECT_EQ(run.status, 0);
    const Json& cube = OnlySolid(run.report);
    EXPECT_TRUE(RowsNear(cube.value("model", Json()), {1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1, 0, 0, 0, 0, 1}));
    const Json chain = cube.value("chain", Json::array());
    ASSERT_EQ(chain.size(), 1U) << chain.dump();
    EXPECT_EQ(chain[0].value("call", ""), "glTranslatef");
    EXPECT_TRUE(CheckNamed(run.report, "chain explains the matrix").value("ok", false));
}

TEST(ExplainFaultsTest, ChainStartsFromTheModelviewTheFrameFound) {
    const ExplainRun run = Explain(15, 3);
    EXPECT_EQ(run.status, 0);
    const Json chain = OnlySolid(run.report).value("chain", Json::array());
    ASSERT_EQ(chain.size(), 1U) << chain.dump();
    EXPECT_EQ(chain[0].value("call", ""), "glTranslatef");
    EXPECT_TRUE(CheckNamed(run.report, "chain explains the matrix").value("ok", false))
        << CheckNamed(run.report, "chain explains the matrix").dump();
}

TEST(ExplainFaultsTest, LightSevenIsAmongTheLights) {
    const ExplainRun run = Explain(16);
    const Json lights = run.report.value("lights", Json::array());
    ASSERT_EQ(lights.size(), 1U) << lights.dump();
    EXPECT_EQ(lights[0].value("light", -1), 7);
}

TEST(ExplainFaultsTest, PerspectiveOnTheModelviewIsInTheChain) {
    const ExplainRun run = Explain(17);
    EXPECT_EQ(run.status, 0);
    const Json chain = OnlySolid(run.report).value("chain", Json::array());
    ASSERT_EQ(chain.size(), 1U) << chain.dump();
    EXPECT_EQ(chain[0].value("call", ""), "gluPerspective");
    EXPECT_EQ(chain[0].value("args", Json()), Json({40.0, 1.5, 1.0, 100.0}));
    EXPECT_TRUE(CheckNamed(run.report, "chain explains the matrix").value("ok", false));
}

struct BlockCase {
    const char* name;
    int scene;
    const char* detail;  // Of "no GL error".
};

const BlockCase kBlockCases[] = {
    {"LeftOpen", 18, "the frame ended inside glBegin(GL_LINES) with no glEnd"},
    {"Nested", 19, "GL_INVALID_OPERATION in glBegin(GL_LINES) ... glEnd, which holds a second glBegin"},
};

class ExplainBlockFaultsTest : public testing::TestWithParam<BlockCase> {};

TEST_P(ExplainBlockFaultsTest, FailsNoGlErrorSayingWhy) {
    const ExplainRun run = Explain(GetParam().scene);
    EXPECT_EQ(run.status, 3);
    const Json& check = CheckNamed(run.report, "no GL error");
    EXPECT_FALSE(check.value("ok", true));
    EXPECT_EQ(check.value("detail", ""), GetParam().detail);
}

INSTANTIATE_TEST_SUITE_P(Blocks, ExplainBlockFaultsTest, testing::ValuesIn(kBlockCases),
                         [](const testing::TestParamInfo<BlockCase>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
