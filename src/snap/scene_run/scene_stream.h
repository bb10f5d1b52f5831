// A scene run in a child process of its own, so that two scenes, or one scene twice, can run side by
// side: each copy has its own animation state (function-local statics), its own GLUT window and its
// own GL context. The child sends each planned frame's report, and its picture when asked, through a
// pipe one frame at a time; the parent reads them in turn, so neither side keeps more than a frame.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "snap/image/image.h"
#include "snap/report/frame_report.h"
#include "snap/scene_run/watched_frames.h"

struct StreamedFrame {
    FrameReport report;  // Read back from the JSON the child wrote, as saved figures are.
    Image picture;       // Empty unless pictures were asked for.
};

// What the child adds to each frame's report before it sends it, from what only the child's report
// holds (the pushes never popped): the frame's mistakes, which a later stage names.
using ReportFinish = void (*)(FrameReport* report);

class SceneStream {
public:
    // Forks the child that runs the scene on $DISPLAY; it opens its window and waits for its plan.
    // Call it before this process opens any window.
    SceneStream(int test_number, bool pictures, ReportFinish finish = nullptr);
    // Stops the child, by its process id, if it has not finished, and waits for it.
    ~SceneStream();
    SceneStream(const SceneStream&) = delete;
    SceneStream& operator=(const SceneStream&) = delete;

    // Sends the frames to report; the child runs the scene from here on.
    void Start(const FramePlan& plan);
    // The next planned frame. Throws the child's SnapError ("scene 10 draws nothing", status 1, ...),
    // or SnapError (cannot render) when the child ends without sending it.
    StreamedFrame Next();

private:
    [[noreturn]] void Lost();  // The child ended before its record did: how it ended, as SnapError.
    [[noreturn]] void Garbled(const std::string& what);  // A record it sent cannot be read: stopped.
    int Reap();  // Waits for the child, which must not be blocked on this process; its wait status.
    std::uint32_t ReadNumber();
    std::string ReadText();
    void CloseToChild();

    int test_number_;
    pid_t pid_ = -1;
    int from_child_ = -1;
    int to_child_ = -1;
};
