// Preloaded into the real program (LD_PRELOAD) by the memory test: counts the program's buffer swaps
// and, at each frame number listed in $TOVREL_RSS_FRAMES (blank-separated, ascending), appends
// "FRAME RESIDENT_BYTES" to the file named by $TOVREL_RSS_LOG. The program itself is untouched.
// Uses only system calls around the real swap, so the probe adds nothing to the resident size.
#include <GL/glx.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

using SwapBuffers = void (*)(Display*, GLXDrawable);

long frames_done = 0;

// The resident size in bytes from /proc/self/statm (its second field, in pages), or -1.
long ResidentBytes() {
    const int descriptor = open("/proc/self/statm", O_RDONLY);
    if (descriptor < 0) return -1;
    char text[128] = {};
    const ssize_t count = read(descriptor, text, sizeof text - 1);
    close(descriptor);
    if (count <= 0) return -1;
    long size_pages = 0;
    long resident_pages = 0;
    if (std::sscanf(text, "%ld %ld", &size_pages, &resident_pages) != 2) return -1;
    return resident_pages * sysconf(_SC_PAGESIZE);
}

// Whether the frame is one of those listed in $TOVREL_RSS_FRAMES.
bool IsListedFrame(long frame) {
    const char* list = std::getenv("TOVREL_RSS_FRAMES");
    for (char* next = nullptr; list != nullptr && *list != '\0'; list = next) {
        const long listed = std::strtol(list, &next, 10);
        if (next == list) return false;
        if (listed == frame) return true;
    }
    return false;
}

void Note(long frame) {
    const char* path = std::getenv("TOVREL_RSS_LOG");
    if (path == nullptr) return;
    char line[64];
    const int length = std::snprintf(line, sizeof line, "%ld %ld\n", frame, ResidentBytes());
    const int descriptor = open(path, O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (descriptor < 0 || length <= 0) return;
    const ssize_t written = write(descriptor, line, static_cast<std::size_t>(length));
    static_cast<void>(written);
    close(descriptor);
}

}  // namespace

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    static const auto real_swap = reinterpret_cast<SwapBuffers>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    real_swap(display, drawable);
    ++frames_done;
    if (IsListedFrame(frames_done)) Note(frames_done);
}
