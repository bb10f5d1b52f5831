// One frame of the default scene (a lit red cube of edge 10 with the axes sticking out of it, on
// white) and the open slots, which must leave the window exactly as they found it.
#include <gtest/gtest.h>

#include "case_name.h"
#include "frame.h"
#include "shade.h"
#include "tovrel.h"
#include "view.h"

namespace {

TEST(DefaultSceneTest, ShowsLitRedCubeAndAxesOnWhite) {
    Init();
    Display();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    ASSERT_EQ(SwapCount(), 1);
    const Frame& frame = LastSwappedFrame();
    const glm::dmat4 view = DefaultView();

    for (const WindowPoint corner :
         {WindowPoint{5, 5}, WindowPoint{794, 5}, WindowPoint{5, 594}, WindowPoint{794, 594}}) {
        EXPECT_TRUE(PixelIs(frame, corner.x, corner.y, kWhite));
    }
    // Face points off the axes that cross the top and front faces: the front faces the light (red
    // clamps at 1), the top takes it at a slant (about 0.6).
    const CubeFace top{glm::dmat4(1.0), 10, {0, 1, 0}};
    const CubeFace front{glm::dmat4(1.0), 10, {0, 0, 1}};
    const struct {
        glm::dvec3 point;
        const CubeFace& face;
    } face_probes[] = {
        {{2.5, 5, 2.5}, top}, {{-2.5, 5, -2.5}, top}, {{2.5, 2.5, 5}, front}, {{-2.5, -2.5, 5}, front}};
    for (const auto& probe : face_probes) {
        const WindowPoint pixel = Project(view, probe.point);
        EXPECT_TRUE(PixelIsLitRed(frame, pixel.x, pixel.y, LitRedShade(view, probe.face)));
    }
    // Each axis halfway along the 15 units it sticks out of the cube.
    const WindowPoint x_axis = Project(view, {12.5, 0, 0});
    const WindowPoint y_axis = Project(view, {0, 12.5, 0});
    const WindowPoint z_axis = Project(view, {0, 0, 12.5});
    EXPECT_TRUE(PixelNearIs(frame, x_axis.x, x_axis.y, kRed));
    EXPECT_TRUE(PixelNearIs(frame, y_axis.x, y_axis.y, kGreen));
    EXPECT_TRUE(PixelNearIs(frame, z_axis.x, z_axis.y, kBlue));
    // Just past each axis' far end lies background.
    const WindowPoint beyond_y = Project(view, {0, 21.5, 0});
    EXPECT_TRUE(PixelIs(frame, beyond_y.x, beyond_y.y, kWhite));
}

class OpenSlotTest : public testing::TestWithParam<int> {};

TEST_P(OpenSlotTest, LeavesTheFramebufferUntouched) {
    Init();
    constexpr Rgb kKnown{0.25f, 0.5f, 0.75f};
    glClearColor(kKnown.r, kKnown.g, kKnown.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);  // Back to the scenes' white, so a stray clear would show.
    const Frame before = ReadBackBuffer();

    SceneForNumber(GetParam())();

    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_EQ(SwapCount(), 0);
    const Frame after = ReadBackBuffer();
    EXPECT_TRUE(after.rgb == before.rgb) << "the back buffer changed";
    EXPECT_TRUE(PixelIs(after, 400, 300, kKnown, 1.0f / 255.0f * 2));
}

INSTANTIATE_TEST_SUITE_P(Slots, OpenSlotTest,
                         testing::Values(8, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21),
                         SceneNumberName());

}  // namespace
