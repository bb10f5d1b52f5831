// A fixed run of frames of one scene for valgrind: WARM_UP frames, then MEASURED frames inside
// DrawMeasuredFrames (the function callgrind's --toggle-collect names), then the window is destroyed,
// GLUT is shut down and the process exits with status 0.
//   tovrel-frames TEST_NUMBER WARM_UP MEASURED
#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_window.h"
#include "tovrel.h"

namespace {

// A whole non-negative decimal argument, or -1.
long CountFromArgument(const char* argument) {
    char* end = nullptr;
    const long value = std::strtol(argument, &end, 10);
    return end != argument && *end == '\0' && value >= 0 ? value : -1;
}

void DrawFrames(SceneCallback draw_frame, long count) {
    for (long frame = 0; frame < count; ++frame) draw_frame();
}

// Kept out of line so that callgrind can collect exactly the frames it draws.
[[gnu::noinline]] void DrawMeasuredFrames(SceneCallback draw_frame, long count) {
    DrawFrames(draw_frame, count);
    glFinish();
}

}  // namespace

int main(int argc, char** argv) {
    const long warm_up = argc == 4 ? CountFromArgument(argv[2]) : -1;
    const long measured = argc == 4 ? CountFromArgument(argv[3]) : -1;
    if (warm_up < 0 || measured < 0) {
        std::fprintf(stderr, "Usage: tovrel-frames TEST_NUMBER WARM_UP MEASURED\n");
        return 2;
    }
    const SceneCallback draw_frame = SceneForNumber(TestNumberFromArgument(argv[1]));

    const int window = OpenBenchWindow("Tovrel frames");
    std::printf("Renderer: %s\n", RendererName().c_str());
    DrawFrames(draw_frame, warm_up);
    DrawMeasuredFrames(draw_frame, measured);

    glutDestroyWindow(window);
    glutExit();
    return 0;
}
