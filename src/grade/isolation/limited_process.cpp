/*
 * Runs one program under limits and waits for its end. RunLimited opens the output files and the
 * input text, forks, and polls the child, killing it on a stop, on the time limit or on the memory
 * bound, with a flag for each. StartChild, on the child's side, sets up its groups, descriptors,
 * limits and user, in that order, before exec. Once the child is reaped, leftovers are killed and
 * the memory group's figures read into the result, which EndWords can put into words.
 */
#include "grade/isolation/limited_process.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "grade/isolation/memory_group.h"
#include "grade/isolation/stop_signals.h"
#include "snap/command_line/quoted_text.h"

namespace {

// Only async-signal-safe calls between fork and exec: the parent may run other threads, which may
// hold any descriptor open without close-on-exec while this one starts.
[[noreturn]] void StartChild(const std::vector<char*>& arguments, char* const* environment, int out,
                             int error, int input, const char* directory, const ProcessLimits& limits) {
    // The new process group has the child's pid as its id, so the parent can kill by -pid whatever
    // stays in it.
    setpgid(0, 0);
    // Join writes through a descriptor that close_range shuts further down, so it has to come
    // first; it also counts everything after this point against the bound.
    if (limits.memory_group && !limits.memory_group->Join()) _exit(126);
    const int nothing = open("/dev/null", O_RDONLY);
    if (nothing < 0 || dup2(nothing, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 ||
        dup2(error, STDERR_FILENO) < 0) {
        _exit(127);
    }
    // dup2 clears close-on-exec on the copy, but does nothing when input already is that
    // descriptor; fcntl clears the flag in that case.
    if (input >= 0 &&
        (dup2(input, kCommandInputDescriptor) < 0 || fcntl(kCommandInputDescriptor, F_SETFD, 0) < 0))
        _exit(127);
    if (*directory != '\0' && chdir(directory) != 0) _exit(127);
    // Whatever else is open here, the grader's or its other workers', stays here.
    const unsigned first_closed = input >= 0 ? kCommandInputDescriptor + 1 : kCommandInputDescriptor;
    // Closing starts at 4 when there is input on 3, and at 3 when there is none.
    if (close_range(first_closed, ~0U, 0) != 0) _exit(127);
    // Soft and hard bound are the same, so a program without privilege cannot raise its own limit.
    const auto limit = [](int resource, unsigned long long value) {
        const rlimit bounds{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
        setrlimit(resource, &bounds);
    };
    limit(RLIMIT_AS, limits.memory_bytes);
    limit(RLIMIT_FSIZE, limits.file_bytes);
    if (limits.processes > 0) limit(RLIMIT_NPROC, limits.processes);
    limit(RLIMIT_CORE, 0);
    // A backstop to the wall clock, counted per process over all its threads: 30 seconds give 130
    // of processor time, so four busy threads still meet the wall clock first.
    if (limits.seconds > 0) limit(RLIMIT_CPU, static_cast<unsigned long long>(limits.seconds * 4 + 10));
    if (limits.user >= 0) {
        const auto id = static_cast<uid_t>(limits.user);
        // The user id goes last: changing the groups needs the privilege that setresuid gives up.
        if (setgroups(0, nullptr) != 0 || setresgid(id, id, id) != 0 || setresuid(id, id, id) != 0)
            _exit(126);
    }
    // exec returns only on failure. The message then lands in the error file, and the caller sees
    // a started process that exited with 127.
    execvpe(arguments[0], arguments.data(), environment);
    const char message[] = "cannot start the program\n";
    const ssize_t ignored = write(STDERR_FILENO, message, sizeof message - 1);
    static_cast<void>(ignored);
    _exit(127);
}

// A file in memory holding `text`, read from its start; -1 when none can be made.
int TextDescriptor(const std::string& text) {
    // A pipe would block once full, since no reader exists before the fork; a memory file takes
    // text of any length up front.
    const int file = memfd_create("tovrel-grade-input", MFD_CLOEXEC);
    if (file < 0) return -1;
    for (std::size_t written = 0; written < text.size();) {
        const ssize_t put = write(file, text.data() + written, text.size() - written);
        if (put <= 0) {
            close(file);
            return -1;
        }
        written += static_cast<std::size_t>(put);
    }
    // The child's descriptor shares this file offset, which the writes left at the end of the
    // text.
    if (lseek(file, 0, SEEK_SET) != 0) {
        close(file);
        return -1;
    }
    return file;
}

std::vector<char*> Pointers(const std::vector<std::string>& words) {
    std::vector<char*> pointers;
    pointers.reserve(words.size() + 1);
    // The pointers borrow from `words`, which has to stay alive and unchanged until exec.
    for (const std::string& word : words) pointers.push_back(const_cast<char*>(word.c_str()));
    pointers.push_back(nullptr);
    return pointers;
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

int OpenForAppend(const std::string& path) {
    return open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

}  // namespace

ProcessEnd RunLimited(const Command& command, const std::string& out_path, const std::string& error_path,
                      const ProcessLimits& limits) {
    ProcessEnd end;
    if (const int signal = StopSignal()) {
        end.failure = "the grading was stopped (" + StopSignalName(signal) + ")";
        return end;
    }
    const int out = OpenForAppend(out_path);
    // One path for both means one descriptor, which close_all then closes once.
    const int error = error_path == out_path ? out : OpenForAppend(error_path);
    const int input = command.input.empty() ? -1 : TextDescriptor(command.input);
    const auto close_all = [&] {
        if (out >= 0) close(out);
        if (error >= 0 && error != out) close(error);
        if (input >= 0) close(input);
    };
    if (out < 0 || error < 0) {
        end.failure =
            "cannot open " + QuotedInput(out < 0 ? out_path : error_path) + ": " + std::strerror(errno);
        close_all();
        return end;
    }
    if (!command.input.empty() && input < 0) {
        end.failure = std::string("cannot hand a program its input: ") + std::strerror(errno);
        close_all();
        return end;
    }
    // Both arrays are built before the fork, because allocating memory is not async-signal-safe in
    // the child.
    const std::vector<char*> arguments = Pointers(command.words);
    const std::vector<char*> environment = Pointers(command.environment.value_or(std::vector<std::string>{}));
    // An environment that is given but empty starts the program with no variables; only an absent
    // one passes ours on.
    char* const* const child_environment = command.environment ? environment.data() : environ;
    const MemoryGroup* const group = limits.memory_group.get();
    // The group's count is a running total and the group may outlive a run, so only a rise above
    // this number is this run's.
    const unsigned long long kills_before = group != nullptr ? group->OutOfMemoryKills() : 0;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0)
        StartChild(arguments, child_environment, out, error, input, command.directory.c_str(), limits);
    close_all();
    if (pid < 0) {
        end.failure = std::string("cannot start a process: ") + std::strerror(errno);
        return end;
    }
    end.started = true;
    setpgid(pid, pid);  // Also here, so that a kill before the child ran its first line reaches it.
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    const auto kill_all = [&] {
        // -pid reaches the process group, pid a child that has not entered it yet, and the memory
        // group any process that left it.
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
        if (group != nullptr) group->KillAll();
    };
    int wait_status = 0;
    auto pause = std::chrono::milliseconds(1);
    while (true) {
        const pid_t ended = waitpid(pid, &wait_status, WNOHANG);
        if (ended == pid) break;
        if (ended < 0 && errno != EINTR) break;
        // The loop goes on after a kill, since waitpid still has to reap the child; the flags keep
        // each kind of kill from being repeated.
        if (StopSignal() != 0 && !end.stopped) {
            end.stopped = true;
            kill(-pid, SIGKILL);
            kill(pid, SIGKILL);
        }
        if (limits.seconds > 0 && elapsed() > limits.seconds && !end.timed_out) {
            end.timed_out = true;
            kill_all();
        }
        // One of its processes killed for the bound: the run as a whole has gone past it.
        if (group != nullptr && !end.out_of_memory && group->OutOfMemoryKills() > kills_before) {
            end.out_of_memory = true;
            kill_all();
        }
        std::this_thread::sleep_for(pause);
        // The waits grow 1, 2, 4, 8, 16, then stay at 20 ms: short runs end promptly and long ones
        // cost little polling.
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
    kill_all();  // Whatever it left behind, in its group or its memory group.
    end.seconds = elapsed();
    if (group != nullptr) {
        // A run may end between two looks of the loop, so the count is read once more.
        end.out_of_memory = end.out_of_memory || group->OutOfMemoryKills() > kills_before;
        end.memory_bytes = group->Bytes();
        end.peak_bytes = group->PeakBytes();
    }
    // This outranks the exit status: a program whose child was killed for memory may itself exit
    // with 0, yet is reported as killed, with `exited` false.
    if (end.out_of_memory) {
        end.signal = SIGKILL;
    } else if (WIFEXITED(wait_status)) {
        end.exited = true;
        end.status = WEXITSTATUS(wait_status);
    } else if (WIFSIGNALED(wait_status)) {
        end.signal = WTERMSIG(wait_status);
    }
    return end;
}

std::string SignalWords(int signal) {
    for (const SignalName& name : kSignalNames) {
        if (name.signal == signal) return name.words;
    }
    // A signal outside the table keeps its number, as in "signal 13".
    return "signal " + std::to_string(signal);
}

std::string EndWords(const ProcessEnd& end) {
    // The shift turns bytes into MiB: 536870912 gives 512.
    if (end.out_of_memory && end.memory_bytes > 0)
        return "memory limit of " + std::to_string(end.memory_bytes >> 20) + " MiB exceeded";
    return SignalWords(end.signal);
}
