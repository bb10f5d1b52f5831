// What tovrel-snap draws: its frame 1 is the very picture tovrel's own window shows, frame N is the
// N-th frame (the spinning pillar's faces where its angle puts them, the walking figure at the origin
// at frame 150), and the cheap frames before N change nothing against drawing every frame in full.
// Catches a window or framebuffer set up unlike the program's, a frame counted one off or not at all,
// and scissor or other state of the cheap frames left behind in the frame that is kept.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "case_name.h"
#include "program.h"
#include "snap_helpers.h"
#include "view.h"

namespace {

using std::chrono::seconds;

const glm::dvec3 kEye{5, 10, 50};
const glm::dvec3 kLight{-150, 150, 300};  // Light 0, placed under the camera: fixed in the world.
constexpr double kGlobalAmbient = 0.2;    // The default global ambient light, on the red material.

Frame Snap(const TemporaryFolder& folder, const std::vector<std::string>& arguments,
           const std::vector<std::pair<std::string, std::optional<std::string>>>& environment = {}) {
    const std::string path = folder.File("frame " + std::to_string(folder.Entries().size()) + ".png");
    std::vector<std::string> with_output = arguments;
    with_output.insert(with_output.end(), {"-o", path});
    const SnapResult result = RunSnap({with_output, "", environment});
    EXPECT_EQ(result.ending.status, 0) << result.error;
    std::optional<Frame> frame = ReadPng(path);
    EXPECT_TRUE(frame) << "no PNG at " << path;
    return frame.value_or(Frame{});
}

int DifferingPixels(const Frame& a, const Frame& b) {
    if (a.width != b.width || a.height != b.height) return a.width * a.height + 1;
    int differing = 0;
    for (std::size_t i = 0; i < a.rgb.size(); i += 3) {
        differing += std::equal(&a.rgb[i], &a.rgb[i] + 3, &b.rgb[i]) ? 0 : 1;
    }
    return differing;
}

class SnapToolEqualsProgramTest : public testing::TestWithParam<int> {};

// The program's window, once it has drawn, against the tool's frame 1: the same picture, pixel for
// pixel. Both scenes draw the same picture on every frame, so any drawn frame of the window is frame 1.
TEST_P(SnapToolEqualsProgramTest, FrameOneIsTheWindowsPicture) {
    const std::string number = std::to_string(GetParam());
    std::vector<unsigned long> window_picture;
    {
        Program program({TOVREL_PROGRAM, number});
        XConnection x;
        const auto window = x.WaitForWindow("Tovrel", program);
        ASSERT_TRUE(window) << "tovrel showed no window; " << program.Stall();
        const auto picture = x.DrawnPicture(*window, program);
        ASSERT_TRUE(picture) << "tovrel's window showed no drawn frame; " << program.Stall();
        window_picture = *picture;
        x.PressKey(*window, XK_q);
        EXPECT_TRUE(program.WaitForEnd());
    }
    const TemporaryFolder folder;
    const Frame snap = Snap(folder, {number});
    ASSERT_EQ(snap.width, kWindowWidth) << "no picture";
    ASSERT_EQ(window_picture.size(),
              static_cast<std::size_t>(snap.width) * static_cast<std::size_t>(snap.height));
    int differing = 0;
    for (int y = 0; y < snap.height; ++y) {
        for (int x = 0; x < snap.width; ++x) {
            const Rgb colour = snap.At(x, snap.height - 1 - y);  // The screenshot's rows start at the top.
            const auto channel = [](float value) {
                return static_cast<unsigned long>(std::lround(value * 255.0f));
            };
            const unsigned long packed = channel(colour.r) << 16 | channel(colour.g) << 8 | channel(colour.b);
            differing +=
                packed == window_picture[static_cast<std::size_t>(y) * static_cast<std::size_t>(snap.width) +
                                         static_cast<std::size_t>(x)]
                    ? 0
                    : 1;
        }
    }
    EXPECT_EQ(differing, 0) << "pixels of tovrel-snap's frame 1 that differ from tovrel's window";
}

INSTANTIATE_TEST_SUITE_P(Scenes, SnapToolEqualsProgramTest, testing::Values(0, 2), SceneNumberName());

glm::dvec3 TurnedAboutY(double degrees, const glm::dvec3& v) {
    const double a = glm::radians(degrees);
    return {v.x * std::cos(a) + v.z * std::sin(a), v.y, -v.x * std::sin(a) + v.z * std::cos(a)};
}

// The red of a lit side face at a point: ambient plus diffuse light, no specular, clamped at 1.
float LitRed(const glm::dvec3& normal, const glm::dvec3& point) {
    const double diffuse = std::max(0.0, glm::dot(normal, glm::normalize(kLight - point)));
    return static_cast<float>(std::min(1.0, kGlobalAmbient + diffuse));
}

class SnapSpinningPillarFrameTest : public testing::TestWithParam<int> {};

// Frame N of scene 3 turns the pillar (N - 1) degrees: each side face facing the eye, probed across
// its width and height, shows the shade its turned normal gets, and the pillar's outline ends where
// its turned corners put it. A quarter turn (frame 91) brings the face that was on the left to the
// front and the front face to the right side; the square pillar then looks as it does at frame 1,
// and the eighth turns between show two faces of unequal shade and a wider outline.
TEST_P(SnapSpinningPillarFrameTest, ShowsThePillarTurnedByOneDegreeAFrame) {
    const int frame_number = GetParam();
    const double degrees = frame_number - 1;
    const TemporaryFolder folder;
    const Frame frame = Snap(folder, {"3", "--frame", std::to_string(frame_number)});
    ASSERT_EQ(frame.width, kWindowWidth) << "no picture";
    const glm::dmat4 view = StandardView();
    int probes = 0;
    for (const glm::dvec3 unturned :
         {glm::dvec3(1, 0, 0), glm::dvec3(0, 0, 1), glm::dvec3(-1, 0, 0), glm::dvec3(0, 0, -1)}) {
        const glm::dvec3 normal = TurnedAboutY(degrees, unturned);
        const glm::dvec3 across = TurnedAboutY(degrees, glm::dvec3(-unturned.z, 0, unturned.x));
        if (glm::dot(normal, kEye - normal) <= 0) continue;  // Faces away from the eye.
        for (const double height : {2.0, 5.0, 8.0}) {
            const glm::dvec3 up(0, height, 0);
            const WindowPoint edge_a = Project(view, normal - across + up);
            const WindowPoint edge_b = Project(view, normal + across + up);
            for (const double s : {-0.6, -0.3, 0.0, 0.3, 0.6}) {
                const glm::dvec3 point = normal + s * across + up;
                const WindowPoint pixel = Project(view, point);
                // Three pixels clear of the face's edges, or not probed: thin faces seen edge-on.
                if (std::min(std::abs(pixel.x - edge_a.x), std::abs(pixel.x - edge_b.x)) < 4) continue;
                EXPECT_TRUE(PixelIs(frame, pixel.x, pixel.y, Rgb{LitRed(normal, point), 0.0f, 0.0f}))
                    << "face of normal (" << normal.x << ", " << normal.z << ") at s = " << s
                    << ", y = " << height;
                ++probes;
            }
        }
    }
    EXPECT_GE(probes, 12) << "too few probes landed on faces";
    // The outline: the background a few pixels beyond the leftmost and rightmost corner at mid-height.
    int left = frame.width;
    int right = 0;
    for (const glm::dvec3 corner :
         {glm::dvec3(1, 5, 1), glm::dvec3(1, 5, -1), glm::dvec3(-1, 5, 1), glm::dvec3(-1, 5, -1)}) {
        const WindowPoint pixel = Project(view, TurnedAboutY(degrees, corner));
        left = std::min(left, pixel.x);
        right = std::max(right, pixel.x);
    }
    const int mid_height = Project(view, glm::dvec3(0, 5, 0)).y;
    EXPECT_TRUE(PixelIs(frame, left - 3, mid_height, kWhite)) << "left of the outline";
    EXPECT_TRUE(PixelIs(frame, right + 3, mid_height, kWhite)) << "right of the outline";
    EXPECT_TRUE(PixelIsLitRed(frame, left + 3, mid_height)) << "inside the left end of the outline";
    EXPECT_TRUE(PixelIsLitRed(frame, right - 3, mid_height)) << "inside the right end of the outline";
}

// 0, 30, 45, 60 and 90 degrees: turned one way the faces' shades differ from the other way round.
INSTANTIATE_TEST_SUITE_P(Frames, SnapSpinningPillarFrameTest, testing::Values(1, 31, 46, 61, 91),
                         [](const testing::TestParamInfo<int>& row) {
                             return "Frame" + std::to_string(row.param);
                         });

// At frame 150 the walking figure, 0.1 along each axis a frame from (-15, 0, 15), stands at
// (-0.1, 0, 0.1): its head, a sphere of radius 2 centred 6 up, and its torso are where that puts them,
// with nothing but background a little beyond the head.
TEST(SnapWalkingFigureFrameTest, FrameOneHundredFiftyShowsTheFigureAtTheOrigin) {
    const TemporaryFolder folder;
    const Frame frame = Snap(folder, {"9", "--frame", "150"});
    ASSERT_EQ(frame.width, kWindowWidth) << "no picture";
    const glm::dmat4 view = StandardView();
    const double x = -15.0 + 149 * 0.1;
    const glm::dvec3 head(x, 6, -x);
    const glm::dvec3 right = glm::normalize(glm::cross(-kEye, glm::dvec3(0, 1, 0)));  // The screen's right.
    for (const double offset : {-1.2, 0.0, 1.2}) {
        const WindowPoint pixel = Project(view, head + offset * right);
        EXPECT_TRUE(PixelIsLitRed(frame, pixel.x, pixel.y)) << "head, " << offset << " right of its centre";
    }
    for (const double offset : {-3.0, 3.0}) {
        const WindowPoint pixel = Project(view, head + offset * right);
        EXPECT_TRUE(PixelIs(frame, pixel.x, pixel.y, kWhite)) << "beside the head, " << offset << " right";
    }
    // The torso's face towards +z in the figure's frame, turned 45 degrees about y: its middle.
    const glm::dmat4 figure = glm::rotate(glm::translate(glm::dmat4(1), glm::dvec3(x, 0, -x)),
                                          glm::radians(45.0), glm::dvec3(0, 1, 0));
    for (const glm::dvec3 local : {glm::dvec3(0.5, 1, 2), glm::dvec3(1.2, -2, 2)}) {
        const WindowPoint pixel = Project(view, glm::dvec3(figure * glm::dvec4(local, 1)));
        EXPECT_TRUE(PixelIsLitRed(frame, pixel.x, pixel.y))
            << "torso at (" << local.x << ", " << local.y << ", " << local.z << ") in the figure's frame";
    }
}

// Frame 200 of the walk through the cheap frames against every frame drawn in full into the window
// and swapped, as the program draws them (TOVREL_SNAP_FULL_FRAMES=1, a test aid): identical pixels.
TEST(SnapCheapFramesTest, ChangeNothingAgainstFramesDrawnInFull) {
    const TemporaryFolder folder;
    const Frame cheap = Snap(folder, {"9", "--frame", "200"});
    const Frame full = Snap(folder, {"9", "--frame", "200"}, {{"TOVREL_SNAP_FULL_FRAMES", "1"}});
    ASSERT_EQ(cheap.width, 800);
    ASSERT_EQ(cheap.height, 600);
    EXPECT_EQ(DifferingPixels(cheap, full), 0) << "pixels that differ";
    const Frame earlier = Snap(folder, {"9", "--frame", "199"});
    EXPECT_GT(DifferingPixels(cheap, earlier), 100) << "frames 199 and 200 should differ: the figure walks";
}

// --explain --frames --pictures: each frame's picture beside its report, pixel for pixel the one
// --frame N writes, named by its frame, and the report on standard output as without it.
TEST(SnapExplainPicturesTest, AreTheFramesAsTheyAreSnappedOneByOne) {
    const TemporaryFolder folder;
    const std::string pictures = folder.File("pictures");
    std::filesystem::create_directories(pictures);
    const SnapResult with =
        RunSnap({{"9", "--explain", "--frames", "198:202:2", "--json", "--pictures", pictures}, "", {}});
    ASSERT_EQ(with.ending.status, 0) << with.error;
    const SnapResult without = RunSnap({{"9", "--explain", "--frames", "198:202:2", "--json"}, "", {}});
    EXPECT_EQ(with.out, without.out) << "the report changed";
    EXPECT_EQ(folder.Entries().size(), 1U);
    for (const int frame : {198, 200, 202}) {
        SCOPED_TRACE(frame);
        const std::optional<Frame> written = ReadPng(pictures + "/" + std::to_string(frame) + ".png");
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(DifferingPixels(*written, Snap(folder, {"9", "--frame", std::to_string(frame)})), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(pictures + "/199.png")) << "a frame not asked for";
}

}  // namespace
