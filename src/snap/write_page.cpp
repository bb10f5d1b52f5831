#include "snap/write_page.h"

#include <pthread.h>
#include <signal.h>

#include <cstdint>
#include <deque>
#include <fstream>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "snap/scene_run/display_server.h"
#include "snap/scene_run/frame_capture.h"
#include "snap/report/frame_report.h"
#include "snap/image/png_writer.h"
#include "snap/output/output_file.h"
#include "snap/page/document.h"
#include "snap/report/report_format.h"
#include "snap/scene_run/scene_guard.h"
#include "snap/output/snap_error.h"
#include "snap/scene_run/watched_frames.h"
#include "snap/command_line/quoted_text.h"

namespace {

// A frame's PNG costs more to encode than the frame costs to draw, so the encodings run beside the
// scene, a few at a time, and come back in frame order.
class PngEncodings {
public:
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
    std::vector<std::vector<std::uint8_t>> Finish() {
        while (!running_.empty()) Collect();
        return std::move(done_);
    }

private:
    static constexpr std::size_t kAtOnce = 4;

    void Collect() {
        done_.push_back(running_.front().get());
        running_.pop_front();
    }

    std::deque<std::future<std::vector<std::uint8_t>>> running_;
    std::vector<std::vector<std::uint8_t>> done_;
};

}  // namespace

int WriteReportPage(const SnapRequest& request) {
    const SceneGuard guard(request.test_number, ScenePrinting::kToStandardError);
    OutputFile output(request.output);
    DisplayServer display;
    SceneCapture capture(SceneForNumber(request.test_number), DrawingFromEnvironment());
    capture.SetOnDrawnOver(SceneCapture::OnDrawnOver::kThrow);
    std::vector<PageFrame> frames;
    PngEncodings encodings;
    frames.reserve(static_cast<std::size_t>(request.frames.Count()));
    FramePlan plan;
    plan.range = request.frames;
    plan.progress = !request.quiet;
    WatchPlannedFrames(
        capture, request.test_number, plan, true, [&](const FrameReport& report, const Image* kept) {
            frames.push_back({nlohmann::ordered_json::parse(ReportJson(report)), ReportText(report), {}});
            encodings.Add(*kept);
        });
    std::vector<std::vector<std::uint8_t>> pictures;
    try {
        pictures = encodings.Finish();
    } catch (const std::runtime_error& error) {
        throw SnapError(kCannotRenderStatus,
                        "cannot write " + QuotedInput(request.output) + ": " + error.what());
    }
    for (std::size_t i = 0; i < frames.size(); ++i) frames[i].png = std::move(pictures[i]);
    const std::string page = ReportPage(frames);
    std::ofstream file(output.TemporaryPath(), std::ios::binary | std::ios::trunc);
    file.write(page.data(), static_cast<std::streamsize>(page.size()));
    file.close();
    if (!file) throw SnapError(kCannotRenderStatus, "cannot write " + QuotedInput(request.output));
    output.Commit();
    return 0;
}
