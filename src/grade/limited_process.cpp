/*
 * Runs one command in a forked child and reports how it ended. RunLimited opens the output files
 * and builds the argument list, then forks; StartChild, in the child, sets the descriptors, limits
 * and user before it executes the program. The parent meanwhile polls for the child's end, killing
 * its process group when the time is up or a stop signal has come. The child leads a group of its
 * own, which is what lets one kill reach the processes it started that stayed in the group.
 */
#include "grade/limited_process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "grade/stop_signals.h"

namespace {

// Only async-signal-safe calls between fork and exec: the parent may run other threads.
[[noreturn]] void StartChild(const std::vector<char*>& arguments, int out, int error,
                             const ProcessLimits& limits) {
    setpgid(0, 0);
    const int input = open("/dev/null", O_RDONLY);
    // dup2 clears close-on-exec on the copies, so these three stay open in the program while the
    // originals of `out` and `error` close.
    if (input < 0 || dup2(input, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 ||
        dup2(error, STDERR_FILENO) < 0) {
        _exit(127);
    }
    const auto limit = [](int resource, unsigned long long value) {
        // Soft and hard limit are the same, so an unprivileged program cannot raise its own again.
        const rlimit bounds{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
        setrlimit(resource, &bounds);
    };
    limit(RLIMIT_AS, limits.memory_bytes);
    limit(RLIMIT_FSIZE, limits.file_bytes);
    if (limits.processes > 0) limit(RLIMIT_NPROC, limits.processes);
    limit(RLIMIT_CORE, 0);
    // Processor time adds up over a process's threads, so it may exceed the wall clock: 30 seconds
    // allow 30 * 4 + 10 = 130.
    if (limits.seconds > 0) limit(RLIMIT_CPU, static_cast<unsigned long long>(limits.seconds * 4 + 10));
    if (limits.user >= 0) {
        const auto id = static_cast<uid_t>(limits.user);
        if (setgroups(0, nullptr) != 0 || setresgid(id, id, id) != 0 || setresuid(id, id, id) != 0)
            _exit(126);
    }
    execvp(arguments[0], arguments.data());
    const char message[] = "cannot start the program\n";
    const ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
    static_cast<void>(ignored);
    _exit(127);
}

// Signals by the names a teacher reads.
struct SignalName {
    int signal;
    const char* words;
};
const SignalName kSignalNames[] = {
    {SIGSEGV, "segmentation fault"},
    {SIGABRT, "aborted"},
    {SIGFPE, "arithmetic error"},
    {SIGBUS, "bus error"},
    {SIGILL, "illegal instruction"},
    {SIGKILL, "killed"},
    {SIGXFSZ, "file size limit exceeded"},
    {SIGXCPU, "processor time limit exceeded"},
    {SIGTERM, "terminated"},
};

// Appending keeps what earlier runs wrote, and puts each write at the file's end even when several
// processes share it.
int OpenForAppend(const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

}  // namespace

ProcessEnd RunLimited(const std::vector<std::string>& command, const std::string& out_path,
                      const std::string& error_path, const ProcessLimits& limits) {
    ProcessEnd end;
    if (const int signal = StopSignal()) {
        end.failure = "the grading was stopped (" + StopSignalName(signal) + ")";
        return end;
    }
    const int out = OpenForAppend(out_path);
    // One path means one shared descriptor, hence the checks below that it is not closed twice.
    const int error = error_path == out_path ? out : OpenForAppend(error_path);
    if (out < 0 || error < 0) {
        end.failure = "cannot open " + (out < 0 ? out_path : error_path) + ": " + std::strerror(errno);
        if (out >= 0) close(out);
        if (error >= 0 && error != out) close(error);
        return end;
    }
    // These point into `command`'s own strings and are gathered before the fork, so the child need
    // not allocate. The first word must name the program; the null ends the list for execvp.
    std::vector<char*> arguments;
    arguments.reserve(command.size() + 1);
    for (const std::string& word : command) arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) StartChild(arguments, out, error, limits);
    close(out);
    if (error != out) close(error);
    if (pid < 0) {
        end.failure = std::string("cannot start a process: ") + std::strerror(errno);
        return end;
    }
    // Says only that the fork worked: a program that cannot be executed still counts as started,
    // and exits with 127.
    end.started = true;
    setpgid(pid, pid);  // Also here, so that a kill before the child ran its first line reaches it.
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    int wait_status = 0;
    auto pause = std::chrono::milliseconds(1);
    // A kill does not leave the loop; the next rounds collect the child's status. The pauses run
    // 1, 2, 4, 8, 16, then 20 ms, so short runs end promptly and long ones cost little.
    while (true) {
        const pid_t ended = waitpid(pid, &wait_status, WNOHANG);
        if (ended == pid) break;
        if (ended < 0 && errno != EINTR) break;
        if (StopSignal() != 0 && !end.stopped) {
            end.stopped = true;
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
        }
        if (limits.seconds > 0 && elapsed() > limits.seconds && !end.timed_out) {
            end.timed_out = true;
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    kill(-pid, SIGKILL);  // Whatever it left behind in its group.
    end.seconds = elapsed();
    if (WIFEXITED(wait_status)) {
        end.exited = true;
        end.status = WEXITSTATUS(wait_status);
    } else if (WIFSIGNALED(wait_status)) {
        // After a kill for time this is SIGKILL and `status` stays -1; `timed_out` and `stopped`
        // tell such a kill from one by others.
        end.signal = WTERMSIG(wait_status);
    }
    return end;
}

std::string SignalWords(int signal) {
    for (const SignalName& name : kSignalNames) {
        if (name.signal == signal) return name.words;
    }
    // A signal missing from the table keeps its number: 13 gives "signal 13".
    return "signal " + std::to_string(signal);
}
