#include "snap/write_page.h"

#include <pthread.h>
#include <signal.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <fstream>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "exit_status.h"
#include "snap/scene_run/display_server.h"
#include "snap/scene_run/frame_capture.h"
#include "snap/report/frame_report.h"
#include "snap/image/png_writer.h"
#include "snap/output/output_file.h"
#include "snap/page/document.h"
#include "snap/page/page_frame.h"
#include "snap/report/report_format.h"
#include "snap/scene_run/scene_guard.h"
#include "snap/output/snap_error.h"
#include "snap/scene_run/watched_frames.h"
#include "snap/command_line/quoted_text.h"

namespace {

// A frame's PNG costs more to encode than the frame costs to draw, so the encodings run beside the
// scene, a few at a time, and come back in frame order, each handed on as soon as it is done so that
// the frames waiting for their pictures stay few.
class PngEncodings {
public:
    // A picture that cannot be encoded fails the run as "cannot write OUTPUT: why".
    PngEncodings(std::string output, std::function<void(std::vector<std::uint8_t>)> on_done)
        : output_(std::move(output)), on_done_(std::move(on_done)) {}

    void Add(Image image) {
        if (running_.size() >= kAtOnce) Collect();
        running_.push_back(std::async(std::launch::async, [picture = std::move(image)] {
            sigset_t interrupts;  // SIGINT and SIGTERM stay the main thread's, which cleans up.
            sigemptyset(&interrupts);
            sigaddset(&interrupts, SIGINT);
            sigaddset(&interrupts, SIGTERM);
            pthread_sigmask(SIG_BLOCK, &interrupts, nullptr);
            return EncodePng(picture);
        }));
    }
    void Finish() {
        while (!running_.empty()) Collect();
    }

private:
    static constexpr std::size_t kAtOnce = 4;

    void Collect() {
        std::vector<std::uint8_t> png;
        try {
            png = running_.front().get();
        } catch (const std::runtime_error& error) {
            running_.pop_front();
            throw SnapError(kCannotRunStatus, "cannot write " + QuotedInput(output_) + ": " + error.what());
        }
        running_.pop_front();
        on_done_(std::move(png));
    }

    std::string output_;
    std::function<void(std::vector<std::uint8_t>)> on_done_;
    std::deque<std::future<std::vector<std::uint8_t>>> running_;
};

}  // namespace

int WriteReportPage(const SnapRequest& request) {
    const SceneGuard guard(request.test_number, ScenePrinting::kToStandardError);
    OutputFile output(request.output);
    DisplayServer display;
    SceneCapture capture(SceneForNumber(request.test_number), DrawingFromEnvironment());
    capture.SetOnDrawnOver(SceneCapture::OnDrawnOver::kThrow);
    const auto count = static_cast<std::size_t>(request.frames.Count());
    const std::size_t held = PageSolidsPerFrame(count);
    ReportPageBuilder page(count);
    std::deque<PageFrame> waiting;  // Frames whose pictures are being encoded.
    PngEncodings encodings(request.output, [&](std::vector<std::uint8_t> png) {
        waiting.front().png = std::move(png);
        page.Add(waiting.front());
        waiting.pop_front();
    });
    FramePlan plan;
    plan.range = request.frames;
    plan.progress = !request.quiet;
    bool first = true;
    WatchPlannedFrames(
        capture, request.test_number, plan, true, [&](const FrameReport& report, const Image* kept) {
            waiting.push_back(PageFrameOf(report, held, first));  // Only the first frame's text is shown.
            first = false;
            encodings.Add(*kept);
        });
    encodings.Finish();
    const std::string text = page.Page();
    std::ofstream file(output.TemporaryPath(), std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    file.close();
    if (!file) throw SnapError(kCannotRunStatus, "cannot write " + QuotedInput(request.output));
    output.Commit();
    return 0;
}
