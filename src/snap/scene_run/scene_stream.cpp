#include "snap/scene_run/scene_stream.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <type_traits>
#include <vector>

#include "exit_status.h"
#include "snap/output/cleanup.h"
#include "snap/scene_run/lost_connection.h"
#include "snap/report/report_format.h"
#include "snap/report/report_reading.h"
#include "snap/output/snap_error.h"
#include "snap/output/write_all.h"
#include "snap/scene_run/scene_guard.h"

namespace {

// A record starts with its kind: a frame (report, then picture) or the error that ended the child, its
// status, then how the run ended as a value, or the line of the tool's own.
constexpr std::uint32_t kFrameRecord = 1;
constexpr std::uint32_t kErrorRecord = 2;
constexpr std::uint32_t kEndingFollows = 1;
constexpr std::uint32_t kLineFollows = 2;
static_assert(std::is_trivially_copyable_v<RunEnding>, "sent as its bytes");
constexpr int kPipeSize = 1 << 20;  // Room for most of a picture: the child draws on while it is read.

// The parent's ends of the streams open in this process; a child closes those of its siblings, so
// that each pipe ends when its own reader or writer goes.
std::vector<int> open_streams;

// How a plan travels to the child: a range, or a count and the frames listed.
constexpr std::uint32_t kRangePlan = 1;
constexpr std::uint32_t kListPlan = 2;

int child_pipe = -1;  // In the child: where its records go.

bool ReadAll(int descriptor, void* data, std::size_t size) {
    auto* bytes = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = read(descriptor, bytes, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

void WriteNumber(int descriptor, std::uint32_t number) { WriteAll(descriptor, &number, sizeof number); }

void WriteText(int descriptor, const std::string& text) {
    WriteNumber(descriptor, static_cast<std::uint32_t>(text.size()));
    WriteAll(descriptor, text.data(), text.size());
}

[[noreturn]] void EndChild(int status, const std::string& line) {
    WriteNumber(child_pipe, kErrorRecord);
    WriteNumber(child_pipe, static_cast<std::uint32_t>(status));
    WriteNumber(child_pipe, kLineFollows);
    WriteText(child_pipe, line);
    std::fflush(nullptr);
    EndProcess(status);
}

// The child's end with how the run ended, which the parent says as the tool's own. From a signal
// handler too: write() and EndProcess() only.
[[noreturn]] void EndOnSceneEnd(const RunEnding& ending, int status) {
    const std::uint32_t head[3] = {kErrorRecord, static_cast<std::uint32_t>(status), kEndingFollows};
    WriteAll(child_pipe, head, sizeof head);
    WriteAll(child_pipe, &ending, sizeof ending);
    EndProcess(status);
}

[[noreturn]] void EndChild(const SnapError& error) {
    std::fflush(nullptr);
    if (error.HasEnding()) EndOnSceneEnd(error.Ending(), error.ExitStatus());
    EndChild(error.ExitStatus(), error.what());
}

// The child's own end when its X connection is lost: said through the pipe, since the parent may be
// the one that stopped the server on its way out.
void EndOnLostConnection() { EndChild(kCannotRunStatus, "lost the connection to the X display"); }

// The plan the parent sends once the window is up; nothing when the parent gives up first.
std::optional<FramePlan> ReadPlan(int descriptor) {
    std::uint32_t kind = 0;
    if (!ReadAll(descriptor, &kind, sizeof kind)) return std::nullopt;
    FramePlan plan;
    if (kind == kRangePlan) {
        std::int32_t range[3] = {0, 0, 0};
        if (!ReadAll(descriptor, range, sizeof range)) return std::nullopt;
        plan.range = FrameRange{range[0], range[1], range[2]};
    } else {
        std::uint32_t count = 0;
        if (!ReadAll(descriptor, &count, sizeof count)) return std::nullopt;
        plan.listed.resize(count);
        if (!ReadAll(descriptor, plan.listed.data(), count * sizeof(int))) return std::nullopt;
    }
    std::int32_t shown_through = 0;
    if (!ReadAll(descriptor, &shown_through, sizeof shown_through)) return std::nullopt;
    plan.shown_through = shown_through;
    return plan;
}

[[noreturn]] void RunChild(int test_number, int plan_pipe, bool pictures, ReportFinish finish) {
    try {
        // A crash, exit() or exception of the scene ends the child with the guard's line, which
        // EndOnSceneEnd sends on; what the scene prints goes to standard error.
        const SceneGuard guard(test_number, ScenePrinting::kToStandardError);
        // The window and GL come up while the parent still reads what to compare with.
        SceneCapture capture(SceneForNumber(test_number), DrawingFromEnvironment());
        capture.SetOnDrawnOver(pictures ? SceneCapture::OnDrawnOver::kWarn
                                        : SceneCapture::OnDrawnOver::kIgnore);
        OnLostConnection(EndOnLostConnection);
        const std::optional<FramePlan> plan = ReadPlan(plan_pipe);
        if (!plan) _exit(0);
        WatchPlannedFrames(capture, test_number, *plan, pictures,
                           [&](const FrameReport& watched, const Image* kept) {
                               FrameReport report = watched;
                               if (finish != nullptr) finish(&report);
                               WriteNumber(child_pipe, kFrameRecord);
                               WriteText(child_pipe, ReportJson(report));
                               const Image none;
                               const Image& picture = kept != nullptr ? *kept : none;
                               WriteNumber(child_pipe, static_cast<std::uint32_t>(picture.width));
                               WriteNumber(child_pipe, static_cast<std::uint32_t>(picture.height));
                               WriteAll(child_pipe, picture.rgb.data(), picture.rgb.size());
                           });
    } catch (const SnapError& error) {
        EndChild(error);
    } catch (const std::exception& error) {
        EndChild(kCannotRunStatus, error.what());
    }
    std::fflush(nullptr);
    _exit(0);
}

// The child's start: nothing of the parent's to clean up, its interruptions its own silent end, the
// scene's standard output on standard error so that the report stays whole.
void BecomeChild(int write_end, pid_t parent) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(kCannotRunStatus);
    RegisterServerForCleanup(0);
    RegisterTemporaryForCleanup(nullptr);
    ResetInterruptHandlers();
    for (const int descriptor : open_streams) close(descriptor);
    open_streams.clear();
    dup2(STDERR_FILENO, STDOUT_FILENO);
    child_pipe = write_end;
    SetSceneEndHandler(EndOnSceneEnd);
}

std::string HowItEnded(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
    return "unknown end";
}

}  // namespace

SceneStream::SceneStream(int test_number, bool pictures, ReportFinish finish) : test_number_(test_number) {
    const std::string scene = "cannot run scene " + std::to_string(test_number);
    int ends[2];
    int plan_ends[2];
    if (pipe(ends) != 0) throw SnapError(kCannotRunStatus, scene + ": no pipe");
    if (pipe(plan_ends) != 0) {
        close(ends[0]);
        close(ends[1]);
        throw SnapError(kCannotRunStatus, scene + ": no pipe");
    }
    fcntl(ends[1], F_SETPIPE_SZ, kPipeSize);  // Only faster: the default size works too.
    std::cout.flush();
    std::fflush(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        close(plan_ends[1]);
        BecomeChild(ends[1], parent);
        RunChild(test_number, plan_ends[0], pictures, finish);
    }
    close(ends[1]);
    close(plan_ends[0]);
    if (pid < 0) {
        for (const int descriptor : {ends[0], plan_ends[1]}) close(descriptor);
        throw SnapError(kCannotRunStatus, scene + ": fork failed");
    }
    pid_ = pid;
    from_child_ = ends[0];
    to_child_ = plan_ends[1];
    open_streams.push_back(from_child_);
    open_streams.push_back(to_child_);
}

void SceneStream::Start(const FramePlan& plan) {
    // A child that is gone already is told apart by Next; its broken pipe must not end this process.
    struct sigaction ignore {};
    struct sigaction old {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &old);
    if (plan.listed.empty()) {
        const std::int32_t range[3] = {plan.range.first, plan.range.last, plan.range.step};
        WriteNumber(to_child_, kRangePlan);
        WriteAll(to_child_, range, sizeof range);
    } else {
        WriteNumber(to_child_, kListPlan);
        WriteNumber(to_child_, static_cast<std::uint32_t>(plan.listed.size()));
        WriteAll(to_child_, plan.listed.data(), plan.listed.size() * sizeof(int));
    }
    const std::int32_t shown_through = plan.shown_through;
    WriteAll(to_child_, &shown_through, sizeof shown_through);
    sigaction(SIGPIPE, &old, nullptr);
    CloseToChild();
}

void SceneStream::CloseToChild() {
    if (to_child_ < 0) return;
    open_streams.erase(std::remove(open_streams.begin(), open_streams.end(), to_child_), open_streams.end());
    close(to_child_);
    to_child_ = -1;
}

SceneStream::~SceneStream() {
    CloseToChild();
    open_streams.erase(std::remove(open_streams.begin(), open_streams.end(), from_child_),
                       open_streams.end());
    close(from_child_);
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == 0) {
        kill(pid_, SIGKILL);
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

void SceneStream::Lost() {
    // Its end of the pipe is closed: it cannot be blocked writing to this process.
    const int status = Reap();
    throw SnapError(kCannotRunStatus, RunEnding::SceneSaid(test_number_, "stopped before its next frame (" +
                                                                             HowItEnded(status) + ")"));
}

void SceneStream::Garbled(const std::string& what) {
    // It may be blocked writing the rest of the record: stopped before it is waited for.
    kill(pid_, SIGKILL);
    Reap();
    throw SnapError(kCannotRunStatus, RunEnding::SceneSaid(test_number_, "sent " + what));
}

int SceneStream::Reap() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
}

std::uint32_t SceneStream::ReadNumber() {
    std::uint32_t value = 0;
    if (!ReadAll(from_child_, &value, sizeof value)) Lost();
    return value;
}

std::string SceneStream::ReadText() {
    std::string value(ReadNumber(), '\0');
    if (!ReadAll(from_child_, value.data(), value.size())) Lost();
    return value;
}

StreamedFrame SceneStream::Next() {
    const std::uint32_t kind = ReadNumber();
    if (kind == kErrorRecord) {
        const int status = static_cast<int>(ReadNumber());
        if (ReadNumber() == kLineFollows) throw SnapError(status, ReadText());
        RunEnding ending;
        if (!ReadAll(from_child_, &ending, sizeof ending)) Lost();
        if (ending.kind < EndingKind::kCrashed || ending.kind > EndingKind::kSaid)
            Garbled("an ending of an unknown kind");
        ending.cause[kEndingTextBytes - 1] = '\0';
        ending.said[kEndingTextBytes - 1] = '\0';
        throw SnapError(status, ending);
    }
    if (kind != kFrameRecord) Garbled("a record of an unknown kind");
    StreamedFrame frame;
    std::string wrong;
    const std::optional<FrameReport> report = ReportFromJsonText(ReadText(), &wrong);
    if (!report) Garbled("a report the tool cannot read back: " + wrong);
    frame.report = *report;
    frame.picture.width = static_cast<int>(ReadNumber());
    frame.picture.height = static_cast<int>(ReadNumber());
    frame.picture.rgb.resize(static_cast<std::size_t>(frame.picture.width) *
                             static_cast<std::size_t>(frame.picture.height) * 3);
    if (!ReadAll(from_child_, frame.picture.rgb.data(), frame.picture.rgb.size())) Lost();
    return frame;
}
