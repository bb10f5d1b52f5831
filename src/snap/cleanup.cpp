/*
 * Keeps the server's pid and the temporary path in static storage, where a signal handler can
 * reach them without allocating. The handler ends in EmergencyExit, which removes the file, stops
 * and reaps the server, reports and exits.
 */
#include "snap/cleanup.h"

#include <limits.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <initializer_list>

namespace {

volatile sig_atomic_t server_pid = 0;
volatile sig_atomic_t temporary_registered = 0;
char temporary_path[PATH_MAX + 1];

void WriteAll(const char* text) {
    std::size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t written = write(STDERR_FILENO, text, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

// SIGINT is 2, so Ctrl-C ends with status 130.
void OnInterrupt(int signal_number) { EmergencyExit("interrupted", 128 + signal_number); }

}  // namespace

void RegisterServerForCleanup(pid_t pid) { server_pid = static_cast<sig_atomic_t>(pid); }

void RegisterTemporaryForCleanup(const char* path) {
    // Lowered before the copy and raised after it, so that a signal in between finds no path
    // registered. A null or over-long path leaves it lowered.
    temporary_registered = 0;
    if (path == nullptr) return;
    const std::size_t length = std::strlen(path);
    if (length >= sizeof temporary_path) return;
    std::memcpy(temporary_path, path, length + 1);
    temporary_registered = 1;
}

void EmergencyExit(const char* line, int status) {
    // Signals stay blocked from here on: a second Ctrl-C must not cut the cleanup short.
    sigset_t all;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, nullptr);
    if (temporary_registered != 0) unlink(temporary_path);
    const pid_t pid = server_pid;
    if (pid > 0) {
        kill(pid, SIGTERM);
        // Retries only when a signal broke the wait; any other failure, such as no such child,
        // ends the loop.
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    WriteAll("tovrel-snap: ");
    WriteAll(line);
    WriteAll("\n");
    // Skips atexit handlers and stdio flushing, which must not run inside a signal handler.
    _exit(status);
}

void InstallInterruptHandlers() {
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigfillset(&action.sa_mask);
    for (const int signal_number : {SIGINT, SIGTERM}) sigaction(signal_number, &action, nullptr);
}
