// A scene run with the observers on at chosen frames: frame 1 always (a scene that draws nothing there
// is an open slot, said before any frame more is run) and every frame a plan names; the frames between
// only advance the animation, cheaply.
#pragma once

#include <functional>
#include <string>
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
    // Frames after the last the program shows (a still scene's frame 1) are run and reported too, as
    // --explain does; otherwise they are refused as the pictures refuse them.
    bool past_the_last_shown = false;
    // The last frame the scene must show, when the plan goes beyond it: later frames are run as far as
    // the scene goes, and a scene still before them is no error. 0: the plan's last.
    int shown_through = 0;
    // A folder of hand-over fifos (frame_hand_over.h): each planned frame, once on the screen, is
    // handed over there before the next is drawn. Empty for none.
    std::string hand_over;

    // The first planned frame after `frame`; 0 when there is none.
    int After(int frame) const;
};

// A frame that asks to be drawn no more is the last the program shows, as frame 1 is for a still
// scene: throws SnapError (status 2, "scene 15 is still: it has frame 1 only, not frame 3") when
// `wanted`, a later frame, was asked for.
void CheckThereIsAnotherFrame(const SceneCapture::Call& call, int test_number, int frame, int wanted);

// Runs the scene to the plan's last frame and hands each planned frame's report to on_frame, with
// its picture when keep_pictures is set (nullptr otherwise). Throws SnapError (status 1, "scene 10
// draws nothing") when frame 1 draws nothing, and, unless past_the_last_shown, as
// CheckThereIsAnotherFrame does when the scene stops before the plan's last frame.
void WatchPlannedFrames(SceneCapture& capture, int test_number, const FramePlan& plan, bool keep_pictures,
                        const std::function<void(const FrameReport&, const Image*)>& on_frame);
