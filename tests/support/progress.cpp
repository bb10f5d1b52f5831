/*
 * Judges whether a process tree is still moving by comparing snapshots of figures taken from /proc
 * and from the sizes of its output files. Each look reads the stat of every process it can, walks
 * the parent links down from the watched pid, and packs the result into one list of numbers.
 * ProgressWatch keeps the last list and the time it last differed; WaitWhileProgressing asks it
 * now and then between polls of the caller's condition. Describe reads the same list by position,
 * so the order in which Signs fills it matters to both.
 */
#include "progress.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <utility>

namespace {

// What /proc/<pid>/stat says of one process.
struct ProcessStat {
    pid_t parent = 0;
    char state = '?';
    long ticks = 0;  // utime + stime + cutime + cstime.
};

// pid (comm) state ppid ... utime stime cutime cstime ...; comm may hold blanks and parentheses, so
// the fields are read after the last ')'.
bool ReadStat(pid_t pid, ProcessStat& stat) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line)) return false;
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream fields(line.substr(close + 1));
    std::vector<long> numbers;
    fields >> stat.state;
    for (long number = 0; numbers.size() < 14 && fields >> number;) numbers.push_back(number);
    // After the state: ppid is field 4, utime to cstime are fields 14 to 17.
    if (numbers.size() < 14) return false;
    // The first number is field 4, so entry n is field n + 4: entry 0 is the parent, and entries
    // 10 to 13 are fields 14 to 17.
    stat.parent = static_cast<pid_t>(numbers[0]);
    stat.ticks = numbers[10] + numbers[11] + numbers[12] + numbers[13];
    return true;
}

std::map<pid_t, ProcessStat> AllProcesses() {
    std::map<pid_t, ProcessStat> processes;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || !std::all_of(name.begin(), name.end(), ::isdigit)) continue;
        const auto pid = static_cast<pid_t>(std::stol(name));
        ProcessStat stat;
        // A process can end between the listing and this read; it is then left out.
        if (ReadStat(pid, stat)) processes.emplace(pid, stat);
    }
    return processes;
}

std::vector<pid_t> DescendantsIn(const std::map<pid_t, ProcessStat>& processes, pid_t pid) {
    std::vector<pid_t> found{pid};
    // The list grows while it is walked, so it is indexed rather than iterated. If 10 has the
    // children 20 and 30, and 20 has the child 40, the list becomes 10, 20, 30, 40, and the start
    // is dropped at the end.
    for (std::size_t next = 0; next < found.size(); ++next) {
        for (const auto& [candidate, stat] : processes) {
            if (stat.parent == found[next]) found.push_back(candidate);
        }
    }
    found.erase(found.begin());
    return found;
}

}  // namespace

long TreeCpuTicks(pid_t pid) {
    const std::map<pid_t, ProcessStat> processes = AllProcesses();
    const auto self = processes.find(pid);
    if (self == processes.end()) return -1;
    long ticks = self->second.ticks;
    // The descendants come from this same snapshot, so each one is found in the map.
    for (const pid_t descendant : DescendantsIn(processes, pid)) ticks += processes.at(descendant).ticks;
    return ticks;
}

std::vector<pid_t> Descendants(pid_t pid) { return DescendantsIn(AllProcesses(), pid); }

// Signs reads the pid and the descriptors, so those two members must stay declared before the list
// that is initialised from it.
ProgressWatch::ProgressWatch(pid_t pid, std::vector<int> output_descriptors)
    : pid_(pid),
      output_descriptors_(std::move(output_descriptors)),
      last_(Signs()),
      last_change_(std::chrono::steady_clock::now()) {}

// The figures whose change is progress: the process's state, the CPU ticks of its tree, the size of
// each output file, and which descendants there are.
std::vector<long> ProgressWatch::Signs() const {
    const std::map<pid_t, ProcessStat> processes = AllProcesses();
    // The layout is fixed: entry 0 the state, entry 1 the ticks, then one size per descriptor,
    // then the descendants' pids.
    std::vector<long> signs;
    const auto self = processes.find(pid_);
    signs.push_back(self == processes.end() ? 0 : self->second.state);
    long ticks = self == processes.end() ? -1 : self->second.ticks;
    const std::vector<pid_t> descendants = DescendantsIn(processes, pid_);
    for (const pid_t descendant : descendants) ticks += processes.at(descendant).ticks;
    signs.push_back(ticks);
    for (const int descriptor : output_descriptors_) {
        struct stat info {};
        signs.push_back(fstat(descriptor, &info) == 0 ? static_cast<long>(info.st_size) : -1);
    }
    signs.insert(signs.end(), descendants.begin(), descendants.end());
    return signs;
}

bool ProgressWatch::Stalled() {
    const auto now = std::chrono::steady_clock::now();
    std::vector<long> signs = Signs();
    // A difference in either direction counts, so a child that ends and takes its ticks out of the
    // sum is progress too. The clock starts again from this look.
    if (signs != last_) {
        last_ = std::move(signs);
        last_change_ = now;
        return false;
    }
    return now - last_change_ >= kStallLimit;
}

std::string ProgressWatch::Describe() const {
    long written = 0;
    // A size that could not be read is stored as -1 and counts as zero here.
    for (std::size_t i = 0; i < output_descriptors_.size(); ++i) written += std::max(0L, last_[2 + i]);
    // What is left after the fixed entries are the pids: with two descriptors, a list of 7 entries
    // means 3 descendants.
    const std::size_t descendants = last_.size() - 2 - output_descriptors_.size();
    char text[160];
    std::snprintf(
        text, sizeof text, "nothing moved for %lld s: CPU %.2f s, %ld bytes written, %zu descendants",
        static_cast<long long>(kStallLimit.count()),
        static_cast<double>(last_[1]) / static_cast<double>(sysconf(_SC_CLK_TCK)), written, descendants);
    return text;
}

WaitOutcome WaitWhileProgressing(ProgressWatch& watch, const std::function<bool()>& met,
                                 const std::function<bool()>& ended) {
    // The watch reads all of /proc: it looks a few times a second, the condition far more often.
    constexpr auto kPoll = std::chrono::milliseconds(25);
    constexpr int kPollsPerLook = 8;
    for (int poll = 0;; ++poll) {
        if (met()) return WaitOutcome::kMet;
        // The child may have met the condition and ended between the two checks, so the condition
        // is asked again before the end is reported.
        if (ended()) return met() ? WaitOutcome::kMet : WaitOutcome::kEnded;
        // Polls 0, 8, 16 and so on look at the watch, about 200 ms apart when the condition itself
        // is quick.
        if (poll % kPollsPerLook == 0 && watch.Stalled()) return WaitOutcome::kStalled;
        std::this_thread::sleep_for(kPoll);
    }
}
