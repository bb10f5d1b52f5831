#include "snap/explain_range.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <fstream>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "exit_status.h"
#include "snap/command_line/quoted_text.h"
#include "snap/comparison/frame_mistakes.h"
#include "snap/explain.h"
#include "snap/scene_run/frame_capture.h"
#include "snap/image/png_writer.h"
#include "snap/output/snap_error.h"
#include "snap/report/report_format.h"
#include "snap/scene_run/run_setup.h"
#include "snap/scene_run/watched_frames.h"

namespace {

// Frame N's picture as FOLDER/N.png, for a comparison made later from the files alone. Encoding costs
// more than drawing, so the files are written beside the scene, a few at a time, as the page's are.
class PictureFiles {
public:
    explicit PictureFiles(std::string folder) : folder_(std::move(folder)) {}

    void Add(int frame, Image image) {
        if (running_.size() >= kAtOnce) Collect();
        const std::string path = folder_ + "/" + std::to_string(frame) + ".png";
        running_.push_back(std::async(std::launch::async, [path, picture = std::move(image)] {
            sigset_t interrupts;  // SIGINT and SIGTERM stay the main thread's, which cleans up.
            sigemptyset(&interrupts);
            sigaddset(&interrupts, SIGINT);
            sigaddset(&interrupts, SIGTERM);
            pthread_sigmask(SIG_BLOCK, &interrupts, nullptr);
            const std::vector<std::uint8_t> bytes = EncodePng(picture);
            std::ofstream file(path, std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
            return static_cast<bool>(file.flush()) ? std::string() : path;
        }));
    }

    // Waits for every file; throws SnapError for the first that could not be written.
    void Finish() {
        while (!running_.empty()) Collect();
    }

private:
    static constexpr std::size_t kAtOnce = 4;

    void Collect() {
        const std::string failed = running_.front().get();
        running_.pop_front();
        if (!failed.empty()) throw SnapError(kCannotRunStatus, "cannot write " + QuotedInput(failed));
    }

    std::string folder_;
    std::deque<std::future<std::string>> running_;
};

}  // namespace

RunEnding ExplainEnding(const SnapError& error) {
    return error.Ending().WithFrame(error.ExitStatus() == kDrawsNothingStatus ? 1 : 0);
}

int ExplainFrames(const SnapRequest& request, std::ostream& out) {
    RunSetup run(request.test_number, ScenePrinting::kCaptured, {});
    SceneGuard& guard = run.Guard();
    const bool keep_pictures = !request.pictures.empty();
    SceneCapture& capture = run.StartCapture(
        request.hand_over.empty() ? DrawingFromEnvironment() : Drawing::kShownKept,
        keep_pictures ? SceneCapture::OnDrawnOver::kWarn : SceneCapture::OnDrawnOver::kIgnore);
    capture.SetReadsKeptFrames(keep_pictures);  // Frames handed over are taken from the screen.
    PictureFiles pictures(request.pictures);
    FramePlan plan;
    plan.range = request.frames;
    plan.progress = !request.quiet;
    plan.past_the_last_shown = true;
    plan.hand_over = request.hand_over;
    bool passed = true;
    bool first = true;
    int printed_from = 1;
    if (request.json) {
        const EndedWrapping wrapping = FramesEndedWrapping(request.test_number, false);
        SetEndedJson(wrapping.before, wrapping.after);  // A crash or an exit call finishes the document.
    }
    const auto on_frame = [&](const FrameReport& watched, const Image* picture) {
        if (picture != nullptr) pictures.Add(watched.frame, *picture);
        FrameReport report = watched;
        FindFrameMistakes(&report);
        // Each report holds what the scene printed since the report before it, as its heading says.
        report.printed = guard.Printed();
        report.printed_from = printed_from;
        guard.ClearPrinted();
        printed_from = report.frame + 1;
        if (request.json) {
            std::string document = ReportJson(report);
            document.pop_back();  // Its newline: the separator follows.
            out << (first ? FramesJsonHead(request.test_number) + "\n" : ",\n") << document;
        } else {
            out << (first ? "" : "\n") << ReportText(report);
        }
        out.flush();
        if (request.json && first) {
            const EndedWrapping wrapping = FramesEndedWrapping(request.test_number, true);
            SetEndedJson(wrapping.before, wrapping.after);
        }
        first = false;
        passed = passed && report.AllPassed();
    };
    // Nothing is written before frame 1 is known to draw. As JSON, a run that stops early still finishes
    // its document: the frames so far, then what stopped it (here, or in the scene guard for a crash or
    // an exit call).
    try {
        WatchPlannedFrames(capture, request.test_number, plan, keep_pictures, on_frame);
        pictures.Finish();
    } catch (const SnapError& error) {
        if (request.json) {
            out << EndedDocumentEnd(FramesEndedWrapping(request.test_number, !first), ExplainEnding(error))
                << std::flush;
        }
        throw;
    }
    if (request.json) out << FramesJsonTail() << std::flush;
    return passed ? 0 : kFoundFaultStatus;
}
