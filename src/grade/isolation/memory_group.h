// A memory cgroup of one learner's own, made under the grader's own cgroup: everything the learner's
// processes hold counts against one bound, their files in memory (/tmp, /dev/shm, the scratch folder)
// too, since the kernel charges a tmpfs page to the group of the process that writes it. cgroup v2
// where its memory controller can be handed down to a child group, cgroup v1's memory controller
// otherwise; none where this process may not make one (an unprivileged teacher, as a rule).
#pragma once

#include <memory>
#include <string>

// The bound of one learner's group: their build and run, every process, and their scratch folder,
// /tmp and /dev/shm together.
inline constexpr unsigned long long kLearnerMemoryBytes = 512ULL << 20;

class MemoryGroup {
public:
    // A new group of at most `bytes`, or none.
    static std::shared_ptr<MemoryGroup> Make(unsigned long long bytes);

    MemoryGroup(std::string folder, int procs, bool unified, unsigned long long bytes);
    ~MemoryGroup();
    MemoryGroup(const MemoryGroup&) = delete;
    MemoryGroup& operator=(const MemoryGroup&) = delete;

    // Moves the calling process into the group. Async-signal-safe: for a child between fork and exec.
    bool Join() const;
    // How many times the kernel killed a process of the group for its bound.
    unsigned long long OutOfMemoryKills() const;
    // The most the group has held at once.
    unsigned long long PeakBytes() const;
    // Kills every process still in the group, wherever it moved in its own process tree.
    void KillAll() const;
    unsigned long long Bytes() const { return bytes_; }

private:
    std::string folder_;
    int procs_;     // cgroup.procs, open for writing.
    bool unified_;  // cgroup v2.
    unsigned long long bytes_;
};
