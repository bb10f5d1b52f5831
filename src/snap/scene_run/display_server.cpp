#include "snap/scene_run/display_server.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "exit_status.h"
#include "snap/output/cleanup.h"
#include "snap/output/snap_error.h"
#include "snap/command_line/quoted_text.h"
#include "snap/scene_run/xvfb_start.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kOpenRetries{2000};  // A server resetting after its last client left refuses briefly.

// A connection to the display, retried for a moment; nullptr if it does not open.
Display* Open(const char* name) {
    const auto deadline = steady_clock::now() + kOpenRetries;
    for (;;) {
        if (Display* display = XOpenDisplay(name)) return display;
        if (steady_clock::now() >= deadline) return nullptr;
        std::this_thread::sleep_for(milliseconds(50));
    }
}

// Where Xvfb is looked for, and how to say so when it is in none of them: the folders of $PATH when it
// is set and not empty, otherwise the system's own. Never the current folder, which an empty or
// relative entry names: run as root in a folder others can write to, that would start their program.
struct XvfbSearch {
    std::vector<std::string> folders;
    std::string where;  // For the message when none of them holds Xvfb.
};

std::string Joined(const std::vector<std::string>& folders) {
    std::string text;
    for (const std::string& folder : folders) text += (text.empty() ? "" : ", ") + folder;
    return text;
}

XvfbSearch XvfbFolders() {
    const char* path = std::getenv("PATH");
    if (path == nullptr || *path == '\0') {
        XvfbSearch system{{"/usr/bin", "/usr/local/bin"}, ""};
        system.where =
            "in " + Joined(system.folders) + (path == nullptr ? " ($PATH is unset)" : " ($PATH is empty)");
        return system;
    }
    XvfbSearch search;
    const std::string entries = path;
    for (std::size_t start = 0; start <= entries.size();) {
        const std::size_t end = std::min(entries.find(':', start), entries.size());
        const std::string folder = entries.substr(start, end - start);
        if (!folder.empty() && folder.front() == '/') search.folders.push_back(folder);
        start = end + 1;
    }
    search.where = search.folders.empty() ? "on $PATH, which names no absolute folder"
                                          : "in " + Joined(search.folders) + " (from $PATH)";
    return search;
}

}  // namespace

DisplayServer::DisplayServer() {
    const char* name = std::getenv("DISPLAY");
    if (name != nullptr && *name != '\0') held_ = Open(name);
    if (held_ == nullptr) StartPrivateServer();
}

DisplayServer::~DisplayServer() {
    if (held_ != nullptr) XCloseDisplay(held_);
    Stop();
}

void DisplayServer::StartPrivateServer() {
    const char* name = std::getenv("DISPLAY");
    const std::string why = name == nullptr || *name == '\0'
                                ? std::string("no X display ($DISPLAY is empty)")
                                : "the X display " + QuotedInput(name) + " cannot be opened";
    const XvfbSearch search = XvfbFolders();
    const std::string xvfb = FindXvfb(search.folders);
    if (xvfb.empty()) {
        throw SnapError(kCannotRunStatus,
                        why + " and no Xvfb " + search.where + ": install the Debian package xvfb");
    }
    XvfbCommand command(xvfb);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) throw SnapError(kCannotRunStatus, "cannot start Xvfb: no pipe");
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // Its own session, so that a Ctrl-C in the terminal reaches only the tool, which then stops
        // the server itself; and it ends with the tool should the tool be killed outright.
        setsid();
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
        if (!HandXvfbDisplayDescriptor(ends[1])) _exit(127);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execv(command.Program().c_str(), command.Argv());
        _exit(127);
    }
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        throw SnapError(kCannotRunStatus, "cannot start Xvfb: fork failed");
    }
    pid_ = pid;
    RegisterServerForCleanup(pid);
    const std::string number = ReadDisplayNumber(ends[0]);
    close(ends[0]);
    if (number.empty()) {
        Stop();
        throw SnapError(kCannotRunStatus, why + " and the private Xvfb (" + xvfb + ") did not start");
    }
    const std::string display = ":" + number;
    setenv("DISPLAY", display.c_str(), 1);
    held_ = Open(display.c_str());
    if (held_ == nullptr) {
        Stop();
        throw SnapError(kCannotRunStatus, "the private Xvfb on " + display + " cannot be opened");
    }
}

void DisplayServer::Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    RegisterServerForCleanup(0);  // Asked to end already: an interruption from here on need not wait.
    AwaitStoppedXvfb(pid_);
    pid_ = -1;
}
