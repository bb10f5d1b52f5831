// Waiting on a child process by its progress rather than by a clock: a wait goes on as long as the
// child keeps moving (CPU time spent by it or its descendants, bytes written to its output, children
// started or ended) and gives up only once nothing at all has moved for kStallLimit. A loaded machine
// makes the work slower, never still; ctest's timeout stays the last resort for a child that spins.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

// How long nothing may move before a wait gives up. Far beyond any pause of a child that works, even
// with every core busy: a running child is given CPU time within milliseconds.
inline constexpr std::chrono::seconds kStallLimit{60};

// Notices when a process and its descendants have stopped making progress.
class ProgressWatch {
public:
    // output_descriptors: files the child writes to (their growing size counts as progress).
    explicit ProgressWatch(pid_t pid, std::vector<int> output_descriptors = {});

    // Looks again; true once nothing has moved for kStallLimit.
    bool Stalled();
    // What was seen last, for a failure message: "CPU 1.23 s, 456 bytes written, 1 descendant".
    std::string Describe() const;

private:
    std::vector<long> Signs() const;

    pid_t pid_;
    std::vector<int> output_descriptors_;
    std::vector<long> last_;
    std::chrono::steady_clock::time_point last_change_;
};

// The CPU clock ticks (user and system) used so far by a process and all its descendants, the reaped
// ones included; -1 once the process is gone.
long TreeCpuTicks(pid_t pid);
// Every descendant of a process, children first.
std::vector<pid_t> Descendants(pid_t pid);

// How a wait for a condition ended.
enum class WaitOutcome { kMet, kEnded, kStalled };

// Polls `met` until it holds, `ended` says the watched process is gone (then `met` is asked once more),
// or the watch sees no progress for kStallLimit.
WaitOutcome WaitWhileProgressing(ProgressWatch& watch, const std::function<bool()>& met,
                                 const std::function<bool()>& ended);
