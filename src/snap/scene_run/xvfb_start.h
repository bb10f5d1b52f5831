// Starting and stopping Xvfb, for the tool's private display and the grader's screen alike: where it
// is found, its command line, the display number it announces, the wait for it to end. Each caller
// forks it itself: who runs it and what it is handed (sessions, users, cookies) are the caller's own.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The descriptor Xvfb writes its display number to (-displayfd) in the child.
inline constexpr int kXvfbDisplayDescriptor = 3;

// The first executable plain file named Xvfb in `folders`; empty when none holds one.
std::string FindXvfb(const std::vector<std::string>& folders);

// Xvfb's command line, made before the fork so that the child allocates nothing: a 1280 x 1024 screen
// of 24 bits (room for the 800 x 600 window at its place), TCP off, the display number written to
// kXvfbDisplayDescriptor, then `extra`.
class XvfbCommand {
public:
    explicit XvfbCommand(const std::string& xvfb, std::vector<std::string> extra = {});
    XvfbCommand(const XvfbCommand&) = delete;
    XvfbCommand& operator=(const XvfbCommand&) = delete;

    const std::string& Program() const { return arguments_.front(); }
    // Null-terminated, for execv; valid while this lives.
    char* const* Argv() { return argv_.data(); }

private:
    std::vector<std::string> arguments_;
    std::vector<char*> argv_;
};

// In the forked child, before execv (async-signal-safe): the pipe's writing end as
// kXvfbDisplayDescriptor, open across exec. False when it cannot be.
bool HandXvfbDisplayDescriptor(int write_end);

// The display number Xvfb writes to the pipe's reading end, a line of digits; empty when the pipe
// ends, something else is written, or 30 s pass first.
std::string ReadDisplayNumber(int read_end);

// Waits for a server already sent SIGTERM to end, killing it when it has not within 5 s.
void AwaitStoppedXvfb(pid_t pid);
