/*
 * Bounds the memory of a set of processes together through a kernel control group. Make looks for
 * a usable memory controller, v2 hierarchies before v1, makes a folder below this process's own
 * group, writes the bound and opens cgroup.procs; it returns null when no mount works. A process
 * enters by calling Join itself, and what it starts afterwards is counted too. unified_ records
 * which version was found and so which files the later calls read. The destructor kills what is
 * left and removes the folder.
 */
#include "grade/isolation/memory_group.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

namespace {

struct Mount {
    std::string folder;
    std::string type;
    std::string options;
};

// Each line starts with device, folder, type and options, as in "cgroup2 /sys/fs/cgroup cgroup2
// rw,nosuid 0 0"; the rest is not read.
std::vector<Mount> CgroupMounts() {
    std::vector<Mount> mounts;
    std::ifstream table("/proc/self/mounts");
    std::string line;
    while (std::getline(table, line)) {
        std::istringstream words(line);
        std::string device;
        Mount mount;
        words >> device >> mount.folder >> mount.type >> mount.options;
        if (mount.type == "cgroup" || mount.type == "cgroup2") mounts.push_back(mount);
    }
    return mounts;
}

// Compares whole items, so "memory" is found in "cpu io memory" but not in "cpu memory2".
bool HasWord(const std::string& list, const std::string& word, char separator) {
    std::istringstream words(list);
    std::string item;
    while (std::getline(words, item, separator)) {
        if (item == word) return true;
    }
    return false;
}

// This process's own group in the hierarchy of the controller named ("" for v2's single one).
std::string OwnGroup(const std::string& controller) {
    std::ifstream groups("/proc/self/cgroup");
    std::string line;
    while (std::getline(groups, line)) {
        // A line reads "id:controllers:path": "0::/jobs" answers "" with "/jobs", and
        // "4:cpu,memory:/a" answers "memory" with "/a". The path may hold colons itself, so only
        // the first two split the line.
        const std::size_t first = line.find(':');
        const std::size_t second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const bool wanted = controller.empty() ? controllers.empty() : HasWord(controllers, controller, ',');
        if (wanted) return line.substr(second + 1);
    }
    return "";
}

std::string ReadSmall(const std::string& path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The text goes in one write, as control files take a value whole, and without O_CREAT, so a file
// the kernel does not offer is a failure.
bool WriteSmall(const std::string& path, const std::string& text) {
    const int file = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (file < 0) return false;
    const bool written = write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(file);
    return written;
}

// The number after `key` in a file of "key value" lines.
unsigned long long KeyedNumber(const std::string& path, const std::string& key) {
    // With lines "oom 2" and "oom_kill 1", the key "oom_kill" gives 1. A missing file or key gives
    // 0.
    std::istringstream lines(ReadSmall(path));
    std::string name;
    unsigned long long value = 0;
    while (lines >> name >> value) {
        if (name == key) return value;
    }
    return 0;
}

// A group folder of this process's own under `parent`, bounded; empty where it cannot be made.
std::string MakeFolder(const std::string& parent, const std::string& bound_file, unsigned long long bytes) {
    // The pid keeps processes apart and the atomic counter the threads of one: process 4321 makes
    // tovrel-grade.4321.0, then tovrel-grade.4321.1.
    static std::atomic<unsigned> made{0};
    std::string folder = parent + "/tovrel-grade." + std::to_string(getpid()) + "." + std::to_string(made++);
    if (mkdir(folder.c_str(), 0700) != 0) return "";
    // The bound is in place before the folder is handed on, so no process can join an unbounded
    // group.
    if (!WriteSmall(folder + "/" + bound_file, std::to_string(bytes))) {
        rmdir(folder.c_str());
        return "";
    }
    return folder;
}

// The group's cgroup.procs, open for writing, or the group removed.
int OpenProcs(const std::string& folder) {
    // Opened ahead of time so that Join, called between fork and exec, needs no path and no
    // allocation.
    const int procs = open((folder + "/cgroup.procs").c_str(), O_WRONLY | O_CLOEXEC);
    if (procs < 0) rmdir(folder.c_str());
    return procs;
}

}  // namespace

std::shared_ptr<MemoryGroup> MemoryGroup::Make(unsigned long long bytes) {
    const std::vector<Mount> mounts = CgroupMounts();
    for (const Mount& mount : mounts) {
        if (mount.type != "cgroup2") continue;
        const std::string own = mount.folder + OwnGroup("");
        if (!HasWord(ReadSmall(own + "/cgroup.controllers"), "memory", ' ')) continue;
        // A group that holds processes may not hand its controllers down: then there is none here.
        if (!HasWord(ReadSmall(own + "/cgroup.subtree_control"), "memory", ' ') &&
            !WriteSmall(own + "/cgroup.subtree_control", "+memory")) {
            continue;
        }
        const std::string folder = MakeFolder(own, "memory.max", bytes);
        if (folder.empty()) continue;
        WriteSmall(folder + "/memory.swap.max", "0");  // Swapped out is held too.
        const int procs = OpenProcs(folder);
        // The new object owns both the descriptor and the folder from here on.
        if (procs >= 0) return std::make_shared<MemoryGroup>(folder, procs, true, bytes);
    }
    for (const Mount& mount : mounts) {
        if (mount.type != "cgroup" || !HasWord(mount.options, "memory", ',')) continue;
        const std::string folder =
            MakeFolder(mount.folder + OwnGroup("memory"), "memory.limit_in_bytes", bytes);
        if (folder.empty()) continue;
        // Where the kernel counts swap: memory and swap together no more than the bound.
        WriteSmall(folder + "/memory.memsw.limit_in_bytes", std::to_string(bytes));
        const int procs = OpenProcs(folder);
        if (procs >= 0) return std::make_shared<MemoryGroup>(folder, procs, false, bytes);
    }
    return nullptr;
}

MemoryGroup::MemoryGroup(std::string folder, int procs, bool unified, unsigned long long bytes)
    : folder_(std::move(folder)), procs_(procs), unified_(unified), bytes_(bytes) {}

MemoryGroup::~MemoryGroup() {
    close(procs_);
    // The processes of a killed sandbox leave as the kernel reaps them: wait for the last.
    for (int attempt = 0; attempt < 500 && rmdir(folder_.c_str()) != 0 && errno == EBUSY; ++attempt) {
        KillAll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Writing "0" moves the calling process, so the child has to call this itself. It is a single
// write, which is async-signal-safe.
bool MemoryGroup::Join() const { return write(procs_, "0", 1) == 1; }

unsigned long long MemoryGroup::OutOfMemoryKills() const {
    return unified_ ? KeyedNumber(folder_ + "/memory.events", "oom_kill")
                    : KeyedNumber(folder_ + "/memory.oom_control", "oom_kill");
}

unsigned long long MemoryGroup::PeakBytes() const {
    const std::string text = ReadSmall(folder_ + (unified_ ? "/memory.peak" : "/memory.max_usage_in_bytes"));
    // Gives 0 where the kernel has no such file, so 0 can also mean that the peak is unknown.
    return text.empty() ? 0 : std::stoull(text);
}

void MemoryGroup::KillAll() const {
    // cgroup.kill ends the whole group at one write. Under v1, or where that file is missing, the
    // listed processes are killed one by one.
    if (unified_ && WriteSmall(folder_ + "/cgroup.kill", "1")) return;
    std::istringstream pids(ReadSmall(folder_ + "/cgroup.procs"));
    for (pid_t pid = 0; pids >> pid;) kill(pid, SIGKILL);
}
