// A program run with limits: its standard output and error into files, a wall-clock time limit after
// which its whole process group is killed, resource limits set before it starts (inherited by
// everything it starts), a memory group that bounds all its processes and the files they keep in
// memory together, and, when the grader runs as root, a user id of its own so that the process limit
// counts its processes only. Nothing of this process reaches it but its three standard streams and, on
// one descriptor, the text it is given.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

class MemoryGroup;

struct ProcessLimits {
    double seconds = 30;                           // Wall clock; 0 for none.
    unsigned long long memory_bytes = 4ULL << 30;  // Address space of each process.
    unsigned long long file_bytes = 64ULL << 20;   // Largest file it may write, its output too.
    unsigned long long processes = 0;              // Processes and threads of its user; 0: as ours.
    int user = -1;                                 // The user and group id to run as; -1 for ours.
    std::shared_ptr<MemoryGroup> memory_group;     // Joined before it starts; none: no bound on the whole.
};

// The descriptor on which a program reads the text it is handed (`Command::input`).
inline constexpr int kCommandInputDescriptor = 3;

struct Command {
    Command(std::vector<std::string> command_words) : words(std::move(command_words)) {}  // NOLINT
    std::vector<std::string> words;
    std::string input;  // Read from kCommandInputDescriptor; empty: that descriptor is closed too.
    std::optional<std::vector<std::string>> environment;  // NAME=VALUE; none: ours.
    std::string directory;                                // Where it starts; empty: ours.
};

struct ProcessEnd {
    bool started = false;
    bool timed_out = false;
    bool out_of_memory = false;  // Its memory group reached its bound: the run was killed whole.
    bool stopped = false;        // Killed because the grading was stopped.
    bool exited = false;         // Ended by exit; otherwise by `signal`.
    int status = -1;
    int signal = 0;
    double seconds = 0;
    unsigned long long memory_bytes = 0;  // Its memory group's bound; 0 without one.
    unsigned long long peak_bytes = 0;    // The most its memory group held.
    std::string failure;                  // Why it did not start.
};

// Runs `command` (found on PATH when it has no slash) with standard input from /dev/null, its output
// appended to out_path and its errors to error_path (the same path for both puts them in one file).
ProcessEnd RunLimited(const Command& command, const std::string& out_path, const std::string& error_path,
                      const ProcessLimits& limits);
inline ProcessEnd RunLimited(const std::vector<std::string>& command, const std::string& out_path,
                             const std::string& error_path, const ProcessLimits& limits) {
    return RunLimited(Command(command), out_path, error_path, limits);
}

// The signal's name as a teacher reads it: "segmentation fault", "file size limit exceeded".
std::string SignalWords(int signal);

// How a run that did not exit ended, as a teacher reads it: its signal's name, or the memory bound
// it reached.
std::string EndWords(const ProcessEnd& end);
