// A run of tovrel-snap that is stopped leaves nothing behind: every signal that would end it and can be
// caught ends it with one line and 128 + the signal, its temporary removed; after SIGKILL, which cannot be
// caught, the next run in the folder removes the temporary by the process id in its name. Catches a signal
// left to its default action, a temporary left behind, and a sweep that takes what is not its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "case_name.h"
#include "program.h"
#include "snap_helpers.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The files and folders under a folder, relative to it, sorted: a temporary anywhere in it shows.
std::vector<std::string> Tree(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        names.push_back(std::filesystem::relative(entry.path(), folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Temporaries(const std::string& folder) {
    std::vector<std::string> found;
    for (const std::string& name : Tree(folder)) {
        if (std::filesystem::path(name).filename().string().rfind(".tovrel-snap-", 0) == 0)
            found.push_back(name);
    }
    return found;
}

constexpr char kFolderMark[] = "{folder}";

std::vector<std::string> InFolder(std::vector<std::string> arguments, const TemporaryFolder& folder) {
    for (std::string& argument : arguments) {
        const std::size_t at = argument.find(kFolderMark);
        if (at != std::string::npos) argument.replace(at, sizeof kFolderMark - 1, folder.Path());
    }
    return arguments;
}

// Waits until the run has made its temporary, so that a signal finds something to clean up.
::testing::AssertionResult TemporaryAppears(const TemporaryFolder& folder,
                                            const std::function<bool()>& running) {
    const auto deadline = std::chrono::steady_clock::now() + seconds(30);
    while (std::chrono::steady_clock::now() < deadline && running()) {
        if (!Temporaries(folder.Path()).empty()) return testing::AssertionSuccess();
        std::this_thread::sleep_for(milliseconds(10));
    }
    return testing::AssertionFailure() << "no temporary appeared";
}

struct SignalCase {
    const char* name;
    std::vector<std::string> arguments;
    int signal_number;
};
TOVREL_PRINT_CASE_AS_NAME(SignalCase)

class SnapSignalTest : public testing::TestWithParam<SignalCase> {};

TEST_P(SnapSignalTest, EndsWithOneLineAndLeavesNoTemporary) {
    const TemporaryFolder folder;
    const std::unique_ptr<Program> snap = StartSnap({InFolder(GetParam().arguments, folder), "", {}});
    ASSERT_TRUE(TemporaryAppears(folder, [&] { return snap->IsRunning(); })) << snap->Stderr();
    std::this_thread::sleep_for(milliseconds(300));  // Into the frames.
    ASSERT_TRUE(snap->IsRunning()) << snap->Stderr();
    kill(snap->Pid(), GetParam().signal_number);
    const std::optional<Ending> ending = snap->WaitForEnd(seconds(20));
    ASSERT_TRUE(ending) << "the tool kept running";
    EXPECT_TRUE(ending->exited) << "ended by signal " << ending->status;
    EXPECT_EQ(ending->status, 128 + GetParam().signal_number);
    EXPECT_EQ(snap->Stderr(), "tovrel-snap: interrupted\n");
    EXPECT_EQ(snap->Stdout(), "");
    EXPECT_TRUE(folder.Entries().empty()) << "left behind: " << testing::PrintToString(folder.Entries());
}

const std::vector<std::string> kFarPicture{"3", "--frame", "2000000000", "-o", "{folder}/far.png"};
const std::vector<std::string> kLongGif{"3", "--frames", "1:3600", "--gif", "{folder}/long.gif"};

INSTANTIATE_TEST_SUITE_P(Signals, SnapSignalTest,
                         testing::Values(SignalCase{"HangUp", kFarPicture, SIGHUP},
                                         SignalCase{"BrokenPipe", kFarPicture, SIGPIPE},
                                         SignalCase{"Quit", kFarPicture, SIGQUIT},
                                         SignalCase{"HangUpDuringAGif", kLongGif, SIGHUP},
                                         SignalCase{"UserSignalDuringAGif", kLongGif, SIGUSR1}),
                         CaseName());

// SIGKILL cannot be caught: the next run in the folder removes what the killed one left, by the process id
// in its name, and nothing of a run still alive nor any file not named as ours.
TEST(SnapStaleTemporaryTest, NextRunRemovesWhatAKilledRunLeft) {
    const TemporaryFolder folder;
    const std::unique_ptr<Program> killed = StartSnap({InFolder(kFarPicture, folder), "", {}});
    ASSERT_TRUE(TemporaryAppears(folder, [&] { return killed->IsRunning(); })) << killed->Stderr();
    kill(killed->Pid(), SIGKILL);
    ASSERT_TRUE(killed->WaitForEnd(seconds(10)));
    const std::vector<std::string> left = Temporaries(folder.Path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind(".tovrel-snap-" + std::to_string(killed->Pid()) + "-", 0), 0u) << left[0];

    const std::string alive = ".tovrel-snap-" + std::to_string(getpid()) + "-AbCdEf";
    const std::vector<std::string> kept{alive, ".tovrel-snap-AbCdEf", ".tovrel-snap-x-AbCdEf"};
    for (const std::string& name : kept) std::ofstream(folder.File(name)) << "not the tool's to remove";
    const SnapResult result = RunSnap({{"3", "-o", folder.File("next.png")}, "", {}});
    EXPECT_EQ(result.ending.status, 0) << result.error;
    std::vector<std::string> expected = kept;
    expected.push_back("next.png");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.Entries(), expected);
}

}  // namespace
