// The tool's side of handing frames over to a grader that takes their pictures from the screen itself:
// once a kept frame is on the screen, its number goes out through one fifo and the scene waits for a
// line back through the other before it draws on. What the grader keeps is what the display server
// shows, never what this process says it drew.
#pragma once

// The two fifos of a hand-over folder: frame numbers out, answers in. The grader makes both.
inline constexpr char kHandOverFrames[] = "frames";
inline constexpr char kHandOverAnswers[] = "answers";

class FrameHandOver {
public:
    // Opens the folder's two fifos. Throws SnapError (kCannotRunStatus) when one cannot be opened.
    explicit FrameHandOver(const char* folder);
    ~FrameHandOver();
    FrameHandOver(const FrameHandOver&) = delete;
    FrameHandOver& operator=(const FrameHandOver&) = delete;

    // Waits until the display server has drawn everything asked of it, says `frame`, and waits for the
    // answer. Throws SnapError (kCannotRunStatus) when the other side has gone.
    void Hand(int frame);

private:
    int frames_ = -1;
    int answers_ = -1;
};
