// Every frame of tovrel-snap's GIFs as a viewer shows it, disposal methods honoured: the GIF played
// back with giflib (gif_playback.h) against the PNG of each of those frames, and nothing of the
// background showing through. Catches frames stored as changes but disposed of (cleared or put
// back), a changed rectangle cut too small, a stale frame added again, and frames out of order.
#include <gtest/gtest.h>

#include <gif_lib.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "case_name.h"
#include "gif_playback.h"
#include "snap_helpers.h"

namespace {

// The palette keeps lit-red shades within one level when a frame has more than 256 colours: 2
// levels leave room for that and nothing more.
constexpr int kColourTolerance = 2;

struct GifFramesCase {
    const char* name;
    const char* scene;
    int first;
    int last;
    int step;
};
TOVREL_PRINT_CASE_AS_NAME(GifFramesCase)

class SnapGifFramesTest : public testing::TestWithParam<GifFramesCase> {};

TEST_P(SnapGifFramesTest, EachFrameShowsThePictureOfItsFrame) {
    const GifFramesCase& row = GetParam();
    const TemporaryFolder folder;
    const std::string range =
        std::to_string(row.first) + ":" + std::to_string(row.last) + ":" + std::to_string(row.step);
    const SnapResult made = RunSnap({{row.scene, "--frames", range, "--gif", folder.File("a.gif")}, "", {}});
    ASSERT_EQ(made.ending.status, 0) << made.error;
    std::string error;
    const std::optional<PlayedGif> gif = PlayGif(folder.File("a.gif"), &error);
    ASSERT_TRUE(gif) << error;
    ASSERT_EQ(static_cast<int>(gif->frames.size()), (row.last - row.first) / row.step + 1);
    for (std::size_t i = 0; i < gif->frames.size(); ++i) {
        const int frame = row.first + static_cast<int>(i) * row.step;
        SCOPED_TRACE("frame " + std::to_string(frame));
        EXPECT_TRUE(gif->disposals[i] == DISPOSE_DO_NOT || gif->disposals[i] == DISPOSAL_UNSPECIFIED)
            << "disposal method " << gif->disposals[i]
            << ": the next frame, stored as a change, needs this one";
        const std::string png = folder.File(std::to_string(frame) + ".png");
        const SnapResult still = RunSnap({{row.scene, "--frame", std::to_string(frame), "-o", png}, "", {}});
        ASSERT_EQ(still.ending.status, 0) << still.error;
        const std::optional<Frame> picture = ReadPng(png);
        ASSERT_TRUE(picture);
        const Image& shown = gif->frames[i];
        ASSERT_EQ(shown.width, picture->width);
        ASSERT_EQ(shown.height, picture->height);
        int worst = 0;
        int background = 0;
        for (int y = 0; y < shown.height; ++y) {
            for (int x = 0; x < shown.width; ++x) {
                const std::size_t in_gif =
                    (static_cast<std::size_t>(y) * static_cast<std::size_t>(shown.width) +
                     static_cast<std::size_t>(x)) *
                    3;
                // The PNG's rows come from the bottom.
                const std::size_t in_png =
                    (static_cast<std::size_t>(shown.height - 1 - y) * static_cast<std::size_t>(shown.width) +
                     static_cast<std::size_t>(x)) *
                    3;
                background += std::equal(kGifBackground, kGifBackground + 3, &shown.rgb[in_gif]) ? 1 : 0;
                for (std::size_t c = 0; c < 3; ++c) {
                    worst = std::max(worst, std::abs(shown.rgb[in_gif + c] - picture->rgb[in_png + c]));
                }
            }
        }
        EXPECT_EQ(background, 0) << "pixels where the background shows through";
        EXPECT_LE(worst, kColourTolerance) << "largest channel difference from the PNG";
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, SnapGifFramesTest,
                         testing::Values(GifFramesCase{"SpinningPillar", "3", 1, 13, 4},
                                         GifFramesCase{"WalkAtTheOrigin", "9", 150, 152, 1}),
                         CaseName());

}  // namespace
