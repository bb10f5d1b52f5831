// A scene run frame after frame as GLUT would run it, in the window tovrel opens, with the frames that
// are wanted read back. Frames that are not wanted only advance the scene's animation: rasterizer
// discard is on for them (a 1 x 1 scissor box where the GL lacks it), and they are never flushed, read
// or swapped; the state is as it was before the next kept frame.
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
};

// The drawing the environment asks for: kFull when TOVREL_SNAP_FULL_FRAMES is 1, else kCheap.
Drawing DrawingFromEnvironment();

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
    // Runs in each kept frame after the scene's drawing, just before the read-back: an overlay's place.
    void SetBeforeRead(std::function<void()> before_read) { before_read_ = std::move(before_read); }

private:
    void UseCheapFrames(bool cheap);

    SceneCallback scene_;
    Drawing drawing_;
    int window_ = 0;
    bool cheap_ = false;
    bool discard_available_ = false;
    bool discard_was_enabled_ = false;
    bool scissor_was_enabled_ = false;
    int scissor_box_[4] = {0, 0, 0, 0};
    Image kept_;
    std::function<void()> before_read_;
};

// The tool's linker wrappers (glut_wraps.cpp) call these in place of glutSwapBuffers,
// glutPostRedisplay and glFlush; real_swap and real_flush are GLUT's and GL's own.
void OnSceneSwap(void (*real_swap)());
void OnScenePostRedisplay();
void OnSceneFlush(void (*real_flush)());
void OnSceneFlush(void (*real_flush)());
