/*
 * Runs a scene to one requested frame under observation, writes that frame's report and, if asked,
 * its picture, and turns the report's checks into the exit status. The work on the frame happens
 * in the on_frame callback that WatchPlannedFrames calls. For JSON, an ending is registered before
 * the run and withdrawn once the report is in hand, while the catch block writes the ending for a
 * run that throws earlier.
 */
#include "snap/explain.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "exit_status.h"
#include "snap/scene_run/display_server.h"
#include "snap/explain_range.h"
#include "snap/scene_run/frame_capture.h"
#include "snap/image/png_writer.h"
#include "snap/output/output_file.h"
#include "snap/report/report_format.h"
#include "snap/scene_run/scene_guard.h"
#include "snap/output/snap_error.h"
#include "snap/scene_run/watched_frames.h"
#include "snap/command_line/quoted_text.h"

int ExplainFrame(const SnapRequest& request, std::ostream& out) {
    if (request.range) return ExplainFrames(request, out);
    // Declared before the display and the capture, so it is destroyed after both.
    const SceneGuard guard(request.test_number, ScenePrinting::kCaptured);
    std::unique_ptr<OutputFile> picture;
    if (!request.output.empty()) {
        picture = std::make_unique<OutputFile>(request.output);
        picture->RefuseStandardOutputBeside("the report");
    }
    DisplayServer display;
    SceneCapture capture(SceneForNumber(request.test_number), DrawingFromEnvironment());
    capture.SetOnDrawnOver(picture ? SceneCapture::OnDrawnOver::kThrow : SceneCapture::OnDrawnOver::kIgnore);
    FramePlan plan;
    plan.range = FrameRange{request.frame, request.frame, 1};
    plan.progress = !request.quiet;
    plan.past_the_last_shown = true;
    bool passed = true;
    bool reported = false;  // From here on, a SnapError is the report's own, not the run's.
    if (request.json) {
        const EndedWrapping wrapping = FrameEndedWrapping(request.test_number, request.frame);
        SetEndedJson(wrapping.before, wrapping.after);  // A crash or an exit call finishes the document.
    }
    const auto on_frame = [&](const FrameReport& watched, const Image* kept) {
        reported = true;
        // The report is about to be written as a whole document, so the ending kept for an
        // interrupted run must not follow it.
        SetEndedJson("", "");
        FrameReport report = watched;
        report.printed = guard.Printed();
        const std::string written = request.json ? ReportJson(report) : ReportText(report);
        // The report still goes out before the throw; without a picture, a frame that never
        // swapped is simply reported.
        if (picture && report.swaps == 0) {
            out << written << std::flush;
            throw SnapError(kFoundFaultStatus, "frame " + std::to_string(request.frame) + " of scene " +
                                                   std::to_string(request.test_number) +
                                                   " never swapped: nothing to write");
        }
        if (picture) {
            try {
                WritePng(picture->TemporaryPath(), *kept);
            } catch (const std::runtime_error& error) {
                throw SnapError(kCannotRunStatus,
                                "cannot write " + QuotedInput(request.output) + ": " + error.what());
            }
            // Reached only after WritePng has succeeded, as a failure above throws past it.
            picture->Commit();
        }
        out << written << std::flush;
        passed = report.AllPassed();
    };
    // As JSON, a run that stops before the frame still leaves one whole document, saying what stopped it.
    try {
        WatchPlannedFrames(capture, request.test_number, plan, true, on_frame);
    } catch (const SnapError& error) {
        // Once on_frame has begun, an ending here could follow a complete report, as when a frame
        // never swapped, and leave two documents in the output.
        if (request.json && !reported) {
            out << EndedDocumentEnd(FrameEndedWrapping(request.test_number, request.frame),
                                    ExplainEnding(error))
                << std::flush;
        }
        throw;
    }
    return passed ? 0 : kFoundFaultStatus;
}
