#include "snap/explain_range.h"

#include <algorithm>
#include <string>

#include "snap/output/snap_error.h"
#include "snap/scene_run/display_server.h"
#include "snap/explain.h"
#include "snap/report/report_format.h"
#include "snap/scene_run/scene_guard.h"
#include "snap/scene_run/watched_frames.h"

int ExplainFrames(const SnapRequest& request, std::ostream& out) {
    SceneGuard guard(request.test_number, ScenePrinting::kCaptured);
    DisplayServer display;
    SceneCapture capture(SceneForNumber(request.test_number), DrawingFromEnvironment());
    capture.SetOnDrawnOver(SceneCapture::OnDrawnOver::kIgnore);  // No picture is kept.
    FramePlan plan;
    plan.range = request.frames;
    plan.progress = !request.quiet;
    plan.past_the_last_shown = true;
    bool passed = true;
    bool first = true;
    int printed_from = 1;
    if (request.json) {
        const EndedWrapping wrapping = FramesEndedWrapping(request.test_number, false);
        SetEndedJson(wrapping.before, wrapping.after);  // A crash or an exit call finishes the document.
    }
    const auto on_frame = [&](const FrameReport& watched, const Image*) {
        FrameReport report = watched;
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
        WatchPlannedFrames(capture, request.test_number, plan, false, on_frame);
    } catch (const SnapError& error) {
        if (request.json) {
            out << EndedDocumentEnd(FramesEndedWrapping(request.test_number, !first), error.what(),
                                    EndedFrame(error))
                << std::flush;
        }
        throw;
    }
    if (request.json) out << FramesJsonTail() << std::flush;
    return passed ? 0 : kFailedCheckStatus;
}
