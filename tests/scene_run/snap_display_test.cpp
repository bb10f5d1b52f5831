// tovrel-snap without a usable display: with $DISPLAY unset, empty or naming a server that does not
// exist it draws on a private Xvfb the same picture as on the test's display, and stops that server
// by itself; without Xvfb it names the package; SIGINT and SIGTERM end it with one line, no file and no
// server left. Catches a server left running (or left to die with the tool), a fallback that gives up
// on a dead $DISPLAY, a half-written file on interruption, and an X error cascade when the server goes.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "case_name.h"
#include "program.h"
#include "snap_helpers.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

const std::vector<std::string> kWalkAtTheOrigin{"9", "--frame", "150"};

// A display name no server answers: no socket and no lock file for its number.
std::string DeadDisplay() {
    for (int number = 9000;; ++number) {
        const std::string n = std::to_string(number);
        if (access(("/tmp/.X11-unix/X" + n).c_str(), F_OK) != 0 &&
            access(("/tmp/.X" + n + "-lock").c_str(), F_OK) != 0) {
            return ":" + n;
        }
    }
}

std::string DescribeChildren(const std::vector<pid_t>& children) {
    std::string text;
    for (const pid_t pid : children) text += std::to_string(pid) + " (" + CommandName(pid) + ") ";
    return text;
}

struct DisplayCase {
    const char* name;
    std::optional<std::string> display;  // Nothing: unset.
};
TOVREL_PRINT_CASE_AS_NAME(DisplayCase)

class SnapNoDisplayTest : public testing::TestWithParam<DisplayCase> {};

TEST_P(SnapNoDisplayTest, DrawsTheSamePictureOnAPrivateServerAndStopsIt) {
    AdoptOrphans();
    const TemporaryFolder folder;
    std::vector<std::string> reference_arguments = kWalkAtTheOrigin;
    reference_arguments.insert(reference_arguments.end(), {"-o", folder.File("reference.png")});
    ASSERT_EQ(RunSnap({reference_arguments, "", {}}).ending.status, 0);

    std::vector<std::string> arguments = kWalkAtTheOrigin;
    arguments.insert(arguments.end(), {"-o", folder.File("private.png")});
    const std::string display =
        GetParam().display.value_or("") == "dead" ? DeadDisplay() : GetParam().display.value_or("");
    const SnapResult result =
        RunSnap({arguments,
                 "",
                 {{"DISPLAY", GetParam().display ? std::optional<std::string>(display) : std::nullopt}}});
    EXPECT_TRUE(result.ending.exited);
    EXPECT_EQ(result.ending.status, 0) << result.error;
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.out, folder.File("private.png") + "\n");

    const std::optional<Frame> reference = ReadPng(folder.File("reference.png"));
    const std::optional<Frame> picture = ReadPng(folder.File("private.png"));
    ASSERT_TRUE(reference && picture);
    EXPECT_EQ(picture->width, reference->width);
    EXPECT_EQ(picture->height, reference->height);
    EXPECT_TRUE(picture->rgb == reference->rgb) << "the private server's picture differs from the display's";
    // A server the tool did not stop and wait for would now be ours: orphans come to this process.
    const std::vector<pid_t> left = ChildProcesses();
    EXPECT_TRUE(left.empty()) << "left behind: " << DescribeChildren(left);
}

INSTANTIATE_TEST_SUITE_P(Displays, SnapNoDisplayTest,
                         testing::Values(DisplayCase{"Unset", std::nullopt}, DisplayCase{"Empty", ""},
                                         DisplayCase{"NoSuchServer", "dead"}),
                         CaseName());

TEST(SnapNoXvfbTest, NamesTheDebianPackageAndWritesNothing) {
    const TemporaryFolder folder;
    const TemporaryFolder empty_path;  // A $PATH on which no Xvfb can be found.
    const SnapResult result = RunSnap(
        {{"3", "-o", folder.File("a.png")}, "", {{"DISPLAY", std::nullopt}, {"PATH", empty_path.Path()}}});
    EXPECT_TRUE(result.ending.exited);
    EXPECT_EQ(result.ending.status, 4);
    EXPECT_EQ(result.error, "tovrel-snap: no X display ($DISPLAY is empty) and no Xvfb in " +
                                empty_path.Path() + " (from $PATH): install the Debian package xvfb\n");
    EXPECT_TRUE(folder.Entries().empty()) << testing::PrintToString(folder.Entries());
}

struct InterruptCase {
    const char* name;
    int signal_number;
    int status;
};
TOVREL_PRINT_CASE_AS_NAME(InterruptCase)

class SnapInterruptTest : public testing::TestWithParam<InterruptCase> {};

// A frame far away keeps the tool busy on its private server until the signal comes.
TEST_P(SnapInterruptTest, EndsWithOneLineAndLeavesNoFileNorServer) {
    AdoptOrphans();
    const TemporaryFolder folder;
    const std::unique_ptr<Program> snap = StartSnap(
        {{"3", "--frame", "2000000000", "-o", folder.File("far.png")}, "", {{"DISPLAY", std::nullopt}}});
    const auto serving = [&] {
        const std::vector<pid_t> children = ChildrenOf(snap->Pid());
        return std::any_of(children.begin(), children.end(),
                           [](pid_t child) { return CommandName(child) == "Xvfb"; });
    };
    ASSERT_EQ(snap->WaitUntil(serving), WaitOutcome::kMet)
        << "no private Xvfb appeared: " << snap->Stall() << "; stderr: " << snap->Stderr();
    // The temporary file is made before the frames: once it is there, the tool is into them.
    ASSERT_EQ(snap->WaitUntil([&] { return !folder.Entries().empty(); }), WaitOutcome::kMet)
        << "no temporary file appeared: " << snap->Stall() << "; stderr: " << snap->Stderr();
    std::this_thread::sleep_for(milliseconds(300));  // Some frames in.
    ASSERT_TRUE(snap->IsRunning()) << snap->Stderr();
    kill(snap->Pid(), GetParam().signal_number);
    const std::optional<Ending> ending = snap->WaitForEnd();
    ASSERT_TRUE(ending) << "the tool kept running; " << snap->Stall();
    EXPECT_TRUE(ending->exited) << "ended by signal " << ending->status;
    EXPECT_EQ(ending->status, GetParam().status);
    EXPECT_EQ(snap->Stderr(), "tovrel-snap: interrupted\n");
    EXPECT_EQ(snap->Stdout(), "");
    EXPECT_TRUE(folder.Entries().empty()) << "left behind: " << testing::PrintToString(folder.Entries());
    const std::vector<pid_t> left = ChildProcesses();
    EXPECT_TRUE(left.empty()) << "left behind: " << DescribeChildren(left);
}

INSTANTIATE_TEST_SUITE_P(Signals, SnapInterruptTest,
                         testing::Values(InterruptCase{"Interrupt", SIGINT, 130},
                                         InterruptCase{"Terminate", SIGTERM, 143}),
                         CaseName());

}  // namespace
