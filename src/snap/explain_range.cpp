#include "snap/explain_range.h"

#include <algorithm>
#include <fstream>
#include <string>

#include "snap/scene_run/display_server.h"
#include "snap/explain.h"
#include "snap/image/png_writer.h"
#include "snap/output/snap_error.h"
#include "snap/report/report_format.h"
#include "snap/scene_run/scene_guard.h"
#include "snap/scene_run/watched_frames.h"

namespace {

// Frame N's picture as FOLDER/N.png, for a comparison made later from the files alone.
void WritePicture(const std::string& folder, int frame, const Image& picture) {
    const std::string path = folder + "/" + std::to_string(frame) + ".png";
    const std::vector<std::uint8_t> bytes = EncodePng(picture);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file.flush()) throw SnapError(kCannotRenderStatus, "cannot write \"" + path + "\"");
}

}  // namespace

int ExplainFrames(const SnapRequest& request, std::ostream& out) {
    SceneGuard guard(request.test_number, ScenePrinting::kCaptured);
    DisplayServer display;
    SceneCapture capture(SceneForNumber(request.test_number), DrawingFromEnvironment());
    const bool pictures = !request.pictures.empty();
    capture.SetOnDrawnOver(pictures ? SceneCapture::OnDrawnOver::kWarn : SceneCapture::OnDrawnOver::kIgnore);
    FramePlan plan;
    plan.range = request.frames;
    plan.progress = !request.quiet;
    plan.past_the_last_shown = true;
    bool passed = true;
    bool first = true;
    int printed_from = 1;
    // Nothing is written before frame 1 is known to draw: an open slot leaves standard output empty.
    WatchPlannedFrames(
        capture, request.test_number, plan, pictures, [&](const FrameReport& watched, const Image* picture) {
            if (picture != nullptr) WritePicture(request.pictures, watched.frame, *picture);
            FrameReport report = watched;
            // Each report holds what the scene printed since the report before it, as its heading says.
            report.printed = guard.Printed();
            report.printed_from = printed_from;
            guard.ClearPrinted();
            printed_from = report.frame + 1;
            if (request.json) {
                std::string document = ReportJson(report);
                document.pop_back();  // Its newline: the separator follows.
                out << (first ? "{\"scene\":" + std::to_string(request.test_number) + ",\"frames\":[\n"
                              : ",\n")
                    << document;
            } else {
                out << (first ? "" : "\n") << ReportText(report);
            }
            out.flush();
            first = false;
            passed = passed && report.AllPassed();
        });
    if (request.json) out << "\n]}\n" << std::flush;
    return passed ? 0 : kFailedCheckStatus;
}
