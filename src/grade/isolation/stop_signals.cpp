/*
 * Keeps the first stop signal in a lock-free atomic, which the handler may set at any moment and
 * ordinary code reads through StopSignal.
 */
#include "grade/isolation/stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "exit_status.h"

namespace {

std::atomic<int> stop_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "set in a signal handler");

struct StopSignalNamed {
    int signal;
    const char* name;
};
const StopSignalNamed kStopSignals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};

void NoteStop(int signal) {
    int none = 0;
    // Succeeds only while the flag is 0, so with SIGTERM and then SIGINT the flag stays SIGTERM.
    stop_signal.compare_exchange_strong(none, signal);
}

}  // namespace

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = NoteStop;
    sigemptyset(&action.sa_mask);
    // Every run polls the flag; a restarted call is simply polled again.
    action.sa_flags = SA_RESTART;
    for (const StopSignalNamed& stop : kStopSignals) sigaction(stop.signal, &action, nullptr);
}

int StopSignal() { return stop_signal.load(); }

std::string StopSignalName(int signal) {
    for (const StopSignalNamed& stop : kStopSignals) {
        if (stop.signal == signal) return stop.name;
    }
    return "signal " + std::to_string(signal);
}

void EndByStopSignal(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    // The default action must be back before the raise, or NoteStop would run again and the
    // process would live on.
    sigaction(signal, &action, nullptr);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, signal);
    // A blocked signal would only stay pending after the raise.
    sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
    raise(signal);
    // Reached only if the raise did not end the process; the function must not return.
    _exit(SignalStatus(signal));
}
