// Linked into every GL test binary, which is linked with -Wl,--wrap=glutSwapBuffers: each swap first
// keeps a copy of the finished back buffer, so the scene code stays untouched.
#include <GL/glut.h>

#include "frame.h"

namespace {

Frame last_swapped_frame;
int swap_count = 0;

}  // namespace

// The linker fixes these two names.
extern "C" void __real_glutSwapBuffers();   // NOLINT(readability-identifier-naming)
extern "C" void __wrap_glutSwapBuffers() {  // NOLINT(readability-identifier-naming)
    glFinish();
    last_swapped_frame = ReadBackBuffer();
    ++swap_count;
    __real_glutSwapBuffers();
}

const Frame& LastSwappedFrame() { return last_swapped_frame; }
int SwapCount() { return swap_count; }
