#include "snap/output/cleanup.h"

#include <limits.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "exit_status.h"
#include "snap/output/progress.h"
#include "snap/output/write_all.h"

namespace {

// The signals whose default action ends the process, less SIGPROF (profilers) and the real-time ones
// (libraries' own); the crash signals are the scene guard's.
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE, SIGALRM,   SIGTERM,
                                  SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPWR};

volatile sig_atomic_t server_pid = 0;

// A path kept for a signal handler: written only while no handler can read it half-changed.
struct RegisteredPath {
    volatile sig_atomic_t set = 0;
    char text[PATH_MAX + 1];

    void Register(const char* path) {
        set = 0;
        if (path == nullptr) return;
        const std::size_t length = std::strlen(path);
        if (length >= sizeof text) return;
        std::memcpy(text, path, length + 1);
        set = 1;
    }
};

RegisteredPath temporary;
RegisteredPath written;

std::atomic_flag ending = ATOMIC_FLAG_INIT;

sigset_t EndingSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    for (const int signal_number : kEndingSignals) sigaddset(&signals, signal_number);
    return signals;
}

void WriteToStandardError(const char* text) { WriteAll(STDERR_FILENO, text, std::strlen(text)); }

// The kernel raises SIGPIPE and SIGXFSZ as if the writing process had sent them itself.
bool RaisedByOwnWrite(int signal_number, const siginfo_t* info) {
    return (signal_number == SIGPIPE || signal_number == SIGXFSZ) && info->si_code == SI_USER &&
           info->si_pid == getpid();
}

void OnEndingSignal(int signal_number, siginfo_t* info, void* /*context*/) {
    if (RaisedByOwnWrite(signal_number, info)) return;
    EmergencyExit("interrupted", SignalStatus(signal_number));
}

}  // namespace

void RegisterServerForCleanup(pid_t pid) { server_pid = static_cast<sig_atomic_t>(pid); }

void RegisterTemporaryForCleanup(const char* path) { temporary.Register(path); }

void RegisterWrittenForCleanup(const char* path) { written.Register(path); }

void EmergencyExit(const char* line, int status) {
    // Signals stay blocked from here on: a second Ctrl-C must not cut the cleanup short.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    // A driver thread that takes a signal while the main thread loses the X connection, say: the first
    // ending is the one reported, and the process ends with it.
    if (ending.test_and_set()) {
        for (;;) pause();
    }
    if (temporary.set != 0) unlink(temporary.text);
    const pid_t pid = server_pid;
    if (pid > 0) {
        kill(pid, SIGTERM);
        // A server that does not end within five seconds of SIGTERM is killed: the tool never hangs on it.
        constexpr int kWaits = 500;
        const timespec pause_between{0, 10000000L};  // 10 ms.
        int waits = 0;
        for (pid_t done = 0; done == 0; ++waits) {
            done = waitpid(pid, nullptr, WNOHANG);
            if (done < 0 && errno == EINTR) done = 0;
            if (done != 0) break;
            if (waits == kWaits) kill(pid, SIGKILL);
            nanosleep(&pause_between, nullptr);
        }
    }
    ClearProgressLine();
    WriteToStandardError("tovrel-snap: ");
    WriteToStandardError(line);
    if (written.set != 0) {
        WriteToStandardError(" after \"");
        WriteToStandardError(written.text);
        WriteToStandardError("\" was written");
    }
    WriteToStandardError("\n");
    EndProcess(status);
}

void EndProcess(int status) {
    for (;;) syscall(SYS_exit_group, status);
}

void InstallInterruptHandlers() {
    struct sigaction action {};
    action.sa_sigaction = OnEndingSignal;
    action.sa_flags = SA_SIGINFO;
    sigfillset(&action.sa_mask);
    for (const int signal_number : kEndingSignals) {
        struct sigaction found {};
        sigaction(signal_number, nullptr, &found);
        if (found.sa_handler != SIG_IGN) sigaction(signal_number, &action, nullptr);
    }
    const sigset_t signals = EndingSignals();
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

void ResetInterruptHandlers() {
    for (const int signal_number : kEndingSignals) {
        struct sigaction found {};
        sigaction(signal_number, nullptr, &found);
        if (found.sa_handler != SIG_IGN) signal(signal_number, SIG_DFL);
    }
}

InterruptsHeld::InterruptsHeld() {
    const sigset_t signals = EndingSignals();
    pthread_sigmask(SIG_BLOCK, &signals, &previous_);
}

InterruptsHeld::~InterruptsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
