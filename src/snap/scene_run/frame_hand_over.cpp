/*
 * Passes frame numbers to another process through one fifo and blocks on a second until that
 * process answers, so the two advance in step, one frame at a time.
 */
#include "snap/scene_run/frame_hand_over.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "exit_status.h"
#include "snap/output/snap_error.h"

namespace {

int OpenFifo(const std::string& path, int flags) {
    int descriptor = -1;
    do {
        descriptor = open(path.c_str(), flags | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        throw SnapError(kCannotRunStatus,
                        "cannot open the hand-over fifo \"" + path + "\": " + std::strerror(errno));
    }
    return descriptor;
}

[[noreturn]] void Gone() {
    throw SnapError(kCannotRunStatus, "the frames' hand-over ended before the last frame");
}

}  // namespace

FrameHandOver::FrameHandOver(const char* folder) {
    const std::string base = std::string(folder) + "/";
    // Opening one end of a fifo blocks until the other end is opened, so a peer that opened the
    // answers first would leave both sides waiting.
    frames_ = OpenFifo(base + kHandOverFrames, O_WRONLY);
    answers_ = OpenFifo(base + kHandOverAnswers, O_RDONLY);
}

FrameHandOver::~FrameHandOver() {
    close(frames_);
    close(answers_);
}

void FrameHandOver::Hand(int frame) {
    // The swap's pictures reach the server as requests: a round trip makes sure it has drawn them.
    if (Display* display = glXGetCurrentDisplay()) XSync(display, False);
    const std::string line = std::to_string(frame) + "\n";
    std::size_t sent = 0;
    // A write may take part of the line: if 2 of the 3 bytes of "40\n" go, the next pass sends the
    // newline.
    while (sent < line.size()) {
        const ssize_t wrote = write(frames_, line.data() + sent, line.size() - sent);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) Gone();
        sent += static_cast<std::size_t>(wrote);
    }
    // Read byte by byte, so nothing past the newline is consumed; the answer's text is ignored.
    for (char got = 0; got != '\n';) {
        const ssize_t read_count = read(answers_, &got, 1);
        if (read_count < 0 && errno == EINTR) continue;
        if (read_count <= 0) Gone();
    }
}
