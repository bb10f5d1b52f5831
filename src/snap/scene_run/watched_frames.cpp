/*
 * Runs a scene frame by frame and turns the frames a plan names into reports. WatchPlannedFrames
 * uses FramePlan::After as its cursor: frames between planned ones go through NextFrame(false)
 * alone, while frame 1 and the planned ones go through WatchFrame, which fills the shared solid
 * record and frame log. The next watched frame replaces both logs, so the draw check, the
 * hand-over and the report are finished before the loop moves on.
 */
#include "snap/scene_run/watched_frames.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "exit_status.h"
#include "observe/frame_log.h"
#include "observe/solid_recorder.h"
#include "snap/output/progress.h"
#include "snap/output/snap_error.h"
#include "snap/report/source_lines.h"
#include "snap/scene_run/frame_hand_over.h"

WatchedFrame WatchFrame(SceneCapture& capture, int test_number, int frame, bool keep) {
    // Emptied before the log begins, because the log reads the number of recorded solids through
    // the callback and that count has to start at 0 for this frame.
    ClearRecordedSolids();
    SetSolidRecording(true);
    BeginFrameLog([] { return RecordedSolids().size(); });
    WatchedFrame watched{capture.NextFrame(keep), {}};
    EndFrameLog();
    SetSolidRecording(false);
    watched.facts.test_number = test_number;
    watched.facts.frame = frame;
    watched.facts.swaps = watched.call.swaps;
    watched.facts.posted_redisplay = watched.call.posted_redisplay;
    watched.facts.window_width = window_width;
    watched.facts.window_height = window_height;
    return watched;
}

int FramePlan::After(int frame) const {
    if (!listed.empty()) {
        // The first listed frame strictly greater than the one given, which needs the list sorted:
        // with 2, 5, 9, After(5) is 9 and After(9) is 0. A repeated entry is passed over.
        const auto next = std::upper_bound(listed.begin(), listed.end(), frame);
        return next == listed.end() ? 0 : *next;
    }
    if (frame < range.first) return range.first;
    // The division counts the whole steps already taken and the + 1 moves to the next: for 3 to 11
    // by 4, After(8) is 3 + (5 / 4 + 1) * 4 = 11, and After(11) gives 15, past the end, so 0. It
    // is done in long long because the sum can exceed an int near its limit.
    const long long next =
        range.first + (static_cast<long long>(frame - range.first) / range.step + 1) * range.step;
    return next > range.last ? 0 : static_cast<int>(next);
}

void CheckThereIsAnotherFrame(const SceneCapture::Call& call, int test_number, int frame, int wanted) {
    if (call.posted_redisplay || frame >= wanted) return;
    const std::string frame_text = std::to_string(frame);
    const std::string frames = frame == 1 ? "is still: it has frame 1 only"
                                          : "stops asking to be drawn again after frame " + frame_text +
                                                ": it has frames 1 to " + frame_text + " only";
    throw SnapError(kBadInputStatus,
                    RunEnding::SceneSaid(test_number, frames + ", not frame " + std::to_string(wanted)));
}

void WatchPlannedFrames(SceneCapture& capture, int test_number, const FramePlan& plan, bool keep_pictures,
                        const std::function<void(const FrameReport&, const Image*)>& on_frame) {
    SetSolidRecording(false);  // Only the watched frames record their solids.
    SourceLines source_lines;  // Reads the program's line information at the first chain it names.
    std::optional<StackDepths> first_start;
    std::optional<StackDepths> first_end;
    int next = plan.After(0);
    const int last = plan.listed.empty() ? plan.range.At(plan.range.Count() - 1) : plan.listed.back();
    // With shown_through 5 and a last frame of 9, a scene that goes still at frame 4 is refused
    // and one that goes still at 6 is not.
    const int wanted = plan.shown_through > 0 ? plan.shown_through : last;
    const auto check_there_is_another_frame = [&](const SceneCapture::Call& call, int frame) {
        if (!plan.past_the_last_shown) CheckThereIsAnotherFrame(call, test_number, frame, wanted);
    };
    FrameProgress progress(last, !plan.progress);
    std::unique_ptr<FrameHandOver> hand_over;
    if (!plan.hand_over.empty()) hand_over = std::make_unique<FrameHandOver>(plan.hand_over.c_str());
    for (int frame = 1; next != 0; ++frame) {
        progress.Done(frame - 1);
        // Frame 1 is watched even when it is not planned: the draw check and the first frame's
        // stack depths come from it.
        if (frame != 1 && frame != next) {
            check_there_is_another_frame(capture.NextFrame(false), frame);
            continue;
        }
        const bool planned = frame == next;
        // A frame handed over is kept too: only a kept frame reaches the screen.
        const bool keep = planned && (keep_pictures || hand_over != nullptr);
        WatchedFrame watched = WatchFrame(capture, test_number, frame, keep);
        // Comes before the check for another frame, so a still scene that draws nothing is
        // reported as drawing nothing, not as still.
        if (frame == 1 && !FrameDrewAnything(watched.facts, RecordedSolids(), LoggedFrame())) {
            throw SnapError(kDrawsNothingStatus, RunEnding::DrawsNothing(test_number));
        }
        check_there_is_another_frame(watched.call, frame);
        if (frame == 1) {
            // Copied out of the log, which the next watched frame overwrites, so that a later
            // frame's report can still carry frame 1's depths.
            first_start = LoggedFrame().at_start;
            first_end = LoggedFrame().at_end;
        }
        watched.facts.first_frame_start = first_start;
        watched.facts.first_frame_end = first_end;
        if (!planned) continue;
        if (hand_over) hand_over->Hand(frame);
        FrameReport report =
            BuildFrameReport(watched.facts, RecordedSolids(), LoggedFrame(),
                             [&](std::uintptr_t address) { return source_lines.At(address); });
        report.line_information = source_lines.LineInformation();
        // A frame kept only for the hand-over reaches on_frame with a null picture.
        on_frame(report, keep_pictures ? &capture.Kept() : nullptr);
        next = plan.After(frame);
        if (next == 0) break;  // Before ++frame, which the last frame, 2147483647, would overflow.
    }
}
