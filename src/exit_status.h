// The exit statuses of tovrel-snap and tovrel-grade, named once: the tools end with them, the grader
// reads tovrel-snap's by them, and scripts/lib.sh names those the scripts test (a test holds the two
// alike). Both tools end with 0 when they did what was asked.
#pragma once

// Both tools.
constexpr int kBadInputStatus = 2;   // A command line or an input file refused; the line says which.
constexpr int kCannotRunStatus = 4;  // The tool could not do its work: no display, no sandbox, a write error.
// Interrupted by a signal, as a shell reports it.
constexpr int SignalStatus(int signal_number) { return 128 + signal_number; }

// tovrel-snap.
constexpr int kDrawsNothingStatus = 1;  // The scene never swapped: an open slot.
// What was asked is written, and it shows a fault: with --explain a check of a frame failed, with
// --against a compared frame differs.
constexpr int kFoundFaultStatus = 3;
constexpr int kSceneEndedStatus = 5;  // The scene's code ended the run: exit(), a crash or an exception.

// tovrel-grade.
constexpr int kUngradedStatus = 3;    // --collect found learners with no whole grade.
constexpr int kPastTheEndStatus = 5;  // --index past the end of the class: nothing graded.
