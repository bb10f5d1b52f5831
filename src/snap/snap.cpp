#include "snap/snap.h"

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "observe/solid_recorder.h"
#include "snap/annotate.h"
#include "snap/display_server.h"
#include "snap/frame_capture.h"
#include "snap/image/gif_writer.h"
#include "snap/image/png_writer.h"
#include "snap/image/resample.h"
#include "snap/output_file.h"
#include "snap/snap_error.h"

namespace {

constexpr int kGifDelayCentiseconds = 3;  // 33 frames a second.

// The frames a request keeps, in order.
FrameRange KeptFrames(const SnapRequest& request) {
    return request.gif ? request.frames : FrameRange{request.frame, request.frame, 1};
}

bool IsKept(const FrameRange& range, int frame) {
    return frame >= range.first && frame <= range.last && (frame - range.first) % range.step == 0;
}

// Frame 1 tells what kind of scene this is, before anything is written: one that never swaps draws
// nothing, and one that never asks to be drawn again has frame 1 only.
void CheckFirstFrame(const SceneCapture::Call& call, const SnapRequest& request, int last_frame) {
    const std::string scene = "scene " + std::to_string(request.test_number);
    if (!call.swapped) throw SnapError(kDrawsNothingStatus, scene + " draws nothing");
    if (!call.posted_redisplay && last_frame > 1) {
        throw SnapError(kBadInputStatus,
                        scene + " is still: it has frame 1 only, not frame " + std::to_string(last_frame));
    }
}

template <typename Write>
void WriteOrFail(const std::string& final_path, const Write& write) {
    try {
        write();
    } catch (const std::runtime_error& error) {
        throw SnapError(kCannotRenderStatus, "cannot write \"" + final_path + "\": " + error.what());
    }
}

}  // namespace

int WriteSnapshot(const SnapRequest& request) {
    OutputFile output(request.output);
    DisplayServer display;
    SceneCapture capture(SceneForNumber(request.test_number), DrawingFromEnvironment());
    const FrameRange kept = KeptFrames(request);
    std::unique_ptr<GifWriter> gif;
    SetSolidRecording(false);  // The recorder is linked in for --explain and --annotate only.
    if (request.annotate) capture.SetBeforeRead(AnnotateRecordedSolids);
    for (int frame = 1;; ++frame) {
        const bool keep = IsKept(kept, frame);
        SetSolidRecording(request.annotate && keep);  // The overlay needs the kept frame's solids.
        const SceneCapture::Call call = capture.NextFrame(keep);
        if (frame == 1) CheckFirstFrame(call, request, kept.last);
        if (keep && request.gif) {
            WriteOrFail(request.output, [&] {
                if (!gif) gif = std::make_unique<GifWriter>(output.TemporaryPath(), kGifDelayCentiseconds);
                gif->AddFrame(Downscale(capture.Kept(), request.scale));
            });
        }
        if (frame == kept.last) break;
    }
    WriteOrFail(request.output, [&] {
        if (gif) {
            gif->Finish();
        } else {
            WritePng(output.TemporaryPath(), capture.Kept());
        }
    });
    gif.reset();
    output.Commit();
    return 0;
}
