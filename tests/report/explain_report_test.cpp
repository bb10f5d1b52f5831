// The frame report's arithmetic and checks on frames made up here, without a display: a box that
// reaches behind the eye is cut at the near plane before it is projected, one wholly behind the
// eye, beyond the far plane or beside the window is off screen; a clear after the first drawing, a
// frame left inside glBegin and an overflowing stack fail their checks. Catches corners behind the
// eye projected through w < 0 (a mirrored rectangle), a missing near cut, and checks that only look
// at whether a clear or a balanced depth happened somewhere. A box's pixels: one thinner than a pixel
// covers the one its middle falls on, a box is cut at the viewport's edge, and one ending at the
// window's edge covers none.
#include <gtest/gtest.h>

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <optional>
#include <string>

#include "case_name.h"
#include "snap/report/frame_report.h"
#include "snap/report/solid_boxes.h"
#include "view.h"

namespace {

const glm::ivec4 kViewport{0, 0, kWindowWidth, kWindowHeight};

// The rectangle of an eye-space box wholly in front of the eye, projected here corner by corner.
ScreenRect ProjectedHere(const glm::dvec3& low, const glm::dvec3& high) {
    double left = 1e9, right = -1e9, bottom = 1e9, top = -1e9;
    for (int i = 0; i < 8; ++i) {
        const glm::dvec3 corner{(i & 1) ? high.x : low.x, (i & 2) ? high.y : low.y, (i & 4) ? high.z : low.z};
        const glm::dvec3 window =
            glm::project(corner, glm::dmat4(1.0), ExpectedProjection(), glm::dvec4(kViewport));
        left = std::min(left, window.x);
        right = std::max(right, window.x);
        bottom = std::min(bottom, window.y);
        top = std::max(top, window.y);
    }
    left = std::max(left, 0.0);
    right = std::min(right, double{kWindowWidth});
    bottom = std::max(bottom, 0.0);
    top = std::min(top, double{kWindowHeight});
    return {static_cast<int>(std::lround(left)), static_cast<int>(std::lround(kWindowHeight - top)),
            static_cast<int>(std::lround(right)), static_cast<int>(std::lround(kWindowHeight - bottom))};
}

std::optional<ScreenRect> Projected(const glm::dvec3& low, const glm::dvec3& high) {
    return ProjectBox(low, high, glm::dmat4(1.0), ExpectedProjection(), kViewport, kWindowWidth,
                      kWindowHeight);
}

void ExpectRectNear(const std::optional<ScreenRect>& observed, const ScreenRect& expected) {
    ASSERT_TRUE(observed) << "reported off screen";
    EXPECT_NEAR(observed->left, expected.left, 1);
    EXPECT_NEAR(observed->top, expected.top, 1);
    EXPECT_NEAR(observed->right, expected.right, 1);
    EXPECT_NEAR(observed->bottom, expected.bottom, 1);
}

TEST(ProjectBoxTest, BoxInFrontMatchesItsProjectedCorners) {
    ExpectRectNear(Projected({-1, 0, -12}, {2, 3, -10}), ProjectedHere({-1, 0, -12}, {2, 3, -10}));
}

TEST(ProjectBoxTest, BoxReachingBehindTheEyeIsCutAtTheNearPlane) {
    // A thin rod from 20 in front of the eye to 5 behind it, just right of the line of sight: only its
    // part from z = -20 to the near plane at z = -1 can be seen.
    ExpectRectNear(Projected({0.1, 0.05, -20}, {0.2, 0.1, 5}),
                   ProjectedHere({0.1, 0.05, -20}, {0.2, 0.1, -1}));
}

struct OffScreenCase {
    const char* name;
    glm::dvec3 low;
    glm::dvec3 high;
};
TOVREL_PRINT_CASE_AS_NAME(OffScreenCase)

const OffScreenCase kOffScreenCases[] = {
    {"BehindTheEye", {-1, -1, 2}, {1, 1, 4}},
    {"BetweenEyeAndNearPlane", {-0.1, -0.1, -0.9}, {0.1, 0.1, -0.5}},
    {"BeyondTheFarPlane", {-1, -1, -1600}, {1, 1, -1550}},
    {"LeftOfTheWindow", {-40, -1, -12}, {-30, 1, -10}},
    {"AboveTheWindow", {-1, 30, -12}, {1, 40, -10}},
};

class ProjectBoxOffScreenTest : public testing::TestWithParam<OffScreenCase> {};

TEST_P(ProjectBoxOffScreenTest, HasNoRectangle) { EXPECT_FALSE(Projected(GetParam().low, GetParam().high)); }

INSTANTIATE_TEST_SUITE_P(Boxes, ProjectBoxOffScreenTest, testing::ValuesIn(kOffScreenCases), CaseName());

// Boxes given in normalised device coordinates (no modelview or projection), whose pixels are worked
// out exactly: the window is 800 x 600, x = viewport x + (ndc + 1) / 2 x its width.
struct PixelEdgeCase {
    const char* name;
    double low_x;
    double high_x;
    glm::ivec4 viewport;
    std::optional<ScreenRect> rect;
};
TOVREL_PRINT_CASE_AS_NAME(PixelEdgeCase)

const PixelEdgeCase kPixelEdgeCases[] = {
    // From x = 10.6 to 10.9: no pixel edge inside, so the pixel its middle falls on, 10.
    {"ThinnerThanAPixel",
     10.6 / 400.0 - 1.0,
     10.9 / 400.0 - 1.0,
     {0, 0, 800, 600},
     ScreenRect{10, 150, 11, 450}},
    {"CutAtTheViewportsLeftEdge", -2.0, 0.0, {100, 0, 600, 600}, ScreenRect{100, 150, 400, 450}},
    {"EndingAtTheWindowsLeftEdge", -2.0, -1.0, {0, 0, 800, 600}, std::nullopt},
};

class ProjectBoxPixelTest : public testing::TestWithParam<PixelEdgeCase> {};

TEST_P(ProjectBoxPixelTest, CoversThePixelsItsEdgesRoundTo) {
    const PixelEdgeCase& row = GetParam();
    const std::optional<ScreenRect> rect =
        ProjectBox({row.low_x, -0.5, -0.5}, {row.high_x, 0.5, 0.5}, glm::dmat4(1.0), glm::dmat4(1.0),
                   row.viewport, 800, 600);
    ASSERT_EQ(rect.has_value(), row.rect.has_value());
    if (!rect) return;
    EXPECT_EQ(rect->left, row.rect->left);
    EXPECT_EQ(rect->top, row.rect->top);
    EXPECT_EQ(rect->right, row.rect->right);
    EXPECT_EQ(rect->bottom, row.rect->bottom);
}

INSTANTIATE_TEST_SUITE_P(Boxes, ProjectBoxPixelTest, testing::ValuesIn(kPixelEdgeCases), CaseName());

// A frame of one cube, well formed unless a test spoils it.
struct MadeUpFrame {
    FrameFacts facts{6, 1, 1, true, kWindowWidth, kWindowHeight, {}, {}};
    std::vector<SolidCall> solids{
        SolidCall{"cube", {{"size", 2.0}}, {}, 1, {1, 0, 0, 1}, true, std::nullopt, std::nullopt}};
    FrameLog log;

    MadeUpFrame() {
        solids[0].modelview = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -20, 1};
        log.clears.push_back({0x4100, 0, 0});  // Colour and depth, before anything is drawn.
        log.matrix_calls.push_back({"glTranslatef", {0, 0, -20}, 0x1700, 0, 0, false});  // The cube's matrix.
        log.at_start = {1, 1};
        log.at_end = StackDepths{1, 1};
    }

    CheckReport Check(const std::string& name) const {
        const FrameReport report = BuildFrameReport(facts, solids, log);
        const auto check = std::find_if(report.checks.begin(), report.checks.end(),
                                        [&](const CheckReport& entry) { return entry.name == name; });
        EXPECT_NE(check, report.checks.end()) << name;
        return check == report.checks.end() ? CheckReport{} : *check;
    }
};

TEST(FrameChecksTest, WellFormedFramePassesAll) {
    const MadeUpFrame frame;
    EXPECT_TRUE(BuildFrameReport(frame.facts, frame.solids, frame.log).AllPassed());
}

TEST(FrameChecksTest, ClearAfterTheFirstSolidFails) {
    MadeUpFrame frame;
    frame.log.clears = {{0x0100, 0, 0}, {0x4000, 1, 0}};  // Depth first, colour only after the cube.
    const CheckReport check = frame.Check(kClearedCheck);
    EXPECT_FALSE(check.ok);
    EXPECT_EQ(check.detail, "colour cleared only after drawing began");
}

TEST(FrameChecksTest, OverflowFailsThoughTheDepthsAgree) {
    MadeUpFrame frame;
    frame.log.at_start = {32, 1};  // A full stack: the failed push leaves the depth as it was.
    frame.log.at_end = StackDepths{32, 1};
    frame.log.stack_faults.push_back({"modelview", true});
    const CheckReport check = frame.Check(kStacksBalancedCheck);
    EXPECT_FALSE(check.ok);
    EXPECT_NE(check.detail.find("modelview stack overflow at glPushMatrix"), std::string::npos)
        << check.detail;
}

TEST(FrameChecksTest, FrameEndingInsideABlockFailsStacksAndErrors) {
    MadeUpFrame frame;
    frame.log.blocks.push_back({0x0004, 3, false, false, 1});  // GL_TRIANGLES, never ended.
    frame.log.ended_inside_block = true;
    frame.log.at_end.reset();
    EXPECT_FALSE(frame.Check(kStacksBalancedCheck).ok);
    const CheckReport errors = frame.Check(kNoGlErrorCheck);
    EXPECT_FALSE(errors.ok);
    EXPECT_EQ(errors.detail, "the frame ended inside glBegin(GL_TRIANGLES) with no glEnd");
}

}  // namespace
