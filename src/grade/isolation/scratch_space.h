// The learners' scratch folders, each a file system of its own of a bounded size (tmpfs), so that a
// scene that fills its disk fills its own folder only: at most the bound a learner, and so the number
// of jobs times the bound for a whole run, however many files it writes. The mounts are made in a
// mount namespace of the grader's own, which its children share and nothing else sees; they go when
// the grader ends, however it ends.
#pragma once

#include <optional>
#include <string>

// The size of each learner's scratch folder: their object, their tovrel-snap, their figures and
// pictures, with room to spare.
inline constexpr unsigned long long kScratchBytes = 256ULL << 20;

// Moves this process into a mount namespace of its own (as root), or into a user and mount namespace
// of its own (otherwise, where user namespaces are on), where it may mount. Call it before any thread
// is started. Nothing when done; otherwise the reason.
std::optional<std::string> EnterOwnMounts();

// Mounts a tmpfs of `bytes` over the folder `path`, which exists; nothing when done, else the reason.
std::optional<std::string> MountScratch(const std::string& path, unsigned long long bytes);

// Unmounts it, whatever is open in it.
void UnmountScratch(const std::string& path);
