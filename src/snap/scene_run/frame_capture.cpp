#include "snap/scene_run/frame_capture.h"

#include <GL/freeglut.h>
#include <signal.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "exit_status.h"
#include "observe/frame_log.h"
#include "snap/output/cleanup.h"
#include "snap/scene_run/scene_guard.h"
#include "snap/output/snap_error.h"
#include "snap/scene_run/x_window.h"

namespace {

// What the wrappers need to know about the scene call in progress.
struct CallState {
    bool active = false;
    bool cheap = false;
    bool cheap_once_cleared = false;  // The frame turns cheap when it has cleared colour and depth.
    unsigned int cleared = 0;         // The buffers the frame has cleared so far.
    bool keep = false;
    bool read = false;  // A kept frame read back into `kept`.
    bool real_swap = false;
    bool swapped = false;
    int swaps = 0;
    bool posted_redisplay = false;
    Image* kept = nullptr;
    const std::function<void()>* before_read = nullptr;
    SceneCapture* capture = nullptr;
};

constexpr unsigned int kColourAndDepth = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT;

CallState call_state;

void ReadFrame(Image& image) {
    image.width = window_width;
    image.height = window_height;
    const auto width = static_cast<std::size_t>(image.width);
    const auto height = static_cast<std::size_t>(image.height);
    std::vector<unsigned char> rgba(width * height * 4);
    glReadBuffer(GL_BACK);  // The finished frame, before the swap: after it, llvmpipe reads black.
    glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    image.rgb.resize(width * height * 3);
    for (std::size_t row = 0; row < height; ++row) {
        const unsigned char* from = &rgba[(height - 1 - row) * width * 4];  // GL's rows start at the bottom.
        std::uint8_t* to = &image.rgb[row * width * 3];
        for (std::size_t x = 0; x < width; ++x) {
            to[x * 3] = from[x * 4];
            to[x * 3 + 1] = from[x * 4 + 1];
            to[x * 3 + 2] = from[x * 4 + 2];
        }
    }
}

void OnGlutError(const char* format, va_list arguments) {
    static char line[512] = "GLUT: ";
    std::vsnprintf(line + 6, sizeof line - 6, format, arguments);
    line[std::strcspn(line, "\n")] = '\0';
    EmergencyExit(line, kCannotRunStatus);
}

void BlockInterrupts(bool block) {
    sigset_t interrupts;
    sigemptyset(&interrupts);
    sigaddset(&interrupts, SIGINT);
    sigaddset(&interrupts, SIGTERM);
    sigprocmask(block ? SIG_BLOCK : SIG_UNBLOCK, &interrupts, nullptr);
}

// Rasterizer discard (GL 3.0, or EXT_transform_feedback) drops every primitive and clear before any
// fragment work, without the extra shader variants a scissor box costs the driver.
bool HasRasterizerDiscard() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version != nullptr && std::atoi(version) >= 3) return true;
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions != nullptr && std::strstr(extensions, "GL_EXT_transform_feedback") != nullptr;
}

}  // namespace

Drawing DrawingFromEnvironment() {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && std::strcmp(value, "1") == 0;
    };
    if (set("TOVREL_SNAP_FULL_FRAMES")) return Drawing::kFull;
    return set(kEveryFrameVariable) ? Drawing::kEveryFrame : Drawing::kCheap;
}

SceneCapture::SceneCapture(SceneCallback scene, Drawing drawing) : scene_(scene), drawing_(drawing) {
    // The GL driver's threads start with the window and keep the signal mask they start with: blocked
    // here, SIGINT and SIGTERM always reach the main thread.
    BlockInterrupts(true);
    EndOnLostConnection();
    glutInitErrorFunc(OnGlutError);
    int argc = 1;
    char name[] = "tovrel-snap";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(window_width, window_height);
    glutInitWindowPosition(kWindowLeft, kWindowTop);
    // Never mapped, the window's back buffer still takes the frames, exactly as the program's does.
    KeepNewWindowsUnmapped(drawing_ != Drawing::kFull && drawing_ != Drawing::kShownKept);
    window_ = glutCreateWindow("Tovrel");
    KeepNewWindowsUnmapped(false);
    Init();
    discard_available_ = HasRasterizerDiscard();
    if (discard_available_) discard_was_enabled_ = glIsEnabled(GL_RASTERIZER_DISCARD) == GL_TRUE;
    glGetIntegerv(GL_SCISSOR_BOX, scissor_box_);
    scissor_was_enabled_ = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    SetClearListener(OnClear);
    BlockInterrupts(false);
}

SceneCapture::~SceneCapture() {
    SetClearListener(nullptr);
    glutExit();  // Closes the window and the connection before a private server is stopped.
}

void SceneCapture::UseCheapFrames(bool cheap) {
    if (cheap == cheap_) return;
    if (cheap && discard_available_) {
        glEnable(GL_RASTERIZER_DISCARD);
    } else if (cheap) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);
    } else if (discard_available_) {
        if (!discard_was_enabled_) glDisable(GL_RASTERIZER_DISCARD);
    } else {
        glScissor(scissor_box_[0], scissor_box_[1], scissor_box_[2], scissor_box_[3]);
        if (!scissor_was_enabled_) glDisable(GL_SCISSOR_TEST);
    }
    cheap_ = cheap;
}

void SceneCapture::OnClear(unsigned int mask) {
    if (!call_state.active) return;
    call_state.cleared |= mask;
    if (!call_state.cheap_once_cleared || (call_state.cleared & kColourAndDepth) != kColourAndDepth) return;
    call_state.capture->UseCheapFrames(true);
    call_state.cheap = true;
    call_state.cheap_once_cleared = false;
}

SceneCapture::Call SceneCapture::NextFrame(bool keep) {
    ++frames_called_;
    // Drawn for real until OnClear sees colour and depth cleared. Frame 1 and every frame after one
    // that drew over its predecessor stay so: the next frame may draw over them in turn.
    UseCheapFrames(false);
    call_state = CallState{};
    call_state.active = true;
    const bool cheap_drawing = drawing_ == Drawing::kCheap || drawing_ == Drawing::kShownKept;
    call_state.cheap_once_cleared = cheap_drawing && !keep && frames_called_ > 1 && !draws_over_last_;
    call_state.keep = keep;
    call_state.read = keep && reads_kept_;
    call_state.real_swap = drawing_ == Drawing::kFull || (drawing_ == Drawing::kShownKept && keep);
    call_state.kept = &kept_;
    call_state.before_read = &before_read_;
    call_state.capture = this;
    CallScene(scene_, frames_called_);
    call_state.active = false;
    if ((call_state.cleared & kColourAndDepth) != kColourAndDepth && !draws_over_last_) {
        draws_over_last_ = true;
        // What the frame before drew is gone: only a run that draws every frame has it.
        if (last_frame_cheap_ && on_drawn_over_ == OnDrawnOver::kThrow) {
            throw DrawnOverDiscardedFrame{frames_called_};
        }
        if (last_frame_cheap_ && on_drawn_over_ == OnDrawnOver::kWarn) {
            // One write: the other scene of a comparison may warn at the same moment on the same stream.
            const std::string frame = std::to_string(frames_called_);
            const std::string before = std::to_string(frames_called_ - 1);
            std::cerr << ("tovrel-snap: warning: frame " + frame + " draws over frame " + before +
                          " without clearing, but frame " + before +
                          " was not drawn: the picture lacks what it drew (TOVREL_SNAP_FULL_FRAMES=1 draws "
                          "every frame)\n")
                      << std::flush;
        }
    }
    last_frame_cheap_ = call_state.cheap;
    Call call;
    call.swapped = call_state.swapped;
    call.swaps = call_state.swaps;
    call.posted_redisplay = call_state.posted_redisplay;
    return call;
}

void OnSceneSwap(void (*real_swap)()) {
    if (!call_state.active) {
        real_swap();
        return;
    }
    call_state.swapped = true;
    ++call_state.swaps;
    if (call_state.read && *call_state.before_read) (*call_state.before_read)();
    if (call_state.read) ReadFrame(*call_state.kept);
    if (call_state.real_swap) real_swap();
}

void OnScenePostRedisplay() { call_state.posted_redisplay = true; }

void OnSceneFlush(void (*real_flush)()) {
    // A frame not kept is never shown: handing its commands to the driver frame by frame only costs.
    if (call_state.active && !call_state.keep && !call_state.real_swap) return;
    real_flush();
}
