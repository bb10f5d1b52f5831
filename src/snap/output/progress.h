// One line on standard error that tells how far a long run has come, when standard error is a
// terminal: "tovrel-snap: frame 1200 of 3600, 0:04 elapsed, 0:08 left", rewritten in place (a
// carriage return, no escape sequences) at most four times a second and cleared when the run ends,
// fails or is interrupted. Nothing at all when standard error is not a terminal, or when asked to be
// quiet, so that scripts and logs never see it.
#pragma once

#include <chrono>
#include <string>

class FrameProgress {
public:
    // For a run that draws `total` frames. Shows nothing if `quiet` or standard error is no terminal.
    FrameProgress(int total, bool quiet);
    ~FrameProgress();
    FrameProgress(const FrameProgress&) = delete;
    FrameProgress& operator=(const FrameProgress&) = delete;

    // Says that `frames` of the frames are drawn; the line shows from a quarter of a second on.
    void Done(int frames);

private:
    int total_;  // 0: nothing is shown.
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point next_;
};

// The line as it reads after `elapsed` seconds with `frames` of `total` drawn, at most `width`
// characters. Pure text, for the tests.
std::string ProgressLine(int frames, int total, double elapsed, std::size_t width);

// Clears the line if one is shown. Async-signal-safe: the tool's emergency exit calls it.
void ClearProgressLine();
