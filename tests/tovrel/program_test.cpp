// The real program as a user starts it: the usage line without an argument; under X, the window's
// title, size and place, the keys that end it, and the scene that odd command lines select.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "case_name.h"
#include "program.h"

// After GoogleTest: Xlib's macros (None, Bool) would break its headers.
#include <GL/glx.h>
#include <X11/Xutil.h>

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr char kTitle[] = "Tovrel";

TEST(ProgramTest, NoArgumentPrintsUsageOnlyAndSucceeds) {
    Program program({TOVREL_PROGRAM});
    const auto ending = program.WaitForEnd();
    ASSERT_TRUE(ending) << "the program did not end";
    EXPECT_TRUE(ending->exited);
    EXPECT_EQ(ending->status, 0);
    EXPECT_EQ(program.Stdout(), "Usage: test <test_num>\n");
    EXPECT_EQ(program.Stderr(), "");
}

// A started program with its window on screen.
class RunningProgramTest : public testing::Test {
protected:
    void Start(const std::vector<std::string>& arguments) {
        std::vector<std::string> command{TOVREL_PROGRAM};
        command.insert(command.end(), arguments.begin(), arguments.end());
        program_ = std::make_unique<Program>(command);
        const auto window = x_.WaitForWindow(kTitle, *program_);
        ASSERT_TRUE(window) << "no window titled \"" << kTitle << "\" appeared; " << program_->Stall();
        window_ = *window;
    }

    // The window's picture once the program has drawn a frame into it. A cold shader cache can delay
    // the first frame well past the window's appearance; an undrawn window must never count.
    std::vector<unsigned long> DrawnPicture() {
        auto picture = x_.DrawnPicture(window_, *program_);
        EXPECT_TRUE(picture) << "the window showed no drawn frame; " << program_->Stall();
        return picture.value_or(std::vector<unsigned long>{});
    }

    void ExpectEndsWithStatusZero() {
        const auto ending = program_->WaitForEnd();
        ASSERT_TRUE(ending) << "the program kept running; " << program_->Stall();
        EXPECT_TRUE(ending->exited) << "ended by signal " << ending->status;
        EXPECT_EQ(ending->status, 0);
    }

    XConnection x_;
    std::unique_ptr<Program> program_;
    Window window_ = 0;
};

TEST_F(RunningProgramTest, OpensTheTitledWindowAtItsSizeAndPlace) {
    Start({"0"});
    const WindowGeometry geometry = x_.Geometry(window_);
    EXPECT_EQ(geometry.width, 800);
    EXPECT_EQ(geometry.height, 600);
    EXPECT_EQ(geometry.x, 100);
    EXPECT_EQ(geometry.y, 100);
}

// What the window's visual offers for GL drawing, read from the X server.
struct VisualCapabilities {
    int rgba = 0;
    int double_buffer = 0;
    int depth_bits = 0;
};

// The GLX capabilities of a window's visual, through a connection of the test's own (retried while
// the server is busy); nothing if the server will not say.
std::optional<VisualCapabilities> CapabilitiesOf(Window window) {
    Display* display = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + kStallLimit;
    while (display == nullptr && std::chrono::steady_clock::now() < deadline) {
        display = XOpenDisplay(nullptr);
        if (display == nullptr) std::this_thread::sleep_for(milliseconds(50));
    }
    if (display == nullptr) return std::nullopt;
    std::optional<VisualCapabilities> capabilities;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) != 0) {
        XVisualInfo wanted{};
        wanted.visualid = XVisualIDFromVisual(attributes.visual);
        int count = 0;
        if (XVisualInfo* info = XGetVisualInfo(display, VisualIDMask, &wanted, &count)) {
            VisualCapabilities read;
            if (glXGetConfig(display, info, GLX_RGBA, &read.rgba) == 0 &&
                glXGetConfig(display, info, GLX_DOUBLEBUFFER, &read.double_buffer) == 0 &&
                glXGetConfig(display, info, GLX_DEPTH_SIZE, &read.depth_bits) == 0) {
                capabilities = read;
            }
            XFree(info);
        }
    }
    XCloseDisplay(display);
    return capabilities;
}

// RGB colour, a back buffer to swap and a depth buffer: without the depth buffer the solids cover one
// another in drawing order, without the back buffer each frame is seen while it is drawn.
TEST_F(RunningProgramTest, DrawsInADoubleBufferedRgbWindowWithDepth) {
    Start({"0"});
    const std::optional<VisualCapabilities> capabilities = CapabilitiesOf(window_);
    ASSERT_TRUE(capabilities) << "the X server did not describe the window's visual";
    EXPECT_TRUE(capabilities->rgba) << "colour index instead of RGB";
    EXPECT_TRUE(capabilities->double_buffer) << "no back buffer";
    EXPECT_GT(capabilities->depth_bits, 0) << "no depth buffer";
    x_.PressKey(window_, XK_q);
    ExpectEndsWithStatusZero();
}

struct EndingKey {
    const char* name;
    unsigned long key_symbol;
};
TOVREL_PRINT_CASE_AS_NAME(EndingKey)

class EndingKeyTest : public RunningProgramTest, public testing::WithParamInterface<EndingKey> {};

TEST_P(EndingKeyTest, EndsTheProgramWithStatusZero) {
    Start({"1"});
    x_.PressKey(window_, GetParam().key_symbol);
    ExpectEndsWithStatusZero();
}

INSTANTIATE_TEST_SUITE_P(Keys, EndingKeyTest,
                         testing::Values(EndingKey{"LowerCaseQ", XK_q}, EndingKey{"Escape", XK_Escape}),
                         CaseName());

class DrawingSceneTest : public RunningProgramTest, public testing::WithParamInterface<int> {};

bool ShowsBackgroundAndAxes(const std::vector<unsigned long>& picture) {
    for (const unsigned long colour : {0xFFFFFFul, 0xFF0000ul, 0x00FF00ul, 0x0000FFul}) {
        if (std::find(picture.begin(), picture.end(), colour) == picture.end()) return false;
    }
    return true;
}

// Each drawing scene fills the window with its white background and the axes' pure colours, and
// ends on q. (Where the models stand is for the frame probes; the walking figure leaves the window
// within a moment at full speed.)
TEST_P(DrawingSceneTest, DrawsAndEndsOnQ) {
    Start({std::to_string(GetParam())});
    const WaitOutcome drawn =
        program_->WaitUntil([&] { return ShowsBackgroundAndAxes(x_.Screenshot(window_)); });
    EXPECT_EQ(drawn, WaitOutcome::kMet)
        << "the window never showed white with red, green and blue axes; " << program_->Stall();
    x_.PressKey(window_, XK_q);
    ExpectEndsWithStatusZero();
}

INSTANTIATE_TEST_SUITE_P(Scenes, DrawingSceneTest, testing::Values(1, 2, 3, 4, 5, 6, 7, 9),
                         SceneNumberName());

TEST_F(RunningProgramTest, OtherKeysLeaveItRunning) {
    Start({"1"});
    for (const int key_symbol : {XK_Q, XK_a, XK_space, XK_Return, XK_1}) {
        x_.PressKey(window_, static_cast<KeySym>(key_symbol));
    }
    EXPECT_FALSE(program_->WaitForEnd(seconds(1))) << "a key other than q or Esc ended the program";
    x_.PressKey(window_, XK_q);  // Still listening after the ignored keys.
    ExpectEndsWithStatusZero();
}

// The still scenes and the default scene look different, so the comparisons below, which hold a
// command line's picture against that of its plain number, cannot pass on a program that shows one
// scene for every number (as one that read the wrong argument would).
TEST_F(RunningProgramTest, EachNumberShowsItsOwnScene) {
    const std::vector<std::string> numbers{"0", "1", "2"};
    std::vector<std::vector<unsigned long>> pictures;
    for (const std::string& number : numbers) {
        Start({number});
        pictures.push_back(DrawnPicture());
        x_.PressKey(window_, XK_q);
        ExpectEndsWithStatusZero();
    }
    for (std::size_t a = 0; a < pictures.size(); ++a) {
        for (std::size_t b = a + 1; b < pictures.size(); ++b) {
            EXPECT_NE(pictures[a], pictures[b])
                << "scenes " << numbers[a] << " and " << numbers[b] << " show the same picture";
        }
    }
}

struct CommandLineCase {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> same_picture_as;
};
TOVREL_PRINT_CASE_AS_NAME(CommandLineCase)

class CommandLineTest : public RunningProgramTest, public testing::WithParamInterface<CommandLineCase> {};

// Each command line must show the very picture that its plain counterpart shows.
TEST_P(CommandLineTest, SelectsTheSceneOfItsNumber) {
    Start(GetParam().same_picture_as);
    const std::vector<unsigned long> reference = DrawnPicture();
    x_.PressKey(window_, XK_q);
    ExpectEndsWithStatusZero();

    Start(GetParam().arguments);
    const std::vector<unsigned long> picture = DrawnPicture();
    ASSERT_EQ(picture.size(), reference.size());
    int differing = 0;
    for (std::size_t i = 0; i < picture.size(); ++i) differing += picture[i] != reference[i] ? 1 : 0;
    EXPECT_EQ(differing, 0) << "pixels that differ from the picture of the plain command line";
    EXPECT_TRUE(program_->IsRunning());
    x_.PressKey(window_, XK_q);
    ExpectEndsWithStatusZero();
}

const std::vector<std::string> kDefaultScene{"0"};

INSTANTIATE_TEST_SUITE_P(
    CommandLines, CommandLineTest,
    testing::Values(CommandLineCase{"GlutOptionOnly", {"-sync"}, kDefaultScene},
                    CommandLineCase{"WrapsUnderAtoi", {"4294967297"}, kDefaultScene},
                    CommandLineCase{"ElevenDigits", {"99999999999"}, kDefaultScene},
                    CommandLineCase{"NegativeElevenDigits", {"-99999999999"}, kDefaultScene},
                    CommandLineCase{"ThousandDigits", {std::string(1000, '9')}, kDefaultScene},
                    CommandLineCase{"SpacedZero", {"  0"}, kDefaultScene},
                    CommandLineCase{"AboveRange", {"22"}, kDefaultScene},
                    CommandLineCase{"Negative", {"-3"}, kDefaultScene},
                    CommandLineCase{"Letters", {"abc"}, kDefaultScene},
                    CommandLineCase{"HundredThousandDigits", {std::string(100000, '9')}, kDefaultScene},
                    CommandLineCase{"NotUtf8", {"\xc3\x28\xff"}, kDefaultScene},
                    CommandLineCase{"GlutOptionThenNumber", {"-sync", "2"}, {"2"}},
                    CommandLineCase{"OnlyTheFirstNumberCounts", {"1", "9"}, {"1"}},
                    CommandLineCase{"DigitsThenText", {"2x"}, {"2"}},
                    CommandLineCase{
                        "DigitThenHundredThousandCharacters", {"1" + std::string(99999, 'z')}, {"1"}},
                    CommandLineCase{"DigitThenNotUtf8", {"2\xfe\xff"}, {"2"}}),
    CaseName());

}  // namespace
