// The figures of tovrel-snap --explain --json for scene 6 frame 1, scene 7 frame 45 and scene 9
// frame 150 against arithmetic done here: the documented chain of transformations replayed with GLM
// gives each solid's model matrix, centre and box, and the test's own camera and projection give
// its pixel rectangle. Catches a camera left in or taken out twice, a transposed or column-major
// matrix, a lost or extra solid, a wrong depth, kind or size, a box not taken through the model (a sphere's
// its own exact one), and a rectangle flipped, unclipped or read with the wrong projection.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "case_name.h"
#include "documented_scenes.h"
#include "program.h"
#include "view.h"

namespace {

struct FigureCase {
    const char* name;
    int scene;
    int frame;
};
TOVREL_PRINT_CASE_AS_NAME(FigureCase)

const FigureCase kFigureCases[] = {
    {"Scene6Frame1", 6, 1},
    {"Scene7Frame45", 7, 45},
    {"Scene9Frame150", 9, 150},
};

glm::dmat4 RowMajor(const nlohmann::json& values) {
    glm::dmat4 matrix(1.0);
    for (std::size_t i = 0; i < 16; ++i)
        matrix[static_cast<int>(i % 4)][static_cast<int>(i / 4)] = values.at(i).get<double>();
    return matrix;
}

glm::dvec3 Triple(const nlohmann::json& values) {
    return {values.at(0).get<double>(), values.at(1).get<double>(), values.at(2).get<double>()};
}

testing::AssertionResult MatricesNear(const glm::dmat4& observed, const glm::dmat4& expected,
                                      double tolerance) {
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            if (std::fabs(observed[column][row] - expected[column][row]) > tolerance) {
                return testing::AssertionFailure()
                       << "row " << row << ", column " << column << ": expected " << expected[column][row]
                       << ", observed " << observed[column][row];
            }
        }
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult PointsNear(const glm::dvec3& observed, const glm::dvec3& expected,
                                    double tolerance) {
    if (glm::all(glm::lessThanEqual(glm::abs(observed - expected), glm::dvec3(tolerance)))) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "expected (" << expected.x << ", " << expected.y << ", " << expected.z << "), observed ("
           << observed.x << ", " << observed.y << ", " << observed.z << ")";
}

// The window rectangle of a box wholly in front of the eye: its corners projected with the test's
// own camera and projection, clipped to the window, top-left origin.
std::vector<double> ExpectedRectangle(const ExpectedSolid& solid) {
    double left = kWindowWidth;
    double right = 0;
    double low = kWindowHeight;
    double high = 0;
    for (int i = 0; i < 8; ++i) {
        const glm::dvec3 corner =
            solid.HalfExtent() * glm::dvec3((i & 1) ? 1 : -1, (i & 2) ? 1 : -1, (i & 4) ? 1 : -1);
        const glm::dvec3 window = glm::project(corner, StandardView() * solid.model, ExpectedProjection(),
                                               glm::dvec4(0, 0, kWindowWidth, kWindowHeight));
        left = std::min(left, window.x);
        right = std::max(right, window.x);
        low = std::min(low, window.y);
        high = std::max(high, window.y);
    }
    return {std::max(left, 0.0), kWindowHeight - std::min(high, double{kWindowHeight}),
            std::min(right, double{kWindowWidth}), kWindowHeight - std::max(low, 0.0)};
}

class ExplainFiguresTest : public testing::TestWithParam<FigureCase> {};

TEST_P(ExplainFiguresTest, SolidsMatchTheDocumentedTransformations) {
    const FigureCase& row = GetParam();
    Program tool({TOVREL_SNAP, std::to_string(row.scene), "--frame", std::to_string(row.frame), "--explain",
                  "--json"});
    const auto ending = tool.WaitForEnd();
    ASSERT_TRUE(ending) << "tovrel-snap did not end; " << tool.Stall();
    EXPECT_TRUE(ending->exited);
    EXPECT_EQ(ending->status, 0) << tool.Stderr();
    const nlohmann::json report = nlohmann::json::parse(tool.Stdout());
    EXPECT_EQ(report.at("scene"), row.scene);
    EXPECT_EQ(report.at("frame"), row.frame);
    EXPECT_TRUE(MatricesNear(RowMajor(report.at("camera")), StandardView(), 1e-4)) << "camera";

    const std::vector<ExpectedSolid> expected = DocumentedSolids(row.scene, row.frame);
    const nlohmann::json& solids = report.at("solids");
    ASSERT_EQ(solids.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("solid " + std::to_string(i + 1));
        const nlohmann::json& solid = solids.at(i);
        EXPECT_EQ(solid.at("kind"), expected[i].kind);
        EXPECT_EQ(solid.at("size").get<double>(), expected[i].Size());
        EXPECT_EQ(solid.at("depth"), expected[i].depth);
        EXPECT_TRUE(MatricesNear(RowMajor(solid.at("model")), expected[i].model, 1e-4));
        const glm::dvec3 centre(expected[i].model * glm::dvec4(0, 0, 0, 1));
        EXPECT_TRUE(PointsNear(Triple(solid.at("centre")), centre, 1e-4)) << "centre";
        glm::dvec3 low(1e9);
        glm::dvec3 high(-1e9);
        for (int corner = 0; corner < 8; ++corner) {
            const glm::dvec3 own =
                expected[i].HalfExtent() *
                glm::dvec3((corner & 1) ? 1 : -1, (corner & 2) ? 1 : -1, (corner & 4) ? 1 : -1);
            const glm::dvec3 world(expected[i].model * glm::dvec4(own, 1));
            low = glm::min(low, world);
            high = glm::max(high, world);
        }
        if (expected[i].kind == "sphere") {  // Its own exact box: along each world axis, r |row|.
            const glm::dmat4& m = expected[i].model;
            for (int axis = 0; axis < 3; ++axis) {
                const double reach =
                    expected[i].Size() * glm::length(glm::dvec3(m[0][axis], m[1][axis], m[2][axis]));
                low[axis] = m[3][axis] - reach;
                high[axis] = m[3][axis] + reach;
            }
        }
        EXPECT_TRUE(PointsNear(Triple(solid.at("bounds").at(0)), low, 1e-4)) << "box's low corner";
        EXPECT_TRUE(PointsNear(Triple(solid.at("bounds").at(1)), high, 1e-4)) << "box's high corner";
        const std::vector<double> rectangle = ExpectedRectangle(expected[i]);
        ASSERT_TRUE(solid.at("screen").is_array()) << "reported off screen";
        for (std::size_t edge = 0; edge < 4; ++edge) {
            EXPECT_NEAR(solid.at("screen").at(edge).get<double>(), rectangle[edge], 1.0)
                << "edge " << edge << " of (left, top, right, bottom)";
        }
    }
    ASSERT_EQ(report.at("primitives").size(), 1U) << "the axes, one block";
    EXPECT_EQ(report.at("primitives").at(0).at("mode"), "GL_LINES");
    EXPECT_EQ(report.at("primitives").at(0).at("vertices"), 6);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ExplainFiguresTest, testing::ValuesIn(kFigureCases), CaseName());

}  // namespace
