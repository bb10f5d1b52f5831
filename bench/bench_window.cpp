// Opens the measuring window the way the program and the GL tests do; no scene is registered with
// GLUT, so pumping events before the first frame never draws one.
#include "bench_window.h"

#include <GL/freeglut.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "tovrel.h"

namespace {

bool exposed = false;

void MarkExposed() { exposed = true; }

}  // namespace

int OpenBenchWindow(const char* title) {
    int argc = 1;
    char program[] = "tovrel-bench";
    char* argv[] = {program, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(window_width, window_height);
    glutInitWindowPosition(100, 100);
    const int window = glutCreateWindow(title);
    glutDisplayFunc(MarkExposed);
    // Generous: under valgrind the first expose takes many seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!exposed && std::chrono::steady_clock::now() < deadline) {
        glutMainLoopEvent();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!exposed) {
        std::fprintf(stderr, "the window was never exposed\n");
        std::exit(1);
    }
    Init();
    return window;
}

std::string RendererName() {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return name != nullptr ? name : "unknown";
}
