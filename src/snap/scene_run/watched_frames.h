// A scene run with the observers on at chosen frames: frame 1 always (a scene that draws nothing there
// is an open slot, said before any frame more is run) and every frame a plan names; the frames between
// only advance the animation, cheaply.
#pragma once

#include <functional>
#include <vector>

#include "snap/scene_run/frame_capture.h"
#include "snap/command_line/frame_range.h"
#include "snap/report/frame_report.h"

struct WatchedFrame {
    SceneCapture::Call call;
    FrameFacts facts;
};

// One frame with both observers on; their logs stay readable until the next watched frame.
WatchedFrame WatchFrame(SceneCapture& capture, int test_number, int frame, bool keep);

// The frames to report: a range, or frames listed in rising order.
struct FramePlan {
    FrameRange range;
    std::vector<int> listed;  // When not empty, these instead of the range.
    bool progress = false;    // A progress line on standard error when it is a terminal (progress.h).

    // The first planned frame after `frame`; 0 when there is none.
    int After(int frame) const;
};

// Runs the scene to the plan's last frame and hands each planned frame's report to on_frame, with
// its picture when keep_pictures is set (nullptr otherwise). Throws SnapError (status 1, "scene 10
// draws nothing") when frame 1 draws nothing.
void WatchPlannedFrames(SceneCapture& capture, int test_number, const FramePlan& plan, bool keep_pictures,
                        const std::function<void(const FrameReport&, const Image*)>& on_frame);
