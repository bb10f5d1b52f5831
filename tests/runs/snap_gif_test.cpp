// The animated GIFs of tovrel-snap, decoded with giflib: one frame per frame of the range, looping for
// ever, 3 centiseconds a frame (about 30 a second), the size the scale asks for, and a first frame with
// the colours of the PNG of that same frame. Catches a range stepped or started wrongly, a missing loop
// extension, the wrong delay, and a palette that bands the lit red faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "case_name.h"
#include "snap_helpers.h"

namespace {

// The palette keeps every colour exactly while a frame has at most 256, and lit-red shades within one
// level when there are more: 2 levels leave room for that and nothing more.
constexpr int kColourTolerance = 2;

struct GifCase {
    const char* name;
    std::vector<std::string> arguments;  // Besides --gif.
    int frames;
    int width;
    int height;
    int same_as_png_frame;  // 0: the first frame is not compared (scaled).
};
TOVREL_PRINT_CASE_AS_NAME(GifCase)

class SnapGifTest : public testing::TestWithParam<GifCase> {};

TEST_P(SnapGifTest, HoldsTheRangeLoopingAtThirtyFramesASecond) {
    const GifCase& row = GetParam();
    const TemporaryFolder folder;
    std::vector<std::string> arguments = row.arguments;
    arguments.insert(arguments.end(), {"--gif", folder.File("anim.gif")});
    const SnapResult result = RunSnap({arguments, "", {}});
    ASSERT_EQ(result.ending.status, 0) << result.error;
    EXPECT_EQ(result.out, folder.File("anim.gif") + "\n");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"anim.gif"});
    const std::optional<GifFile> gif = ReadGif(folder.File("anim.gif"));
    ASSERT_TRUE(gif) << "giflib cannot read it";
    EXPECT_EQ(gif->frame_count, row.frames);
    EXPECT_EQ(gif->width, row.width);
    EXPECT_EQ(gif->height, row.height);
    EXPECT_EQ(gif->loop_count, std::optional<int>(0)) << "not looping for ever";
    EXPECT_EQ(std::count(gif->delays.begin(), gif->delays.end(), 3), row.frames)
        << "delays: " << testing::PrintToString(gif->delays);
    if (row.same_as_png_frame == 0) return;

    const std::string png = folder.File("frame.png");
    const SnapResult still =
        RunSnap({{row.arguments[0], "--frame", std::to_string(row.same_as_png_frame), "-o", png}, "", {}});
    ASSERT_EQ(still.ending.status, 0) << still.error;
    const std::optional<Frame> frame = ReadPng(png);
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->rgb.size(), gif->first.rgb.size());
    int worst = 0;
    for (std::size_t i = 0; i < frame->rgb.size(); ++i) {
        worst = std::max(worst, std::abs(frame->rgb[i] - gif->first.rgb[i]));
    }
    EXPECT_LE(worst, kColourTolerance)
        << "largest channel difference from the PNG of frame " << row.same_as_png_frame;
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, SnapGifTest,
    testing::Values(GifCase{"SpinningPillarEveryThirdFrame", {"3", "--frames", "1:90:3"}, 30, 800, 600, 1},
                    GifCase{"OneFrameFromTheMiddle", {"4", "--frames", "46:46"}, 1, 800, 600, 46},
                    GifCase{"StepPastTheEnd", {"9", "--frames", "150:155:4"}, 2, 800, 600, 150},
                    GifCase{"HalfSize", {"9", "--frames", "150:179", "--scale", "0.5"}, 30, 400, 300, 0}),
    CaseName());

}  // namespace
