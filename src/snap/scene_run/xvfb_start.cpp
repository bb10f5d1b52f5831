/*
 * Finds an Xvfb program, builds its arguments, reads the display number it announces and waits for
 * it to end. A caller builds the XvfbCommand before forking; the child moves the pipe's writing
 * end to the agreed descriptor and runs the program, while the parent reads the number from the
 * other end. Both waits have steady-clock deadlines, so a server that hangs cannot hold the caller
 * forever.
 */
#include "snap/scene_run/xvfb_start.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kStartTimeout{30000};  // Generous: a loaded machine starts Xvfb slowly.
constexpr milliseconds kStopTimeout{5000};
constexpr std::size_t kLongestNumberLine = 32;

bool WaitedFor(pid_t pid, milliseconds timeout) {
    const auto deadline = steady_clock::now() + timeout;
    for (;;) {
        const pid_t done = waitpid(pid, nullptr, WNOHANG);
        // A waitpid failure other than an interruption, such as no such child, also counts as
        // ended: there is nothing left to wait for.
        if (done == pid || (done < 0 && errno != EINTR)) return true;
        if (steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(milliseconds(10));
    }
}

}  // namespace

std::string FindXvfb(const std::vector<std::string>& folders) {
    for (const std::string& folder : folders) {
        std::string candidate = folder + "/Xvfb";
        struct stat status {};
        // The plain-file test is needed beside X_OK, which a directory with search permission
        // passes too.
        if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
            access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return "";
}

XvfbCommand::XvfbCommand(const std::string& xvfb, std::vector<std::string> extra) {
    // -noreset: the server would otherwise refuse connections for a moment each time its last client
    // leaves.
    arguments_ = {xvfb,        "-displayfd", std::to_string(kXvfbDisplayDescriptor),
                  "-screen",   "0",          "1280x1024x24",
                  "-nolisten", "tcp",        "-noreset"};
    for (std::string& argument : extra) arguments_.push_back(std::move(argument));
    // Filled only once arguments_ is complete: argv_ points into its strings, and a later
    // push_back could move them and leave the pointers dangling.
    argv_.reserve(arguments_.size() + 1);
    for (std::string& argument : arguments_) argv_.push_back(argument.data());
    argv_.push_back(nullptr);
}

bool HandXvfbDisplayDescriptor(int write_end) {
    // dup2 onto itself would keep the close-on-exec flag.
    if (write_end == kXvfbDisplayDescriptor) return fcntl(write_end, F_SETFD, 0) == 0;
    return dup2(write_end, kXvfbDisplayDescriptor) >= 0;
}

std::string ReadDisplayNumber(int read_end) {
    std::string text;
    const auto deadline = steady_clock::now() + kStartTimeout;
    while (text.find('\n') == std::string::npos) {
        // Worked out afresh on each pass, so that interrupted polls and a number arriving in
        // pieces share the one 30 s limit.
        const auto left = std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now());
        if (left.count() <= 0) return "";
        pollfd ready{read_end, POLLIN, 0};
        const int count = poll(&ready, 1, static_cast<int>(left.count()));
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return "";
        char buffer[64];
        const ssize_t got = read(read_end, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return "";
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.size() > kLongestNumberLine) return "";
    }
    // "99" and a newline give "99"; a bare newline or "9a" gives the empty string.
    text.erase(text.find('\n'));
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos ? text : "";
}

void AwaitStoppedXvfb(pid_t pid) {
    if (!WaitedFor(pid, kStopTimeout)) {
        kill(pid, SIGKILL);
        // The second wait collects the killed process, so that it does not stay behind as a
        // zombie.
        WaitedFor(pid, kStopTimeout);
    }
}
