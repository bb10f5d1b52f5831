// Scenes with a learner's mistakes, put into the open slots 8 and 10 to 21 (and the default scene's
// place) of a copy of tovrel-snap that links with -Wl,--wrap for their callbacks' mangled names
// (_Z8Display8v, _Z9Display10v, ..., _Z7Displayv), the way
// a scene written into a slot reaches the tool. Each one misbehaves from frame 3 on, or from the start:
// it prints, ends the program, stops swapping or redisplaying, never clears, or crashes.
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "slot_scenes.h"
#include "tovrel.h"

namespace {

constexpr int kMisbehavingFrame = 3;

// A frame that draws a cube, the frame number counted from 1.
int DrawCubeFrame() {
    static int frame = 0;
    frame += 1;
    StandardStart();
    glutSolidCube(2.0);
    return frame;
}

// A cube climbing one unit a frame along y from y = -10, colour and depth cleared on the first
// `cleared_frames` frames only: from then on each frame draws over the ones before. One scene runs in
// a process, so one step counter serves them all.
void DrawClimbingCube(int cleared_frames) {
    static int step = 0;
    if (step < cleared_frames) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(5.0, 10.0, 50.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    DrawAxes();
    glTranslatef(0.0f, static_cast<GLfloat>(step - 10), 0.0f);
    glutSolidCube(2.0);
    step += 1;
    Finish();
}

volatile bool stack_is_endless = true;

// Each call goes one level deeper, with a buffer the next one reads, until the stack runs out.
int Recurse(const volatile char* previous) {
    volatile char buffer[4096];
    buffer[0] = previous[0];
    if (!stack_is_endless) return buffer[0];
    return Recurse(buffer) + buffer[0];
}

}  // namespace

// The linker fixes these names: __wrap_ and the mangled name of the slot's callback.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

// Overflows its stack on frame 3.
void __wrap__Z8Display8v() {
    if (DrawCubeFrame() == kMisbehavingFrame) {
        const volatile char start[1] = {1};
        std::printf("%d\n", Recurse(start));
    }
    Finish();
}

// The README's example scene, as the README gives it: the modelview matrix printed on frame 1.
// clang-format off
void __wrap__Z9Display10v() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(5.0, 10.0, 50.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    DrawAxes();  // The axes, then lighting on and red for the solids that follow.

    GLfloat shift[16] = {  // Row by row: a translation by (4, 1, 0) in the last column.
        1, 0, 0, 4,
        0, 1, 0, 1,
        0, 0, 1, 0,
        0, 0, 0, 1,
    };
    MultMatrix(shift);  // Multiplies on the right, like glMultMatrixf; leaves shift transposed.
    glutSolidCube(2.0);
    static bool printed = false;
    if (!printed) {
        PrintMatrix();  // The modelview matrix on standard output, one matrix row per line.
        printed = true;
    }

    glFlush();
    glutSwapBuffers();
    glutPostRedisplay();  // Only if the scene moves: ask to be drawn again.
}
// clang-format on

// Prints on every frame through stdio and C++ streams, without flushing and without a last newline,
// whether the tool discards what it draws after its clear; asks to be drawn again after frames 1 and 2
// only: frame 3 is its last.
void __wrap__Z9Display11v() {
    const int frame = DrawCubeFrame();
    std::printf("printf %d %s;", frame,
                glIsEnabled(GL_RASTERIZER_DISCARD) == GL_TRUE ? "discarded" : "drawn");
    std::cout << "cout " << frame << ";";
    glFlush();
    glutSwapBuffers();
    if (frame < kMisbehavingFrame) glutPostRedisplay();
}

// Ends the program with status 0 on frame 3, after printing without a flush.
void __wrap__Z9Display12v() {
    if (DrawCubeFrame() == kMisbehavingFrame) {
        std::printf("leaving");
        std::exit(0);
    }
    Finish();
}

// Ends the program with status 7 on frame 3.
void __wrap__Z9Display13v() {
    if (DrawCubeFrame() == kMisbehavingFrame) std::exit(7);
    Finish();
}

// Draws and asks to be drawn again, but never swaps.
void __wrap__Z9Display14v() {
    DrawCubeFrame();
    glFlush();
    glutPostRedisplay();
}

// Swaps on frames 1 and 2 only, and keeps asking to be drawn again.
void __wrap__Z9Display15v() {
    const int frame = DrawCubeFrame();
    glFlush();
    if (frame < kMisbehavingFrame) glutSwapBuffers();
    glutPostRedisplay();
}

// Clears colour on every frame but depth on odd frames only: a cube moving one unit a frame away from
// the eye is hidden on even frames by the depth the frame before left.
void __wrap__Z9Display16v() {
    static int step = 0;  // The first frame draws at z = 9.
    step += 1;
    glClear(step % 2 == 1 ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT : GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(5.0, 10.0, 50.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    DrawAxes();
    glTranslatef(-8.0f, 0.0f, static_cast<GLfloat>(10 - step));
    glutSolidCube(2.0);
    Finish();
}

// Never clears: a cube moving one unit a frame along x leaves a trail of every frame before.
void __wrap__Z9Display17v() {
    static int step = 0;  // The first frame draws at x = -10.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(5.0, 10.0, 50.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    DrawAxes();
    glTranslatef(static_cast<GLfloat>(step - 10), 0.0f, 0.0f);
    glutSolidCube(2.0);
    step += 1;
    Finish();
}

// Writes to memory it may not write to on frame 3: a page mapped without access, which faults in the
// sanitizers' builds too (they would report a null pointer before it faulted).
void __wrap__Z9Display18v() {
    if (DrawCubeFrame() == kMisbehavingFrame) {
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int*>(page) = 1;
    }
    Finish();
}

// Throws on frame 3.
void __wrap__Z9Display19v() {
    if (DrawCubeFrame() == kMisbehavingFrame) throw std::runtime_error("no more frames");
    Finish();
}

// Aborts on frame 3.
void __wrap__Z9Display20v() {
    if (DrawCubeFrame() == kMisbehavingFrame) std::abort();
    Finish();
}

// Clears on frame 1 only, then draws a trail: a cube moving one unit a frame along y.
void __wrap__Z9Display21v() { DrawClimbingCube(1); }

// In the default scene's place (any number outside 1 to 21): clears on frames 1 to 5 only, then draws
// a trail over frame 5, a cube moving one unit a frame along y.
void __wrap__Z7Displayv() { DrawClimbingCube(5); }
}

// NOLINTEND(readability-identifier-naming)
