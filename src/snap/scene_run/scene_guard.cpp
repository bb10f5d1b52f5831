#include "snap/scene_run/scene_guard.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "exit_status.h"
#include "snap/output/cleanup.h"
#include "snap/output/snap_error.h"
#include "snap/output/write_all.h"

namespace {

// Read by the signal handlers, so plain values only.
volatile sig_atomic_t guarded = 0;
volatile sig_atomic_t in_scene = 0;
volatile sig_atomic_t guarded_test_number = 0;
volatile sig_atomic_t scene_frame = 0;
volatile sig_atomic_t captured_output = -1;  // The descriptor of the file the scene's printing goes to.
volatile sig_atomic_t forwarding = 0;        // The capture is passed on to standard error after each call.
volatile sig_atomic_t error_mid_line = 0;    // What was passed on ends without a newline.
long long printed_beyond = 0;  // Bytes of a capture for the report beyond kMostPrintedBytes, dropped.

int tool_output = -1;   // The tool's own standard output, kept while the scene's is elsewhere.
int scene_output = -1;  // Where the scene's standard output goes.
std::FILE* capture = nullptr;
SceneEndHandler scene_end = nullptr;
// What standard output gets around the end's JSON object when a scene ends the run; empty: nothing.
char ended_before[256] = {};
char ended_after[64] = {};
// The status a thread of the scene's own ended the program with, for the main thread to end the run
// with; -1: none. The first one counts.
std::atomic<int> thread_exit_status{-1};

struct FatalSignal {
    int number;
    const char* name;
};

constexpr FatalSignal kFatalSignals[] = {
    {SIGSEGV, "segmentation fault"}, {SIGBUS, "bus error"}, {SIGFPE, "arithmetic exception"},
    {SIGILL, "illegal instruction"}, {SIGABRT, "aborted"},
};

// Room for the handlers on a stack overflow, when the scene has used up its own stack.
alignas(16) char alternate_stack[64 * 1024];

void CopyCaptureToStandardError() {
    const int descriptor = captured_output;
    if (descriptor < 0 || lseek(descriptor, 0, SEEK_SET) < 0) return;
    char block[4096];
    ssize_t count = 0;
    while ((count = read(descriptor, block, sizeof block)) > 0) {
        WriteAll(STDERR_FILENO, block, static_cast<std::size_t>(count));
        error_mid_line = block[count - 1] != '\n' ? 1 : 0;
    }
}

// What the last scene call printed goes on to standard error, and the capture starts again empty.
void ForwardPrinting() {
    if (forwarding == 0 || lseek(captured_output, 0, SEEK_CUR) <= 0) return;
    CopyCaptureToStandardError();
    if (ftruncate(captured_output, 0) == 0) lseek(captured_output, 0, SEEK_SET);
}

// A capture for the report keeps what the report shows, its first kMostPrintedBytes, and counts the
// rest: a scene that prints megabytes a frame leaves at most one call's printing in the file.
void BoundCapture() {
    if (forwarding != 0 || captured_output < 0) return;
    struct stat status {};
    if (fstat(captured_output, &status) != 0 || status.st_size <= kMostPrintedBytes) return;
    if (ftruncate(captured_output, kMostPrintedBytes) != 0) return;
    printed_beyond += static_cast<long long>(status.st_size) - kMostPrintedBytes;
    lseek(captured_output, kMostPrintedBytes, SEEK_SET);
}

// The tool's own line starts a line of its own.
void EndPrintingLine() {
    if (error_mid_line == 0) return;
    WriteAll(STDERR_FILENO, "\n", 1);
    error_mid_line = 0;
}

// The run is ending: what the scene printed reaches standard error, even what a report would have
// shown. Async-signal-safe.
void ShowPrintingBeforeTheEnd() {
    if (forwarding != 0) {
        ForwardPrinting();
    } else {
        CopyCaptureToStandardError();
    }
    EndPrintingLine();
}

// Everything the scene has written so far reaches its own destination before the output is switched.
void FlushStandardOutput() {
    std::cout.flush();
    std::fflush(stdout);
}

void RouteStandardOutput(bool to_scene) {
    if (tool_output < 0) return;
    FlushStandardOutput();
    dup2(to_scene ? scene_output : tool_output, STDOUT_FILENO);
}

// Text as a JSON string, quotes and all. Async-signal-safe.
FixedText& JsonString(FixedText& json, const char* text) {
    json.Text("\"");
    for (; *text != '\0'; ++text) {
        const auto byte = static_cast<unsigned char>(*text);
        const char one[2] = {*text, '\0'};
        if (byte == '"' || byte == '\\') {
            json.Text("\\").Text(one);
        } else if (byte < 0x20) {
            constexpr char kHex[] = "0123456789abcdef";
            const char escaped[7] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 15], '\0'};
            json.Text(escaped);
        } else {
            json.Text(one);
        }
    }
    return json.Text("\"");
}

// The JSON document written as the frames come, finished with the end's object. Async-signal-safe.
void FinishEndedJson(const RunEnding& ending, const char* line) {
    if (ended_before[0] == '\0') return;
    FixedText how;
    WriteEndingHow(ending, how);
    FixedText json;
    json.Text(ended_before)
        .Text("{\"scene\":")
        .Number(ending.test_number.value_or(0))
        .Text(",\"frame\":")
        .Number(ending.frame.value_or(0));
    JsonString(json.Text(",\"how\":"), how.Get());
    JsonString(json.Text(",\"detail\":"), line).Text("}").Text(ended_after);
    WriteAll(tool_output >= 0 ? tool_output : STDOUT_FILENO, json.Get(), json.Size());
}

[[noreturn]] void EndScene(const RunEnding& ending) {
    in_scene = 0;  // What ends the run from here on is the tool's own.
    FixedText line;
    WriteEndingSentence(ending, line);
    FinishEndedJson(ending, line.Get());
    if (scene_end != nullptr) scene_end(ending, kSceneEndedStatus);
    EmergencyExit(line.Get(), kSceneEndedStatus);
}

void OnFatalSignal(int signal_number) {
    const char* name = "fatal signal";
    for (const FatalSignal& fatal : kFatalSignals) {
        if (fatal.number == signal_number) name = fatal.name;
    }
    if (in_scene == 0) {
        FixedText line;
        EmergencyExit(line.Text("crashed (").Text(name).Text(")").Get(), SignalStatus(signal_number));
    }
    ShowPrintingBeforeTheEnd();
    EndScene(RunEnding::Crashed(guarded_test_number, scene_frame, name));
}

// The scene's thread that ended the program tells the main thread, whose frame it must not race.
int ThreadExitSignal() { return SIGRTMIN + 4; }

// The scenes, and the tool's own ending, run on the main thread, whose id is the process's; a forked
// child's only thread too.
bool OnMainThread() { return gettid() == getpid(); }

// On the main thread: the scene's call of exit(status) or the like ends the run. Async-signal-safe.
[[noreturn]] void EndForExitCall(int status) {
    ShowPrintingBeforeTheEnd();
    EndScene(RunEnding::ExitCall(guarded_test_number, scene_frame, status & 0xff));
}

// Between scene calls the end waits for the next call, which ends the run before the scene runs.
void OnThreadExit(int /*signal_number*/) {
    const int status = thread_exit_status.load();
    if (in_scene != 0 && status >= 0) EndForExitCall(status);
}

// A thread of the scene's own that ends the program: the main thread ends the run, and this thread
// waits for it, in its frame or at the start of the next one.
[[noreturn]] void EndFromOtherThread(int status) {
    int none = -1;
    thread_exit_status.compare_exchange_strong(none, status);
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    tgkill(getpid(), getpid(), ThreadExitSignal());
    for (;;) pause();
}

void InstallFatalSignalHandlers() {
    stack_t stack{};
    stack.ss_sp = alternate_stack;
    stack.ss_size = sizeof alternate_stack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_ONSTACK;
    sigfillset(&action.sa_mask);
    for (const FatalSignal& fatal : kFatalSignals) sigaction(fatal.number, &action, nullptr);
    // The tool's own calls go on where the end finds them waiting.
    action.sa_handler = OnThreadExit;
    action.sa_flags = SA_ONSTACK | SA_RESTART;
    sigaction(ThreadExitSignal(), &action, nullptr);
}

// The end of a scene call, however it ends.
void LeaveScene() {
    in_scene = 0;
    RouteStandardOutput(false);
    ForwardPrinting();
    BoundCapture();
}

[[noreturn]] void EndForException(const char* what) {
    LeaveScene();
    ShowPrintingBeforeTheEnd();
    throw SnapError(kSceneEndedStatus, RunEnding::Exception(guarded_test_number, scene_frame, what));
}

}  // namespace

SceneGuard::SceneGuard(int test_number, ScenePrinting printing) {
    guarded_test_number = test_number;
    printed_beyond = 0;
    InstallFatalSignalHandlers();
    // With no standard output to begin with there is nothing to keep apart.
    tool_output = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    // A file even when the printing goes to standard error, so that the tool knows where it ends.
    capture = std::tmpfile();
    if (capture != nullptr) {
        captured_output = fileno(capture);
        scene_output = captured_output;
        forwarding = printing == ScenePrinting::kToStandardError ? 1 : 0;
    } else {
        scene_output = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (scene_output < 0) scene_output = open("/dev/null", O_WRONLY | O_CLOEXEC);
    }
    guarded = 1;
}

SceneGuard::~SceneGuard() {
    guarded = 0;
    SetEndedJson("", "");
    EndPrintingLine();
    forwarding = 0;
    captured_output = -1;
    if (capture != nullptr) {
        std::fclose(capture);
        capture = nullptr;
    } else if (scene_output >= 0) {
        close(scene_output);
    }
    scene_output = -1;
    if (tool_output >= 0) close(tool_output);
    tool_output = -1;
}

std::string SceneGuard::Printed() const {
    if (capture == nullptr || forwarding != 0) return "";
    struct stat status {};
    if (fstat(captured_output, &status) != 0) return "";
    const long size = static_cast<long>(status.st_size);
    std::string text(static_cast<std::size_t>(size < kMostPrintedBytes ? size : kMostPrintedBytes), '\0');
    const ssize_t count = pread(captured_output, text.data(), text.size(), 0);
    text.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
    const long long beyond = printed_beyond + (size > kMostPrintedBytes ? size - kMostPrintedBytes : 0);
    if (beyond > 0) text += "\n[" + std::to_string(beyond) + " more bytes not shown]\n";
    return text;
}

void SetSceneEndHandler(SceneEndHandler end) { scene_end = end; }

void SetEndedJson(const std::string& before, const std::string& after) {
    ended_before[before.copy(ended_before, sizeof ended_before - 1)] = '\0';
    ended_after[after.copy(ended_after, sizeof ended_after - 1)] = '\0';
}

void SceneGuard::ClearPrinted() {
    printed_beyond = 0;
    if (capture == nullptr || forwarding != 0) return;
    if (ftruncate(captured_output, 0) == 0) lseek(captured_output, 0, SEEK_SET);
}

void CallScene(SceneCallback scene, int frame) {
    if (guarded == 0) {
        scene();
        return;
    }
    scene_frame = frame;
    RouteStandardOutput(true);
    in_scene = 1;
    const int exited = thread_exit_status.load();
    if (exited >= 0) EndForExitCall(exited);
    try {
        scene();
    } catch (const SnapError&) {  // The tool's own, from a wrapper the scene called.
        LeaveScene();
        throw;
    } catch (const std::exception& error) {
        EndForException(error.what());
    } catch (...) {
        EndForException(nullptr);
    }
    LeaveScene();
}

void OnExitCall(int status, void (*real_exit)(int)) {
    if (guarded != 0 && !OnMainThread()) EndFromOtherThread(status);
    if (in_scene == 0) {
        real_exit(status);
        std::abort();  // Not reached: the real function never returns.
    }
    FlushStandardOutput();
    EndForExitCall(status);
}
