// The camera compared as the matrix it is, on scene 6's frame written out by hand and the same frame
// as a scene that loads its camera with glLoadMatrixf: the same matrix agrees; another is named by
// its call and line on whichever side loads it; a load that not every solid's chain begins with is no
// camera, and the solids are compared in eye space; the lights' wider tolerance holds only across two
// kinds of camera. Catches a camera taken from one solid's chain, the sides of a sentence swapped,
// and the rounding allowance leaking into frames whose cameras are made alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "arm_frame.h"
#include "case_name.h"
#include "snap/comparison/frame_comparison.h"

namespace {

constexpr std::uintptr_t kLoadAddress = 0x1000;

ChainEntry Load(const glm::dmat4& camera) {
    ChainEntry entry{"glLoadMatrixf", {}, kLoadAddress, "display.cpp:12", camera};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) entry.arguments.push_back(camera[column][row]);
    }
    return entry;
}

// Scene 6's frame as a scene reports it that loads `camera` with glLoadMatrixf before everything:
// no camera of its own, each matrix in eye space, each chain beginning with the load.
FrameReport Loaded(const glm::dmat4& camera) {
    FrameReport frame = WholeFrame();
    frame.camera.reset();
    for (LightReport& light : *frame.lights) light.position = camera * light.position;
    for (SolidReport& solid : frame.solids) {
        solid.model = camera * solid.model;
        solid.chain_start = ChainStart::kLoad;
        solid.chain = {Load(camera), {"glMultMatrixf", {}, 0x2000, "display.cpp:14", solid.model}};
    }
    return frame;
}

const glm::dmat4 kCamera = *WholeFrame().camera;
const glm::dmat4 kMovedCamera = glm::translate(glm::dmat4(1.0), {1.0, 0.0, 0.0}) * kCamera;

struct PlacementCase {
    const char* name;
    std::function<FrameReport()> here;
    std::function<FrameReport()> there;
    const char* what;      // Empty: the frames agree.
    const char* sentence;  // The sentence starts so.
};
TOVREL_PRINT_CASE_AS_NAME(PlacementCase)

const PlacementCase kCases[] = {
    {"SameMatrixLoaded", [] { return Loaded(kCamera); }, WholeFrame, "", ""},
    {"OtherMatrixLoadedHere", [] { return Loaded(kMovedCamera); }, WholeFrame, "camera",
     "the camera is set by glLoadMatrixf at display.cpp:12 here; camera row 1, column 4 is 1.00 here and "
     "0.00 "
     "in scene 6"},
    {"OtherMatrixLoadedThere", WholeFrame, [] { return Loaded(kMovedCamera); }, "camera",
     "the camera is set by glLoadMatrixf at display.cpp:12 in scene 6; camera row 1, column 4 is 0.00 here "
     "and 1.00 in scene 6"},
    {"LoadNotEverySolidBeginsWith",
     [] {
         FrameReport frame = Loaded(kCamera);
         frame.solids[1].chain.front().address = 0x3000;  // Another call: each solid places itself.
         At(frame.solids[0].model, 7) += 1.0;
         return frame;
     },
     WholeFrame, "model matrix", "solid 1 (cube, edge 2): eye-space matrix row 2, column 4 is "},
    {"FarLightRoundedThroughTwoCameras",
     [] {
         FrameReport frame = Loaded(kCamera);
         (*frame.lights)[0].position.x += 0.02;  // Within 1e-4 times its distance, about 370.
         return frame;
     },
     WholeFrame, "", ""},
    {"FarLightMovedBetweenCamerasMadeAlike",
     [] {
         FrameReport frame = WholeFrame();
         (*frame.lights)[0].position.x += 0.02;
         return frame;
     },
     WholeFrame, "light", "light 0 position x is -149.98 here and -150.00 in scene 6"},
};

class CameraPlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(CameraPlacementTest, ComparesTheCameraAsItsMatrix) {
    const PlacementCase& row = GetParam();
    ComparisonSettings settings;
    settings.there_name = "in scene 6";
    const FrameVerdict verdict = CompareReports(row.here(), row.there(), settings);
    if (*row.what == '\0') {
        EXPECT_FALSE(verdict.difference) << verdict.difference->sentence;
        return;
    }
    ASSERT_TRUE(verdict.difference);
    EXPECT_EQ(verdict.difference->what, row.what);
    EXPECT_EQ(verdict.difference->sentence.rfind(row.sentence, 0), 0U) << verdict.difference->sentence;
}

INSTANTIATE_TEST_SUITE_P(Frames, CameraPlacementTest, testing::ValuesIn(kCases), CaseName());

}  // namespace
