// A scene run frame after frame as GLUT would run it, in the window tovrel opens, with the frames that
// are wanted read back. Frames that are not wanted only advance the scene's animation: once they have
// cleared colour and depth, rasterizer discard is on for them (a 1 x 1 scissor box where the GL lacks
// it), and they are never flushed, read or swapped; the state is as it was before the next kept frame.
// What a frame draws before its clear, frame 1, and every frame from the first one that ends without
// clearing both are drawn in full: a later frame may draw over them, as in the program. A frame that
// draws over a discarded one is reported as the owner chooses (SetOnDrawnOver).
#pragma once

#include <functional>
#include <utility>

#include "snap/image/image.h"
#include "tovrel.h"

// Either way a kept frame is read from the window's back buffer just before its swap would happen.
enum class Drawing {
    // The window is unmapped and never swapped; frames not kept are cheap.
    kCheap,
    // As the program draws: the window shown, every frame in full and swapped. For tests and benchmarks.
    kFull,
    // The window unmapped and never swapped, every frame drawn in full: for a scene that draws over a
    // frame a cheap run would have discarded.
    kEveryFrame,
    // The window shown and each kept frame swapped onto it, for a grader that reads the screen; frames
    // not kept are cheap and stay off the screen.
    kShownKept,
};

// Where the window opens on the screen, as the program's: its top-left corner, in pixels.
inline constexpr int kWindowLeft = 100;
inline constexpr int kWindowTop = 100;

// The drawing the environment asks for: kFull when TOVREL_SNAP_FULL_FRAMES is 1, kEveryFrame when
// kEveryFrameVariable is 1 (the tool sets it when it runs itself again), else kCheap.
Drawing DrawingFromEnvironment();
inline constexpr char kEveryFrameVariable[] = "TOVREL_SNAP_EVERY_FRAME";

// Thrown by NextFrame, where the owner asked for it, when a frame draws over one that was discarded:
// only a run that draws every frame from the start has what that frame drew.
struct DrawnOverDiscardedFrame {
    int frame = 0;  // The frame that drew over its discarded predecessor.
};

class SceneCapture {
public:
    // What one call of the scene did.
    struct Call {
        bool swapped = false;           // It finished a frame.
        int swaps = 0;                  // How often it called glutSwapBuffers.
        bool posted_redisplay = false;  // It asked to be drawn again: the scene moves.
    };

    // Opens the window on $DISPLAY exactly as tovrel does and sets up its render state with Init.
    SceneCapture(SceneCallback scene, Drawing drawing);
    ~SceneCapture();
    SceneCapture(const SceneCapture&) = delete;
    SceneCapture& operator=(const SceneCapture&) = delete;

    // Calls the scene for its next frame. A kept frame is drawn in full and read into Kept().
    Call NextFrame(bool keep);
    const Image& Kept() const { return kept_; }
    // Kept frames are read back unless set off: a run whose frames only need to reach the screen
    // (kShownKept, for a grader that takes them from there) leaves Kept() as it was.
    void SetReadsKeptFrames(bool reads) { reads_kept_ = reads; }
    // Runs in each kept frame after the scene's drawing, just before the read-back: an overlay's place.
    void SetBeforeRead(std::function<void()> before_read) { before_read_ = std::move(before_read); }
    // What a frame drawn over a discarded one does: only the pictures lack what that frame drew.
    enum class OnDrawnOver {
        kWarn,    // A warning on standard error that the pictures are not exact.
        kThrow,   // DrawnOverDiscardedFrame: the owner runs the scene again from the start, kEveryFrame.
        kIgnore,  // Nothing: no picture is kept.
    };
    void SetOnDrawnOver(OnDrawnOver on_drawn_over) { on_drawn_over_ = on_drawn_over; }
    // Once the scene's frames are done: what is drawn next reaches the back buffer in full.
    void EndCheapFrames() { UseCheapFrames(false); }

private:
    void UseCheapFrames(bool cheap);
    // The clear listener: a frame that may be cheap becomes so once it has cleared colour and depth.
    static void OnClear(unsigned int mask);

    SceneCallback scene_;
    Drawing drawing_;
    int window_ = 0;
    bool cheap_ = false;
    bool discard_available_ = false;
    bool discard_was_enabled_ = false;
    bool scissor_was_enabled_ = false;
    int scissor_box_[4] = {0, 0, 0, 0};
    bool reads_kept_ = true;
    int frames_called_ = 0;
    bool draws_over_last_ = false;  // A frame ended without clearing colour and depth.
    bool last_frame_cheap_ = false;
    OnDrawnOver on_drawn_over_ = OnDrawnOver::kWarn;
    Image kept_;
    std::function<void()> before_read_;
};

// The tool's linker wrappers (glut_wraps.cpp) call these in place of glutSwapBuffers,
// glutPostRedisplay and glFlush; real_swap and real_flush are GLUT's and GL's own.
void OnSceneSwap(void (*real_swap)());
void OnScenePostRedisplay();
void OnSceneFlush(void (*real_flush)());
