// What must be undone when the tool is stopped abruptly (SIGINT, SIGTERM, a fatal GLUT or X error),
// where no destructor runs: the private X server is stopped and waited for, the temporary file removed.
// Everything here is async-signal-safe once registered.
#pragma once

#include <sys/types.h>

// The private X server to stop, or 0 once it is stopped.
void RegisterServerForCleanup(pid_t pid);
// The temporary file to remove, or nullptr once it is renamed or removed.
void RegisterTemporaryForCleanup(const char* path);

// Undoes what is registered, writes "tovrel-snap: <line>" to standard error and ends the process.
[[noreturn]] void EmergencyExit(const char* line, int status);

// SIGINT and SIGTERM end the tool through EmergencyExit with "interrupted" and 128 + the signal.
void InstallInterruptHandlers();
