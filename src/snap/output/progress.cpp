#include "snap/output/progress.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "snap/output/write_all.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

constexpr milliseconds kInterval{250};  // Four updates a second at most; the first after as long.
constexpr std::size_t kWidestLine = 200;

// What is on the terminal, kept where a signal handler can clear it without allocating.
char blanks[kWidestLine + 2];
volatile sig_atomic_t shown_length = 0;

// "0:07", "12:34", "1:02:03".
std::string Duration(double seconds) {
    const long whole = std::lround(std::max(seconds, 0.0));
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    }
    return text;
}

// The terminal's width less one, so that the line never wraps; the widest line when unknown.
std::size_t UsableWidth() {
    winsize size{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col < 2) return kWidestLine;
    return std::min<std::size_t>(size.ws_col - 1U, kWidestLine);
}

}  // namespace

std::string ProgressLine(int frames, int total, double elapsed, std::size_t width) {
    std::string line = "tovrel-snap: frame " + std::to_string(frames) + " of " + std::to_string(total) +
                       ", " + Duration(elapsed) + " elapsed";
    if (frames > 0) line += ", " + Duration(elapsed * (total - frames) / frames) + " left";
    if (line.size() > width) line.resize(width);
    return line;
}

void ClearProgressLine() {
    const sig_atomic_t length = shown_length;
    if (length <= 0) return;
    shown_length = 0;
    blanks[0] = '\r';
    std::memset(blanks + 1, ' ', static_cast<std::size_t>(length));
    blanks[length + 1] = '\r';
    WriteAll(STDERR_FILENO, blanks, static_cast<std::size_t>(length) + 2);
}

FrameProgress::FrameProgress(int total, bool quiet)
    : total_(quiet || isatty(STDERR_FILENO) == 0 ? 0 : total) {
    start_ = steady_clock::now();
    next_ = start_ + kInterval;
}

FrameProgress::~FrameProgress() { ClearProgressLine(); }

void FrameProgress::Done(int frames) {
    if (total_ == 0) return;
    const steady_clock::time_point now = steady_clock::now();
    if (now < next_) return;
    next_ = now + kInterval;
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    const std::string line = ProgressLine(frames, total_, elapsed, UsableWidth());
    // Blanks after a shorter line cover the end of the longer one before it.
    const std::size_t covered = std::max(line.size(), static_cast<std::size_t>(shown_length));
    const std::string text = "\r" + line + std::string(covered - line.size(), ' ');
    shown_length = static_cast<sig_atomic_t>(covered);  // Before the write, for an interruption during it.
    WriteAll(STDERR_FILENO, text.data(), text.size());  // A terminal gone: nothing to show.
}
