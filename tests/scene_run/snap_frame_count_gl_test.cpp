// Frame N of tovrel-snap is the N-th frame the scene draws: this test calls the scene N times itself
// in its own GLUT window, as GLUT's loop would, and the tool's frame N must match the N-th swapped
// frame pixel for pixel. Catches frames counted one off (invisible to probes when the model moves a
// pixel a frame), a cheap frame that fails to advance the animation, and any difference between the
// tool's framebuffer object and a window's back buffer.
#include <gtest/gtest.h>

#include <string>

#include "case_name.h"
#include "snap_helpers.h"
#include "tovrel.h"

namespace {

struct CountCase {
    const char* name;
    SceneCallback scene;
    int test_number;
    int frame;
};
TOVREL_PRINT_CASE_AS_NAME(CountCase)

class SnapFrameCountTest : public testing::TestWithParam<CountCase> {};

TEST_P(SnapFrameCountTest, FrameNIsTheNthFrameTheSceneDraws) {
    const CountCase& row = GetParam();
    Init();
    for (int frame = 1; frame <= row.frame; ++frame) row.scene();
    ASSERT_EQ(SwapCount(), row.frame);
    const Frame& drawn = LastSwappedFrame();

    const TemporaryFolder folder;
    const std::string path = folder.File("snap.png");
    const SnapResult result = RunSnap(
        {{std::to_string(row.test_number), "--frame", std::to_string(row.frame), "-o", path}, "", {}});
    ASSERT_EQ(result.ending.status, 0) << result.error;
    const std::optional<Frame> snap = ReadPng(path);
    ASSERT_TRUE(snap);
    ASSERT_EQ(snap->width, drawn.width);
    ASSERT_EQ(snap->height, drawn.height);
    int differing = 0;
    for (std::size_t i = 0; i < drawn.rgb.size(); i += 3) {
        differing += drawn.rgb[i] == snap->rgb[i] && drawn.rgb[i + 1] == snap->rgb[i + 1] &&
                             drawn.rgb[i + 2] == snap->rgb[i + 2]
                         ? 0
                         : 1;
    }
    EXPECT_EQ(differing, 0) << "pixels of the tool's frame " << row.frame << " that differ from the scene's";
}

INSTANTIATE_TEST_SUITE_P(Frames, SnapFrameCountTest,
                         testing::Values(CountCase{"WalkFrame200", Display9, 9, 200},
                                         CountCase{"WalkFrame2", Display9, 9, 2},
                                         CountCase{"TiltedPillarFrame91", Display4, 4, 91},
                                         CountCase{"ArmOnItsSideFrame300", Display7, 7, 300}),
                         CaseName());

}  // namespace
