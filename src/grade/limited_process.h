// A program run with limits: its standard output and error into files, a wall-clock time limit after
// which its whole process group is killed, resource limits set before it starts (inherited by
// everything it starts), and, when the grader runs as root, a user id of its own so that the process
// limit counts its processes only.
#pragma once

#include <string>
#include <vector>

struct ProcessLimits {
    double seconds = 30;                           // Wall clock; 0 for none.
    unsigned long long memory_bytes = 4ULL << 30;  // Address space of each process.
    unsigned long long file_bytes = 64ULL << 20;   // Largest file it may write, its output too.
    unsigned long long processes = 0;              // Processes and threads of its user; 0: as ours.
    int user = -1;                                 // The user and group id to run as; -1 for ours.
};

struct ProcessEnd {
    bool started = false;
    bool timed_out = false;
    bool stopped = false;  // Killed because the grading was stopped.
    bool exited = false;   // Ended by exit; otherwise by `signal`.
    int status = -1;
    int signal = 0;
    double seconds = 0;
    std::string failure;  // Why it did not start.
};

// Runs `command` (found on PATH when it has no slash) with standard input from /dev/null, its output
// appended to out_path and its errors to error_path (the same path for both puts them in one file).
ProcessEnd RunLimited(const std::vector<std::string>& command, const std::string& out_path,
                      const std::string& error_path, const ProcessLimits& limits);

// The signal's name as a teacher reads it: "segmentation fault", "file size limit exceeded".
std::string SignalWords(int signal);
