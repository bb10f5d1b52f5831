/*
 * Runs a scene from frame 1 to the last requested frame and writes one page holding a report and a
 * PNG for each kept frame. Reports are built in the loop, while the encodings run on other threads
 * and are joined to their frames by index afterwards. The page goes to a temporary path and is
 * committed only once it is written in full.
 */
#include "snap/page/write_page.h"

#include <pthread.h>
#include <signal.h>

#include <cstdint>
#include <deque>
#include <fstream>
#include <future>
#include <stdexcept>
#include <string>
#include <vector>

#include "observe/frame_log.h"
#include "observe/solid_recorder.h"
#include "snap/display_server.h"
#include "snap/explain.h"
#include "snap/frame_capture.h"
#include "snap/frame_report.h"
#include "snap/image/png_writer.h"
#include "snap/output_file.h"
#include "snap/page/document.h"
#include "snap/report_format.h"
#include "snap/snap_error.h"
#include "snap/source_lines.h"

namespace {

// A frame's PNG costs more to encode than the frame costs to draw, so the encodings run beside the
// scene, a few at a time, and come back in frame order.
class PngEncodings {
public:
    void Add(Image image) {
        // With four encodings running, waits for the oldest, which bounds both the threads and the
        // images held in memory.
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
    // Call once, after the last Add: the results are moved out.
    std::vector<std::vector<std::uint8_t>> Finish() {
        while (!running_.empty()) Collect();
        return std::move(done_);
    }

private:
    static constexpr std::size_t kAtOnce = 4;

    void Collect() {
        // Taking the front, even if a later encoding is done sooner, is what keeps frame order.
        done_.push_back(running_.front().get());
        running_.pop_front();
    }

    // If an exception drops these futures, their destructors still wait for the encodings to end.
    std::deque<std::future<std::vector<std::uint8_t>>> running_;
    std::vector<std::vector<std::uint8_t>> done_;
};

}  // namespace

int WriteReportPage(const SnapRequest& request) {
    OutputFile output(request.output);
    // Declared before the capture, so it is destroyed after it.
    DisplayServer display;
    SceneCapture capture(SceneForNumber(request.test_number), DrawingFromEnvironment());
    const FrameRange& kept = request.frames;
    const int last = kept.At(kept.Count() - 1);
    std::vector<PageFrame> frames;
    PngEncodings encodings;
    SourceLines source_lines;  // Each call's line is looked up once, in the first frame that shows it.
    frames.reserve(static_cast<std::size_t>(kept.Count()));
    SetSolidRecording(false);  // Only the watched frames record their solids.
    for (int frame = 1; frame <= last; ++frame) {
        // From first 3 with step 2, frames 3, 5 and 7 are kept; without the first test frame 1
        // would pass too, as -2 % 2 is 0.
        const bool keep = frame >= kept.first && (frame - kept.first) % kept.step == 0;
        if (frame != 1 && !keep) {
            capture.NextFrame(false);
            continue;
        }
        // Frame 1 is watched even when not kept, for the check that the scene draws.
        const WatchedFrame watched = Watch(capture, request, frame, keep);
        if (frame == 1 && !FrameDrewAnything(watched.facts, RecordedSolids(), LoggedFrame())) {
            throw SnapError(kDrawsNothingStatus,
                            "scene " + std::to_string(request.test_number) + " draws nothing");
        }
        if (!keep) continue;
        FrameReport report =
            BuildFrameReport(watched.facts, RecordedSolids(), LoggedFrame(),
                             [&](std::uintptr_t address) { return source_lines.At(address); });
        // Read after the build, whose callback makes the lookups.
        report.line_information = source_lines.LineInformation();
        frames.push_back({nlohmann::ordered_json::parse(ReportJson(report)), ReportText(report), {}});
        encodings.Add(capture.Kept());
    }
    std::vector<std::vector<std::uint8_t>> pictures;
    try {
        pictures = encodings.Finish();
    } catch (const std::runtime_error& error) {
        throw SnapError(kCannotRenderStatus, "cannot write \"" + request.output + "\": " + error.what());
    }
    // Each kept frame made one Add, so the indices match.
    for (std::size_t i = 0; i < frames.size(); ++i) frames[i].png = std::move(pictures[i]);
    const std::string page = ReportPage(frames);
    std::ofstream file(output.TemporaryPath(), std::ios::binary | std::ios::trunc);
    file.write(page.data(), static_cast<std::streamsize>(page.size()));
    // Closing flushes, so a late write error shows in the test below, before the commit.
    file.close();
    if (!file) throw SnapError(kCannotRenderStatus, "cannot write \"" + request.output + "\"");
    output.Commit();
    return 0;
}
