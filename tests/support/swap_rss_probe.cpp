// Preloaded into the real programs (LD_PRELOAD) by the memory tests; the programs themselves are
// untouched. It counts frames, by buffer swaps (tovrel) or, with $TOVREL_RSS_COUNT set to "clears",
// by clears (tovrel-snap, whose frames are not swapped unless kept), and at each frame number listed
// in $TOVREL_RSS_FRAMES (blank-separated, ascending) appends "FRAME RESIDENT HEAP MAPPED" to the file
// named by $TOVREL_RSS_LOG: the resident bytes at that frame, and the least heap in use (what the
// allocator handed out and did not have back, mallinfo2) and least mapped size at any frame since the
// listed one before. Built with AddressSanitizer, whose allocator stands in for glibc's (glibc's count
// stays flat there whatever is kept), the heap in use is what that allocator counts instead. The
// driver holds a batch of commands that grows frame by frame and is let go every few hundred frames;
// the least over a window of frames is the memory without it, which no free hole, trimming or timing
// moves: memory kept. Uses only system calls and the allocator's count around the real calls, so the
// probe adds nothing to the figures.
#include <GL/glx.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "address_sanitizer.h"

#ifdef TOVREL_ADDRESS_SANITIZER
#if __has_include(<sanitizer/allocator_interface.h>)
#include <sanitizer/allocator_interface.h>
#else
// GCC's runtime has the function but ships no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();  // NOLINT(readability-identifier-naming)
#endif
#endif

namespace {

// The bytes the allocator handed out and did not have back.
std::size_t HeapInUse() {
#ifdef TOVREL_ADDRESS_SANITIZER
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
#endif
}

using SwapBuffers = void (*)(Display*, GLXDrawable);
using Clear = void (*)(GLbitfield);

long frames_done = 0;
// Since the last listed frame.
std::size_t least_heap = static_cast<std::size_t>(-1);
long least_mapped = -1;

// The mapped size and the resident size in bytes from /proc/self/statm (its first two fields, in
// pages), or -1.
struct Sizes {
    long mapped = -1;
    long resident = -1;
};
Sizes ProcessSizes() {
    const int descriptor = open("/proc/self/statm", O_RDONLY);
    if (descriptor < 0) return {};
    char text[128] = {};
    const ssize_t count = read(descriptor, text, sizeof text - 1);
    close(descriptor);
    if (count <= 0) return {};
    long size_pages = 0;
    long resident_pages = 0;
    if (std::sscanf(text, "%ld %ld", &size_pages, &resident_pages) != 2) return {};
    return {size_pages * sysconf(_SC_PAGESIZE), resident_pages * sysconf(_SC_PAGESIZE)};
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
    char line[128];
    const int length = std::snprintf(line, sizeof line, "%ld %ld %zu %ld\n", frame, ProcessSizes().resident,
                                     least_heap, least_mapped);
    const int descriptor = open(path, O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (descriptor < 0 || length <= 0) return;
    const ssize_t written = write(descriptor, line, static_cast<std::size_t>(length));
    static_cast<void>(written);
    close(descriptor);
}

void FrameDone() {
    ++frames_done;
    const std::size_t in_use = HeapInUse();
    if (in_use < least_heap) least_heap = in_use;
    const long mapped = ProcessSizes().mapped;
    if (least_mapped < 0 || mapped < least_mapped) least_mapped = mapped;
    if (IsListedFrame(frames_done)) {
        Note(frames_done);
        least_heap = static_cast<std::size_t>(-1);
        least_mapped = -1;
    }
}

bool CountsClears() {
    const char* count = std::getenv("TOVREL_RSS_COUNT");
    return count != nullptr && std::strcmp(count, "clears") == 0;
}

}  // namespace

extern "C" void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    static const auto real_swap = reinterpret_cast<SwapBuffers>(dlsym(RTLD_NEXT, "glXSwapBuffers"));
    real_swap(display, drawable);
    if (!CountsClears()) FrameDone();
}

extern "C" void glClear(GLbitfield mask) {
    static const auto real_clear = reinterpret_cast<Clear>(dlsym(RTLD_NEXT, "glClear"));
    real_clear(mask);
    if (CountsClears()) FrameDone();
}
