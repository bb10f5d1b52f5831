// The signals that stop a grading (SIGTERM from scancel or a time limit, SIGINT from Ctrl-C, SIGHUP):
// caught into a flag that the runs poll, so that the grader stops its children, removes its scratch and
// records the learners it was grading as stopped, then ends by the same signal.
#pragma once

#include <string>

// Call once, before any thread is started.
void CatchStopSignals();

// The stop signal received, or 0.
int StopSignal();

// "SIGTERM", "SIGINT", "SIGHUP".
std::string StopSignalName(int signal);

// Ends the process by `signal`, as it would have ended uncaught, so that its parent sees the cause.
[[noreturn]] void EndByStopSignal(int signal);
