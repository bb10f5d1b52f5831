#include "snap/frame_capture.h"

#include <GL/freeglut.h>
#include <signal.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "snap/cleanup.h"
#include "snap/snap_error.h"
#include "snap/x_window.h"

namespace {

// What the wrappers need to know about the scene call in progress.
struct CallState {
    bool active = false;
    bool cheap = false;
    bool keep = false;
    bool real_swap = false;
    bool swapped = false;
    int swaps = 0;
    bool posted_redisplay = false;
    Image* kept = nullptr;
    const std::function<void()>* before_read = nullptr;
};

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
    EmergencyExit(line, kCannotRenderStatus);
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
    const char* full = std::getenv("TOVREL_SNAP_FULL_FRAMES");
    return full != nullptr && std::strcmp(full, "1") == 0 ? Drawing::kFull : Drawing::kCheap;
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
    glutInitWindowPosition(100, 100);
    window_ = glutCreateWindow("Tovrel");
    // Unmapped, the window's back buffer still takes the frames, exactly as the program's does.
    if (drawing_ == Drawing::kCheap) HideCurrentWindow();
    Init();
    discard_available_ = HasRasterizerDiscard();
    if (discard_available_) discard_was_enabled_ = glIsEnabled(GL_RASTERIZER_DISCARD) == GL_TRUE;
    glGetIntegerv(GL_SCISSOR_BOX, scissor_box_);
    scissor_was_enabled_ = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    BlockInterrupts(false);
}

SceneCapture::~SceneCapture() {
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

SceneCapture::Call SceneCapture::NextFrame(bool keep) {
    UseCheapFrames(drawing_ == Drawing::kCheap && !keep);
    call_state = CallState{};
    call_state.active = true;
    call_state.cheap = cheap_;
    call_state.keep = keep;
    call_state.real_swap = drawing_ == Drawing::kFull;
    call_state.kept = &kept_;
    call_state.before_read = &before_read_;
    scene_();
    call_state.active = false;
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
    if (call_state.keep && *call_state.before_read) (*call_state.before_read)();
    if (call_state.keep) ReadFrame(*call_state.kept);
    if (call_state.real_swap) real_swap();
}

void OnScenePostRedisplay() { call_state.posted_redisplay = true; }

void OnSceneFlush(void (*real_flush)()) {
    // A cheap frame's commands draw nothing: handing them to the driver frame by frame only costs.
    if (call_state.active && call_state.cheap) return;
    real_flush();
}
