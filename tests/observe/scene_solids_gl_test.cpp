// Every solid each drawing scene draws in one frame, in drawing order: its kind and size, red and
// lit, under the modelview its documented chain of transformations gives (built here with GLM), at
// the first frame and at frames where the motion has moved it; and the axes in pure, unlit colours.
// A wrong scale, offset, angle, axis, sign or order of steps, a lost Push or Pop, a limb on the wrong
// phase or side, a wrong speed or a wrong colour fails here.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.h"
#include "documented_scenes.h"
#include "frame.h"
#include "observe/solid_recorder.h"
#include "tovrel.h"
#include "view.h"

namespace {

struct SolidsCase {
    const char* name;
    int test_number;
    int frame;  // Counted from 1: the scene is called this many times and the last call is checked.
};
TOVREL_PRINT_CASE_AS_NAME(SolidsCase)

const SolidsCase kSolidsCases[] = {
    {"DefaultFrame1", 0, 1},
    {"CubeFrame1", 1, 1},
    {"PillarFrame1", 2, 1},
    {"SpinningPillarFrame1", 3, 1},
    {"SpinningPillarFrame91", 3, 91},
    {"TiltedPillarFrame1", 4, 1},
    {"TiltedPillarFrame91", 4, 91},
    {"RaisedArmFrame1", 5, 1},
    {"RaisedArmFrame45", 5, 45},
    {"ArmOnBaseFrame1", 6, 1},
    {"ArmOnBaseFrame45", 6, 45},
    {"ArmOnItsSideFrame1", 7, 1},
    {"ArmOnItsSideFrame45", 7, 45},
    // Phase 2: the -z knee just bent (182). Phases 60 and 90: the +z knee straight, the -z knee bent
    // 45 and 90 degrees; 240 and 270 the other way round; 300 at frame 150, near the origin; 360 both
    // straight, a full cycle on.
    {"WalkFrame1", 9, 1},
    {"WalkFrame30", 9, 30},
    {"WalkFrame45", 9, 45},
    {"WalkFrame120", 9, 120},
    {"WalkFrame135", 9, 135},
    {"WalkFrame150", 9, 150},
    {"WalkFrame180", 9, 180},
};

testing::AssertionResult ParametersAre(const SolidCall& observed, const ExpectedSolid& expected) {
    bool same = observed.parameters.size() == expected.parameters.size();
    for (std::size_t i = 0; same && i < observed.parameters.size(); ++i) {
        same = observed.parameters[i].name == expected.parameters[i].name &&
               observed.parameters[i].value == expected.parameters[i].value;
    }
    if (same) return testing::AssertionSuccess();
    auto failure = testing::AssertionFailure() << "expected";
    for (const SolidParameter& p : expected.parameters) failure << ' ' << p.name << '=' << p.value;
    failure << ", observed";
    for (const SolidParameter& p : observed.parameters) failure << ' ' << p.name << '=' << p.value;
    return failure;
}

// Axis points clear of every model in every frame checked: past the arm's reach and the figure's.
struct AxisProbe {
    glm::dvec3 standard_view_point;
    glm::dvec3 default_view_point;  // The default cube hides the axes' first 5 units.
    Rgb colour;
};
const AxisProbe kAxisProbes[] = {
    {{18, 0, 0}, {12.5, 0, 0}, kRed},
    {{0, 13, 0}, {0, 12.5, 0}, kGreen},
    {{0, 0, 18}, {0, 0, 12.5}, kBlue},
};

class SceneSolidsTest : public testing::TestWithParam<SolidsCase> {};

TEST_P(SceneSolidsTest, DrawsEachSolidInPlaceInLitRed) {
    const SolidsCase& row = GetParam();
    Init();
    const SceneCallback scene = SceneForNumber(row.test_number);
    for (int frame = 1; frame < row.frame; ++frame) scene();
    ClearRecordedSolids();
    scene();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const std::vector<ExpectedSolid> expected = DocumentedSolids(row.test_number, row.frame);
    const glm::dmat4 camera = DocumentedCamera(row.test_number);
    const std::vector<SolidCall>& observed = RecordedSolids();
    ASSERT_EQ(observed.size(), expected.size()) << "number of solids drawn";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "solid " << i << " (" << expected[i].kind << ")");
        EXPECT_EQ(observed[i].kind, expected[i].kind);
        EXPECT_TRUE(ParametersAre(observed[i], expected[i]));
        // Single-precision GL against double GLM: elements reach about 60, a float step there is
        // 4e-6, and the longest chain (the shin) has about a dozen steps.
        EXPECT_TRUE(MatrixNear(observed[i].modelview.data(), camera * expected[i].model, 1e-4));
        EXPECT_EQ(observed[i].modelview_depth, expected[i].depth) << "modelview stack depth";
        EXPECT_EQ(observed[i].colour[0], 1.0f);
        EXPECT_EQ(observed[i].colour[1], 0.0f);
        EXPECT_EQ(observed[i].colour[2], 0.0f);
        EXPECT_EQ(observed[i].colour[3], 1.0f);
        EXPECT_TRUE(observed[i].lit);
    }

    // Unlit, flat lines in a colour of their own reach the frame exactly: tolerance 0.
    const Frame& frame = LastSwappedFrame();
    const bool default_scene = row.test_number == 0;
    for (const AxisProbe& axis : kAxisProbes) {
        const glm::dvec3 point = default_scene ? axis.default_view_point : axis.standard_view_point;
        const WindowPoint pixel = Project(camera, point);
        EXPECT_TRUE(PixelNearIs(frame, pixel.x, pixel.y, axis.colour, 0.0f))
            << "axis point (" << point.x << ", " << point.y << ", " << point.z << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneSolidsTest, testing::ValuesIn(kSolidsCases), CaseName());

}  // namespace
