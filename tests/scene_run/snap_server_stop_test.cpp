// The private X server of tovrel-snap is asked to end with SIGTERM and waited for, both when the tool
// ends by itself and when SIGTERM ends the tool mid-run; never left to the SIGKILL that follows a
// timeout, nor to end after the tool. The tool finds a wrapper named Xvfb first on $PATH, which runs
// the real server and notes in a log the SIGTERM it gets and the end of the server. Catches a server
// that is not sent SIGTERM (the tool then waits five seconds and kills it), one not waited for, and
// an interruption that leaves it running.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "case_name.h"
#include "program.h"
#include "snap_helpers.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The first Xvfb on $PATH; empty when there is none.
std::string RealXvfb() {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        std::string candidate = folder + "/Xvfb";
        if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A folder holding the wrapper, to put first on $PATH, and the wrapper's log.
class XvfbWrapper {
public:
    explicit XvfbWrapper(const std::string& real) {
        const std::string script = folder_.File("Xvfb");
        std::ofstream out(script);
        out << "#!/bin/bash\n"
            << "log='" << Log() << "'\n"
            << "trap 'echo TERM >>\"$log\"; kill -TERM \"$server\"; wait \"$server\"; echo ended >>\"$log\"; "
               "exit 0' TERM\n"
            << "'" << real << "' \"$@\" &\n"
            << "server=$!\n"
            << "echo started >>\"$log\"\n"
            << "wait \"$server\"\n"
            << "echo 'ended by itself' >>\"$log\"\n";
        out.close();
        chmod(script.c_str(), 0755);
    }
    std::string Path() const {
        const char* path = std::getenv("PATH");
        return folder_.Path() + (path != nullptr ? ":" + std::string(path) : "");
    }
    std::string Log() const { return folder_.File("log"); }
    std::vector<std::string> Events() const {
        std::vector<std::string> lines;
        std::istringstream in(ReadAll(Log()));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    TemporaryFolder folder_;
};

// Ends and reaps what a failed run left to this process, so that no server outlives the test.
void EndLeftovers() {
    for (const pid_t pid : ChildProcesses()) {
        ADD_FAILURE() << "left behind: " << pid << " (" << CommandName(pid) << ")";
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

const std::vector<std::string> kServerStopped{"started", "TERM", "ended"};

TEST(SnapServerStopTest, EndingByItselfStopsTheServerWithSigterm) {
    const std::string real = RealXvfb();
    if (real.empty()) GTEST_SKIP() << "no Xvfb";
    AdoptOrphans();
    const XvfbWrapper wrapper(real);
    const TemporaryFolder folder;
    const SnapResult result = RunSnap({{"3", "--frame", "2", "-o", folder.File("a.png")},
                                       "",
                                       {{"DISPLAY", std::nullopt}, {"PATH", wrapper.Path()}}});
    EXPECT_EQ(result.ending.status, 0) << result.error;
    EXPECT_EQ(wrapper.Events(), kServerStopped) << "the server's log";
    EndLeftovers();
}

TEST(SnapServerStopTest, SigtermStopsTheServerBeforeTheToolEnds) {
    const std::string real = RealXvfb();
    if (real.empty()) GTEST_SKIP() << "no Xvfb";
    AdoptOrphans();
    const XvfbWrapper wrapper(real);
    const TemporaryFolder folder;
    const std::unique_ptr<Program> snap =
        StartSnap({{"3", "--frame", "2000000000", "-o", folder.File("far.png")},
                   "",
                   {{"DISPLAY", std::nullopt}, {"PATH", wrapper.Path()}}});
    snap->WaitUntil([&] { return !wrapper.Events().empty(); });
    ASSERT_EQ(wrapper.Events(), std::vector<std::string>{"started"}) << snap->Stderr();
    std::this_thread::sleep_for(milliseconds(1000));  // Into the frames.
    ASSERT_TRUE(snap->IsRunning()) << snap->Stderr();
    kill(snap->Pid(), SIGTERM);
    const std::optional<Ending> ending = snap->WaitForEnd();
    ASSERT_TRUE(ending) << "the tool kept running; " << snap->Stall();
    EXPECT_TRUE(ending->exited);
    EXPECT_EQ(ending->status, 143);
    // The log is complete when the tool has ended: it waited for the server.
    EXPECT_EQ(wrapper.Events(), kServerStopped) << "the server's log";
    EndLeftovers();
}

// A server that ignores SIGTERM (this one never even starts) is killed after its grace: an interrupted
// tool still ends, and ends it.
TEST(SnapServerStopTest, ServerThatIgnoresSigtermIsKilled) {
    AdoptOrphans();
    const TemporaryFolder fake;
    const std::string pid_file = fake.File("pid");
    {
        std::ofstream out(fake.File("Xvfb"));
        out << "#!/bin/sh\ntrap '' TERM\necho $$ >'" << pid_file << "'\nexec sleep 300\n";
    }
    chmod(fake.File("Xvfb").c_str(), 0755);
    const char* path = std::getenv("PATH");
    const TemporaryFolder folder;
    const std::unique_ptr<Program> snap =
        StartSnap({{"3", "--frame", "2", "-o", folder.File("a.png")},
                   "",
                   {{"DISPLAY", std::nullopt}, {"PATH", fake.Path() + ":" + (path != nullptr ? path : "")}}});
    snap->WaitUntil([&] { return !ReadAll(pid_file).empty(); });
    const pid_t server = static_cast<pid_t>(std::atol(ReadAll(pid_file).c_str()));
    ASSERT_GT(server, 0) << "the fake server never started: " << snap->Stderr();
    kill(snap->Pid(), SIGTERM);
    const std::optional<Ending> ending = snap->WaitForEnd();
    if (!ending) kill(server, SIGKILL);
    ASSERT_TRUE(ending) << "the tool hung on a server that ignores SIGTERM";
    EXPECT_TRUE(ending->exited);
    EXPECT_EQ(ending->status, 143);
    EXPECT_NE(kill(server, 0), 0) << "the server outlived the tool";
    EndLeftovers();
}

}  // namespace
