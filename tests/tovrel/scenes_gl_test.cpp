// The first frames of the numbered scenes, probed at points projected here from the standard camera:
// each model stands where and as large as its transformations put it, on white, each face in the
// shade of red that light 0 gives it.
#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "case_name.h"
#include "frame.h"
#include "shade.h"
#include "tovrel.h"
#include "view.h"

namespace {

enum class Expect { kLitRed, kWhite };

struct Probe {
    glm::dvec3 world;
    Expect expect;
    std::optional<CubeFace> face = std::nullopt;  // The lit face the point lies on, if known.
};

struct SceneCase {
    const char* name;
    int test_number;
    std::vector<Probe> probes;
};
TOVREL_PRINT_CASE_AS_NAME(SceneCase)

void ExpectProbes(const Frame& frame, const std::vector<Probe>& probes) {
    for (const Probe& probe : probes) {
        const WindowPoint pixel = Project(StandardView(), probe.world);
        SCOPED_TRACE(testing::Message() << "world point (" << probe.world.x << ", " << probe.world.y << ", "
                                        << probe.world.z << ")");
        if (probe.expect == Expect::kLitRed) {
            const RedRange red = probe.face ? LitRedShade(StandardView(), *probe.face) : kAnyLitRed;
            EXPECT_TRUE(PixelIsLitRed(frame, pixel.x, pixel.y, red));
        } else {
            EXPECT_TRUE(PixelIs(frame, pixel.x, pixel.y, kWhite));
        }
    }
}

// Scene 4's pillar axis at height h along it: tilted 30 degrees from the vertical towards -x.
glm::dvec3 TiltedAxisAt(double h) {
    return {-h * std::sin(glm::radians(30.0)), h * std::cos(glm::radians(30.0)), 0.0};
}

const glm::dvec3 kFront(0, 0, 1);
const glm::dmat4 kIdentity(1.0);

glm::dmat4 Translation(double x, double y, double z) { return glm::translate(kIdentity, {x, y, z}); }
glm::dmat4 Scaling(double x, double y, double z) { return glm::scale(kIdentity, {x, y, z}); }
glm::dmat4 RotationAboutZ(double degrees) { return glm::rotate(kIdentity, glm::radians(degrees), {0, 0, 1}); }

// The cube of edge 2 under the pillar's steps, the base's, and the arm's at its first frame.
const glm::dmat4 kPillar = Scaling(1, 5, 1) * Translation(0, 1, 0);
const glm::dmat4 kBase = Scaling(2, 3, 2) * Translation(0, 1, 0);
const glm::dmat4 kTiltedPillar = RotationAboutZ(30) * kPillar;
const CubeFace kCubeFront{Translation(0, 1, 0), 2, kFront};
const CubeFace kPillarFront{kPillar, 2, kFront};
const CubeFace kBaseFront{kBase, 2, kFront};  // Its normal halved by the scale: about 0.6, not 1.

const SceneCase kSceneCases[] = {
    {"CubeOnTheGround",
     1,
     {{{0.7, 0.3, 1.0}, Expect::kLitRed, kCubeFront},  // Front face just above y = 0.
      {{0.7, 1.7, 1.0}, Expect::kLitRed, kCubeFront},  // ... and just below its top at y = 2.
      {{0.7, -0.4, 1.0}, Expect::kWhite},              // Just below the bottom edge, beside the axes.
      {{0.7, 2.6, 1.0}, Expect::kWhite}}},             // Above the top.
    {"Pillar",
     2,
     {{{0.6, 9.7, 1.0}, Expect::kLitRed, kPillarFront},
      {{0.6, 0.3, 1.0}, Expect::kLitRed, kPillarFront},
      {{0.6, 10.4, 1.0}, Expect::kWhite},
      {{1.4, 5.0, 1.0}, Expect::kWhite}}},  // Beside it: 2 wide, not wider.
    {"TiltedPillar",
     4,
     {{TiltedAxisAt(5.0) + glm::dvec3(0, 0, 1), Expect::kLitRed, CubeFace{kTiltedPillar, 2, kFront}},
      {TiltedAxisAt(9.5) + glm::dvec3(0, 0, 1), Expect::kLitRed, CubeFace{kTiltedPillar, 2, kFront}},
      {{0.6, 5.0, 1.0}, Expect::kWhite}}},  // Where the untilted pillar would be.
    {"RaisedArm",
     5,
     {{glm::dvec3(0, 4, 0) + TiltedAxisAt(5.0) + glm::dvec3(0, 0, 1), Expect::kLitRed,
       CubeFace{Translation(0, 4, 0) * kTiltedPillar, 2, kFront}},
      {TiltedAxisAt(5.0) + glm::dvec3(0, 0, 1), Expect::kWhite}}},  // The arm is lifted by 4.
    {"ArmOnBase",
     6,
     {{{1.2, 0.4, 2.0}, Expect::kLitRed, kBaseFront},  // The base's front face, from the ground...
      {{1.2, 5.7, 2.0}, Expect::kLitRed, kBaseFront},  // ... up to y = 6,
      {{1.8, 6.8, 2.0}, Expect::kWhite},               // and no higher.
      {{2.5, 3.0, 2.0}, Expect::kWhite},               // 4 wide.
      {glm::dvec3(0, 3, 0) + TiltedAxisAt(9.0) + glm::dvec3(0, 0, 1), Expect::kLitRed,
       CubeFace{Translation(0, 3, 0) * kTiltedPillar, 2, kFront}}}},  // The arm.
    {"ArmOnBaseOnItsSide",
     7,
     {{{3.0, -1.5, 2.0}, Expect::kLitRed, CubeFace{RotationAboutZ(-90) * kBase, 2, kFront}},  // Along +x...
      {{5.6, -1.6, 2.0}, Expect::kLitRed, CubeFace{RotationAboutZ(-90) * kBase, 2, kFront}},  // ... to x = 6,
      // Its side that faced -x now faces up, its normal halved by the scale: about 0.4.
      {{3.0, 2.0, 0.0}, Expect::kLitRed, CubeFace{RotationAboutZ(-90) * kBase, 2, {-1, 0, 0}}},
      {{6.6, -1.6, 2.0}, Expect::kWhite},  // and no farther.
      {{1.0, 3.0, 2.0}, Expect::kWhite},   // Not standing up.
      {glm::dvec3(6, 0, 0) + 7.0 * glm::dvec3(std::cos(glm::radians(30.0)), std::sin(glm::radians(30.0)), 0) +
           glm::dvec3(0, 0, 1),
       Expect::kLitRed, CubeFace{RotationAboutZ(-90) * Translation(0, 6, 0) * kTiltedPillar, 2, kFront}}}},
    // The arm, pivoting at (6, 0, 0) and rising towards +x.
};

class SceneFirstFrameTest : public testing::TestWithParam<SceneCase> {};

TEST_P(SceneFirstFrameTest, DrawsTheModelInPlace) {
    Init();
    SceneForNumber(GetParam().test_number)();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_EQ(SwapCount(), 1);
    const Frame& frame = LastSwappedFrame();
    EXPECT_TRUE(PixelIs(frame, 5, 5, kWhite));
    // The axes come first in every scene and stick out of every model.
    const WindowPoint x_end = Project(StandardView(), {19, 0, 0});  // The axes' far ends.
    const WindowPoint y_end = Project(StandardView(), {0, 15, 0});  // The top of y leaves the frame.
    const WindowPoint z_end = Project(StandardView(), {0, 0, 19});
    EXPECT_TRUE(PixelNearIs(frame, x_end.x, x_end.y, kRed));
    EXPECT_TRUE(PixelNearIs(frame, y_end.x, y_end.y, kGreen));
    EXPECT_TRUE(PixelNearIs(frame, z_end.x, z_end.y, kBlue));
    ExpectProbes(frame, GetParam().probes);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneFirstFrameTest, testing::ValuesIn(kSceneCases), CaseName());

TEST(SpinningPillarTest, FirstFrameIsThePillarUnturned) {
    Init();
    Display2();
    // A copy, as the next swap overwrites the frame.
    const Frame pillar = LastSwappedFrame();  // NOLINT(performance-unnecessary-copy-initialization)
    Display3();
    EXPECT_TRUE(LastSwappedFrame().rgb == pillar.rgb) << "scene 3's first frame differs from scene 2";
    Display3();
    EXPECT_FALSE(LastSwappedFrame().rgb == pillar.rgb) << "scene 3 did not turn on its second frame";
}

// Points of the figure's torso, head and a thigh, at the place the walk has reached, turned 45
// degrees about y; the +z thigh swings at the gait phase phi. The +z faces of torso and thigh turn
// halfway away from the light: a middle shade, about 0.5.
std::vector<Probe> FigureAt(const glm::dvec3& place, Expect expect, int phi) {
    const glm::dmat4 figure =
        glm::rotate(Translation(place.x, place.y, place.z), glm::radians(45.0), {0, 1, 0});
    const double swing = 45.0 * std::cos(glm::radians(static_cast<double>(phi)));
    const glm::dmat4 thigh =
        figure * Translation(0, -4, 1) * RotationAboutZ(swing) * Translation(0, -2, 0) * Scaling(1, 2, 1);
    return {{place + glm::dvec3(1.41, -2.0, 1.41), expect, CubeFace{figure * Scaling(1, 2, 1), 4, kFront}},
            {place + glm::dvec3(0.0, 6.0, 1.9), expect},                                  // The head.
            {place + glm::dvec3(1.41, -5.0, 1.41), expect, CubeFace{thigh, 2, kFront}}};  // Below the hip.
}

TEST(WalkingFigureTest, StartsAtItsCornerAndReachesTheOriginAfter150Frames) {
    Init();
    Display9();
    ExpectProbes(LastSwappedFrame(), FigureAt({-15, 0, 15}, Expect::kLitRed, 2));
    ExpectProbes(LastSwappedFrame(), FigureAt({0, 0, 0}, Expect::kWhite, 2));

    for (int frame = 1; frame < 150; ++frame) Display9();
    Display9();  // Frame 151 stands at -15 + 150 x 0.1 = 0.
    ExpectProbes(LastSwappedFrame(), FigureAt({0, 0, 0}, Expect::kLitRed, 302));
    ExpectProbes(LastSwappedFrame(), FigureAt({-15, 0, 15}, Expect::kWhite, 302));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
