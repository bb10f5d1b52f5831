// The camera compared as the matrix it is, on scene 6's frame written out by hand and the same frame
// as a scene that loads its camera with glLoadMatrixf: the same matrix agrees; another is named by
// its call and line on whichever side loads it; a load that not every solid's chain begins with is no
// camera, and the solids are compared in eye space; the lights' wider tolerance holds only across two
// kinds of camera. Catches a camera taken from one solid's chain, the sides of a sentence swapped,
// and the rounding allowance leaking into frames whose cameras are made alike. The load taken as the
// camera, and the frame placed by it: loads told apart by their translation, chains from an earlier
// frame, a frame with a gluLookAt; each solid's centre and chain moved into the world with its model,
// the load dropped from the chain, which then starts from the camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <optional>
#include <string>

#include "arm_frame.h"
#include "case_name.h"
#include "snap/comparison/camera_placement.h"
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

struct LoadCase {
    const char* name;
    std::function<void(FrameReport&)> change;  // Made to Loaded(kCamera).
    bool camera_load;                          // Whether its load is the camera.
};
TOVREL_PRINT_CASE_AS_NAME(LoadCase)

const LoadCase kLoadCases[] = {
    {"SameLoadInEveryChain", [](FrameReport&) {}, true},
    {"LoadAfterIdentity",
     [](FrameReport& frame) {
         for (SolidReport& solid : frame.solids)
             solid.chain.insert(solid.chain.begin(),
                                {"glLoadIdentity", {}, 0x0800, "display.cpp:11", glm::dmat4(1.0)});
     },
     true},
    // The same line loading another matrix, moved along x alone: the translation column tells them apart.
    {"LoadMovedInOneChain", [](FrameReport& frame) { frame.solids[1].chain.front() = Load(kMovedCamera); },
     false},
    {"ChainFromAnEarlierFrame",
     [](FrameReport& frame) { frame.solids[1].chain_start = ChainStart::kEarlier; }, false},
    {"FrameWithAGluLookAt", [](FrameReport& frame) { frame.camera = kCamera; }, false},
};

class CameraLoadTest : public testing::TestWithParam<LoadCase> {};

TEST_P(CameraLoadTest, IsTheLoadEverySolidsChainBeginsWith) {
    const LoadCase& row = GetParam();
    FrameReport frame = Loaded(kCamera);
    row.change(frame);
    const std::optional<ChainEntry> load = CameraLoad(frame);
    ASSERT_EQ(load.has_value(), row.camera_load);
    if (load) {
        EXPECT_EQ(load->address, kLoadAddress);
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, CameraLoadTest, testing::ValuesIn(kLoadCases), CaseName());

double Apart(const glm::dmat4& a, const glm::dmat4& b) {
    double most = 0.0;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) most = std::max(most, std::fabs(a[column][row] - b[column][row]));
    }
    return most;
}

TEST(CameraPlacementTest, PlacedByTheLoadIsTheFrameAGluLookAtOfItsMatrixGives) {
    const FrameReport world = WholeFrame();
    FrameReport loaded = Loaded(kMovedCamera);
    const glm::dvec3 world_centre(-1.0, 2.0, 0.5);
    for (SolidReport& solid : loaded.solids)
        solid.centre = glm::dvec3(kMovedCamera * glm::dvec4(world_centre, 1.0));
    const std::optional<ChainEntry> load = CameraLoad(loaded);
    ASSERT_TRUE(load);
    const FrameReport placed = PlacedByCamera(loaded, *load);
    ASSERT_TRUE(placed.camera);
    EXPECT_LT(Apart(*placed.camera, kMovedCamera), 1e-12);
    ASSERT_EQ(placed.solids.size(), world.solids.size());
    for (std::size_t i = 0; i < placed.solids.size(); ++i) {
        const SolidReport& solid = placed.solids[i];
        EXPECT_LT(Apart(solid.model, world.solids[i].model), 1e-9) << "solid " << i + 1;
        EXPECT_LT(glm::length(solid.centre - world_centre), 1e-9) << "solid " << i + 1;
        EXPECT_EQ(solid.chain_start, ChainStart::kCamera) << "solid " << i + 1;
        ASSERT_EQ(solid.chain.size(), 1U) << "solid " << i + 1;  // The load is the camera now.
        EXPECT_EQ(solid.chain[0].call, "glMultMatrixf");
        ASSERT_TRUE(solid.chain[0].after);
        EXPECT_LT(Apart(*solid.chain[0].after, world.solids[i].model), 1e-9) << "solid " << i + 1;
    }
}

}  // namespace
