// The scene's own code runs inside the tool, and what it may do to the tool is caught here. While a
// scene call is under way, a fatal signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), exit(),
// quick_exit(), _exit() or _Exit() (from any of the scene's threads), or an exception out of the scene
// ends the tool with one line naming the scene and the frame, leaving no file and no server behind; what the
// scene writes to standard output goes to standard error, or into a capture for the report. Outside scene
// calls a fatal signal still cleans up.
#pragma once

#include <string>

#include "exit_status.h"
#include "snap/output/run_ending.h"
#include "tovrel.h"

// Where the scene's standard output goes.
enum class ScenePrinting {
    kToStandardError,  // As it is written.
    kCaptured,         // Kept for the report; written to standard error if the scene ends the run.
};

// Guards the calls of one scene, by its test number, for as long as it exists; one at a time. Installs
// the fatal-signal handlers, which stay installed.
class SceneGuard {
public:
    SceneGuard(int test_number, ScenePrinting printing);
    ~SceneGuard();
    SceneGuard(const SceneGuard&) = delete;
    SceneGuard& operator=(const SceneGuard&) = delete;

    // What the scene has printed so far, when captured: its first kMostPrintedBytes, then a note of
    // how much more there was.
    std::string Printed() const;
    // Starts the capture again empty: Printed() then gives what the scene prints from now on.
    void ClearPrinted();
};

// The most of the scene's printing a report holds.
constexpr long kMostPrintedBytes = 65536;  // 64 KiB.

// Calls the scene as frame `frame` under the guard, or plainly when there is none. Throws SnapError
// (kSceneEndedStatus) when an exception leaves the scene.
void CallScene(SceneCallback scene, int frame);

// In a child process that a parent reports for: how a scene ended the run (a crash or an exit call)
// goes to `end` instead of standard error. `end` is called from a signal handler: it must
// be async-signal-safe and never return.
using SceneEndHandler = void (*)(const RunEnding& ending, int status);
void SetSceneEndHandler(SceneEndHandler end);

// For a JSON document written as the frames come: when a scene ends the run by a crash or an exit call,
// standard output gets `before`, then the end as an object ({"scene": 10, "frame": 40, "how":
// "segmentation fault", "detail": the line}, as EndedJson in report_format.h writes it), then
// `after`, and the document is whole. Empty texts (as at first): nothing. Set between scene calls; an
// exception out of the scene is a SnapError, whose catcher finishes the document instead.
void SetEndedJson(const std::string& before, const std::string& after);

// The tool's wrappers of exit, quick_exit, _exit and _Exit (glut_wraps.cpp) call this with the real
// function: during a scene call the tool ends as described above, otherwise the call goes on to the
// real function. From a thread other than the main one, while a guard exists, the call is the scene's
// whenever it comes: the main thread ends the run, in the frame under way or at the start of the next,
// so that the end never races the frame, and the calling thread waits for it.
[[noreturn]] void OnExitCall(int status, void (*real_exit)(int));
