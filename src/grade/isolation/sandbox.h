// The sandbox a learner's build and scene run in, made with bubblewrap: no network, no other process
// to see, no terminal, no environment of the grader's, the system and the sandbox's own root and /dev
// read-only, nothing of the teacher's but the folders the build needs (read-only), a /tmp and a
// /dev/shm of bounded size, and one folder of the learner's own to write in. Building the command
// line is pure text; probing whether bwrap works here runs it once.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "grade/isolation/limited_process.h"

// The size of a sandbox's /dev/shm, held in memory, where bwrap can bound a tmpfs.
inline constexpr unsigned long long kSandboxSharedMemoryBytes = 64ULL << 20;

struct SandboxPlan {
    std::string writable;                                        // Bound read-write at its own path.
    std::vector<std::string> read_only;                          // Bound read-only at their own paths.
    std::vector<std::pair<std::string, std::string>> file_over;  // A file bound read-only over a path.
    std::vector<std::string> hidden;                             // Files seen as empty, inside the above.
    std::vector<std::string> sockets;  // Bound at their own paths, /tmp's too: a display's socket.
    std::string directory;             // Where the command starts.
    unsigned long long tmp_bytes = 0;  // The size of its own /tmp, held in memory; 0: bwrap's default.
    unsigned long long shm_bytes = 0;  // The size of its /dev/shm; 0: none to write in.
};

// bwrap's options for the plan, then the command.
std::vector<std::string> SandboxCommand(const SandboxPlan& plan, const std::vector<std::string>& command);

// The same sandbox as it is started: bwrap reads its options from a descriptor, which it closes, and
// runs with no environment, so that the sandbox's first process (its /proc/1) shows neither the
// teacher's paths nor the grader's environment.
Command SandboxLaunch(const SandboxPlan& plan, const std::vector<std::string>& command);

// Whether this bwrap can bound the size of a tmpfs (--size, since bubblewrap 0.10).
bool SandboxSizesTmp();

// Nothing when a sandbox that sees `read_only` can be made here (as the user id given, -1 for ours);
// otherwise the reason, from bwrap's own first line.
std::optional<std::string> SandboxProblem(int user, const std::vector<std::string>& read_only);

// The first folder on the way to `path` (the path itself included) that a user who owns none of them
// cannot pass through (or, for `path`, read): nothing when every one lets others in.
std::optional<std::string> ClosedToOthers(const std::string& path);
