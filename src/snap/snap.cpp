/*
 * Writes one frame of a scene as a PNG, or a range of frames as a GIF. WriteSnapshot draws from
 * frame 1 up to the last kept frame; FirstFrame refuses a scene with nothing to show before any
 * picture is written. GIF frames are added as they are drawn, while the PNG is written after the
 * loop from the picture the capture still holds. Both go to a temporary path, and Commit comes
 * last, so an error on the way is thrown before it.
 */
#include "snap/snap.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "exit_status.h"
#include "observe/frame_log.h"
#include "observe/solid_recorder.h"
#include "snap/scene_run/annotate.h"
#include "snap/scene_run/display_server.h"
#include "snap/scene_run/frame_capture.h"
#include "snap/report/frame_report.h"
#include "snap/image/gif_writer.h"
#include "snap/image/png_writer.h"
#include "snap/image/resample.h"
#include "snap/output/output_file.h"
#include "snap/scene_run/scene_guard.h"
#include "snap/scene_run/watched_frames.h"
#include "snap/output/progress.h"
#include "snap/output/snap_error.h"
#include "snap/command_line/quoted_text.h"

namespace {

constexpr int kGifDelayCentiseconds = 3;  // 33 frames a second.

// The frames a request keeps, in order.
FrameRange KeptFrames(const SnapRequest& request) {
    // A single picture becomes a range of one frame, so the loop in WriteSnapshot needs no
    // separate case for it.
    return request.gif ? request.frames : FrameRange{request.frame, request.frame, 1};
}

bool IsKept(const FrameRange& range, int frame) {
    // For 3 to 11 by 4 this keeps 3, 7 and 11; frame 8 leaves a remainder of 1 and is only run.
    return frame >= range.first && frame <= range.last && (frame - range.first) % range.step == 0;
}

std::string SceneName(const SnapRequest& request) { return "scene " + std::to_string(request.test_number); }

// Frame 1, watched by the observers, tells what kind of scene this is before anything is written: one
// that does nothing draws nothing (an open slot), one that draws but never swaps shows nothing.
SceneCapture::Call FirstFrame(SceneCapture& capture, const SnapRequest& request, bool keep) {
    ClearRecordedSolids();
    SetSolidRecording(true);
    BeginFrameLog([] { return RecordedSolids().size(); });
    const SceneCapture::Call call = capture.NextFrame(keep);
    EndFrameLog();
    SetSolidRecording(false);
    FrameFacts facts;
    // Only the swap count is filled in, since these facts serve the draw check alone and no report
    // is made from them.
    facts.swaps = call.swaps;
    const bool drew = FrameDrewAnything(facts, RecordedSolids(), LoggedFrame());
    ClearRecordedSolids();  // Not a later frame's: --annotate draws the solids recorded.
    if (!drew) {
        throw SnapError(kDrawsNothingStatus, RunEnding::DrawsNothing(request.test_number));
    }
    // Tested after the drawing, so a scene that neither draws nor swaps gets the message for
    // drawing nothing.
    if (!call.swapped) {
        throw SnapError(kDrawsNothingStatus,
                        RunEnding::SceneSaid(request.test_number,
                                             "draws but never swaps (glutSwapBuffers): nothing to write"));
    }
    return call;
}

void CheckKeptFrameSwapped(const SceneCapture::Call& call, const SnapRequest& request, int frame) {
    if (call.swapped) return;
    throw SnapError(kDrawsNothingStatus, "frame " + std::to_string(frame) + " of " + SceneName(request) +
                                             " never swapped: nothing to write");
}

// Runs `write` and turns a std::runtime_error from it into a SnapError that names the requested
// path, not the temporary one being written.
template <typename Write>
void WriteOrFail(const std::string& final_path, const Write& write) {
    try {
        write();
    } catch (const std::runtime_error& error) {
        throw SnapError(kCannotRunStatus, "cannot write " + QuotedInput(final_path) + ": " + error.what());
    }
}

}  // namespace

int WriteSnapshot(const SnapRequest& request) {
    // The order of these declarations matters on the way out, on success or by exception: locals
    // are destroyed in reverse, so the capture goes before the display it was made on, and the
    // display before the output file and the guard.
    const SceneGuard guard(request.test_number, ScenePrinting::kToStandardError);
    OutputFile output(request.output);
    DisplayServer display;
    SceneCapture capture(SceneForNumber(request.test_number), DrawingFromEnvironment());
    capture.SetOnDrawnOver(SceneCapture::OnDrawnOver::kThrow);
    const FrameRange kept = KeptFrames(request);
    std::unique_ptr<GifWriter> gif;
    // Frame 1 records its solids to tell whether it drew; with --annotate, the kept frames for the overlay.
    SetSolidRecording(false);
    if (request.annotate) capture.SetBeforeRead(AnnotateRecordedSolids);
    FrameProgress progress(kept.last, request.quiet);
    for (int frame = 1;; ++frame) {
        const bool keep = IsKept(kept, frame);
        SetSolidRecording(request.annotate && keep);  // The overlay needs the kept frame's solids.
        // FirstFrame does its own switching: it records frame 1 whatever was set above, then
        // leaves recording off and the record empty.
        const SceneCapture::Call call =
            frame == 1 ? FirstFrame(capture, request, keep) : capture.NextFrame(keep);
        CheckThereIsAnotherFrame(call, request.test_number, frame, kept.last);
        // FirstFrame has already made this check for frame 1, so it matters for later kept frames;
        // a frame that is not kept may go without a swap.
        if (keep) CheckKeptFrameSwapped(call, request, frame);
        if (keep && request.gif) {
            WriteOrFail(request.output, [&] {
                // Made at the first kept frame, so a scene refused at frame 1 never opens a GIF.
                if (!gif) gif = std::make_unique<GifWriter>(output.TemporaryPath(), kGifDelayCentiseconds);
                gif->AddFrame(Downscale(capture.Kept(), request.scale));
            });
        }
        progress.Done(frame);
        // Leaves before ++frame, so a last frame of 2147483647 does not overflow the counter.
        if (frame == kept.last) break;
    }
    WriteOrFail(request.output, [&] {
        // Without a GIF writer the request was for one picture, and Kept() is that frame, the last
        // one run.
        if (gif) {
            gif->Finish();
        } else {
            WritePng(output.TemporaryPath(), capture.Kept());
        }
    });
    // Destroyed here and not at the return, so that the writer is gone before Commit acts on the
    // file it wrote.
    gif.reset();
    output.Commit();
    return 0;
}
