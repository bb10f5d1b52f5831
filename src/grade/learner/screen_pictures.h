// A learner's pictures as the screen showed them: the run draws on a display server of the grader's
// own (screen_server.h) and hands each frame over (tovrel-snap --hand-over); the grader then takes the
// window's pixels from the framebuffer itself and writes them as N.png in a folder only it reads. The
// k-th hand-over is the k-th frame of the range, whatever the run says; a run that never hands a frame
// over leaves no picture of it.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "grade/learner/screen_server.h"
#include "snap/command_line/frame_range.h"

class ScreenPictures {
public:
    // `folder` is the grader's own, passable by `user`; `hand_over` a folder the learner's run writes
    // in, where the fifos are made (given to `user`), with the display's cookie beside them.
    ScreenPictures(std::string folder, std::string hand_over, int user, FrameRange frames);
    ~ScreenPictures();
    ScreenPictures(const ScreenPictures&) = delete;
    ScreenPictures& operator=(const ScreenPictures&) = delete;

    // Starts the server and the fifos, and answers hand-overs until End; nothing when done, else why.
    std::optional<std::string> Begin();
    void End();

    const std::string& DisplayName() const { return server_->DisplayName(); }
    const std::string& Socket() const { return server_->Socket(); }
    const std::string& Cookie() const { return cookie_; }           // For XAUTHORITY in the run.
    const std::string& HandOver() const { return hand_over_; }      // For --hand-over.
    const std::string& PictureFolder() const { return pictures_; }  // N.png of each frame taken.

private:
    void Answer();
    void FinishWriting(std::size_t count);  // Waits for the oldest `count` pictures being written.

    std::string folder_;
    std::string hand_over_;
    std::string cookie_;
    std::string pictures_;
    int user_;
    FrameRange frames_;
    std::unique_ptr<ScreenServer> server_;
    int frames_fifo_ = -1;
    int answers_fifo_ = -1;
    int wake_[2] = {-1, -1};  // A pipe End writes to, which ends the answering's wait at once.
    std::atomic<bool> ending_{false};
    std::thread answering_;
    int taken_ = 0;
    std::deque<std::future<void>> writing_;  // The answering thread's alone.
};
