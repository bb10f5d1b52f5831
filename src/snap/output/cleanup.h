// What must be undone when the tool is stopped abruptly (a signal, a fatal GLUT or X error), where no
// destructor runs: the private X server is stopped and waited for, the temporary file removed.
// Everything here is async-signal-safe once registered.
#pragma once

#include <signal.h>
#include <sys/types.h>

// The private X server to stop, or 0 once it is stopped.
void RegisterServerForCleanup(pid_t pid);
// The temporary file to remove, or nullptr once it is renamed or removed.
void RegisterTemporaryForCleanup(const char* path);
// The picture now in place, named in the line of an ending that comes after it; nullptr for none.
void RegisterWrittenForCleanup(const char* path);

// Undoes what is registered, writes "tovrel-snap: <line>" to standard error and ends the process. Only
// the first call counts: another thread that calls it meanwhile waits for that ending.
[[noreturn]] void EmergencyExit(const char* line, int status);

// Ends the process at once, as _exit does, past the scene guard's wrapper of _exit: the tool's own end,
// never taken for the scene's. Async-signal-safe.
[[noreturn]] void EndProcess(int status);

// Every signal that would end the tool and can be caught (SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGTERM, ...)
// ends it through EmergencyExit with "interrupted" and 128 + the signal; one ignored at start (nohup)
// stays ignored, and all of them are unblocked. A SIGPIPE or SIGXFSZ that one of the tool's own writes
// raises only makes that write fail (EPIPE, EFBIG), to be reported as a write error.
void InstallInterruptHandlers();
// In a child that is to end on its own: those signals back to their default action.
void ResetInterruptHandlers();

// While one exists, those signals wait: a picture is never left half put in place. The mask it found
// is restored when it goes.
class InterruptsHeld {
public:
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;

private:
    sigset_t previous_;
};
