#include "snap/page/write_page.h"

#include <fstream>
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

int WriteReportPage(const SnapRequest& request) {
    OutputFile output(request.output);
    DisplayServer display;
    SceneCapture capture(SceneForNumber(request.test_number), DrawingFromEnvironment());
    const FrameRange& kept = request.frames;
    const int last = kept.At(kept.Count() - 1);
    std::vector<PageFrame> frames;
    frames.reserve(static_cast<std::size_t>(kept.Count()));
    SetSolidRecording(false);  // Only the watched frames record their solids.
    for (int frame = 1; frame <= last; ++frame) {
        const bool keep = frame >= kept.first && (frame - kept.first) % kept.step == 0;
        if (frame != 1 && !keep) {
            capture.NextFrame(false);
            continue;
        }
        const WatchedFrame watched = Watch(capture, request, frame, keep);
        if (frame == 1 && !FrameDrewAnything(watched.facts, RecordedSolids(), LoggedFrame())) {
            throw SnapError(kDrawsNothingStatus,
                            "scene " + std::to_string(request.test_number) + " draws nothing");
        }
        if (!keep) continue;
        const FrameReport report = BuildFrameReport(watched.facts, RecordedSolids(), LoggedFrame());
        frames.push_back({nlohmann::ordered_json::parse(ReportJson(report)), ReportText(report),
                          EncodePng(capture.Kept())});
    }
    const std::string page = ReportPage(frames);
    std::ofstream file(output.TemporaryPath(), std::ios::binary | std::ios::trunc);
    file.write(page.data(), static_cast<std::streamsize>(page.size()));
    file.close();
    if (!file) throw SnapError(kCannotRenderStatus, "cannot write \"" + request.output + "\"");
    output.Commit();
    return 0;
}
