#include "snap/explain.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "observe/frame_log.h"
#include "observe/solid_recorder.h"
#include "snap/display_server.h"
#include "snap/frame_capture.h"
#include "snap/frame_report.h"
#include "snap/image/png_writer.h"
#include "snap/output_file.h"
#include "snap/report_format.h"
#include "snap/scene_guard.h"
#include "snap/snap_error.h"
#include "snap/source_lines.h"

WatchedFrame Watch(SceneCapture& capture, const SnapRequest& request, int frame, bool keep) {
    ClearRecordedSolids();
    SetSolidRecording(true);
    BeginFrameLog([] { return RecordedSolids().size(); });
    WatchedFrame watched{capture.NextFrame(keep), {}};
    EndFrameLog();
    SetSolidRecording(false);
    watched.facts.scene = request.test_number;
    watched.facts.frame = frame;
    watched.facts.swaps = watched.call.swaps;
    watched.facts.posted_redisplay = watched.call.posted_redisplay;
    watched.facts.window_width = window_width;
    watched.facts.window_height = window_height;
    return watched;
}

int ExplainFrame(const SnapRequest& request, std::ostream& out) {
    const SceneGuard guard(request.test_number, ScenePrinting::kCaptured);
    std::unique_ptr<OutputFile> picture;
    if (!request.output.empty()) picture = std::make_unique<OutputFile>(request.output);
    DisplayServer display;
    SceneCapture capture(SceneForNumber(request.test_number), DrawingFromEnvironment());
    // Frame 1 is watched whatever N is: a scene that draws nothing there is an open slot, and is said
    // to be one before any frame more is run.
    WatchedFrame watched;
    SetSolidRecording(false);  // Only the watched frames record their solids.
    for (int frame = 1; frame <= request.frame; ++frame) {
        if (frame != 1 && frame != request.frame) {
            capture.NextFrame(false);
            continue;
        }
        watched = Watch(capture, request, frame, frame == request.frame);
        if (frame == 1 && !FrameDrewAnything(watched.facts, RecordedSolids(), LoggedFrame())) {
            throw SnapError(kDrawsNothingStatus,
                            "scene " + std::to_string(request.test_number) + " draws nothing");
        }
    }
    SourceLines source_lines;  // Read only now, after the frames: the chains' calls of frame N.
    FrameReport report = BuildFrameReport(watched.facts, RecordedSolids(), LoggedFrame(),
                                          [&](std::uintptr_t address) { return source_lines.At(address); });
    report.line_information = source_lines.LineInformation();
    report.printed = guard.Printed();
    const std::string written = request.json ? ReportJson(report) : ReportText(report);
    if (picture && !watched.call.swapped) {
        out << written << std::flush;
        throw SnapError(kFailedCheckStatus, "frame " + std::to_string(request.frame) + " of scene " +
                                                std::to_string(request.test_number) +
                                                " never swapped: nothing to write");
    }
    if (picture) {
        try {
            WritePng(picture->TemporaryPath(), capture.Kept());
        } catch (const std::runtime_error& error) {
            throw SnapError(kCannotRenderStatus, "cannot write \"" + request.output + "\": " + error.what());
        }
        picture->Commit();
    }
    out << written << std::flush;
    return report.AllPassed() ? 0 : kFailedCheckStatus;
}
