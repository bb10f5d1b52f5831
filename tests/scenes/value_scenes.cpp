// Scenes whose values or output go beyond what a report is made for, in the open slots 10 to 15 of a
// copy of tovrel-snap: a model matrix that is not a number or infinite, a cube too large for an
// integer, a scene that prints megabytes a frame or control characters, and a still scene.
#include <cmath>
#include <cstdio>
#include <string>

#include "slot_scenes.h"
#include "tovrel.h"

namespace {

constexpr std::size_t kPrintedPerFrame = 1 << 20;  // 1 MiB.

}  // namespace

// The linker fixes these names: __wrap_ and the mangled name of the slot's callback.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

// A cube scaled by NaN along x: its model matrix holds NaN.
void __wrap__Z9Display10v() {
    StandardStart();
    glScalef(std::nanf(""), 1.0f, 1.0f);
    glutSolidCube(2.0);
    Finish();
}

// A cube scaled by 10^30 twice: float overflows to infinity.
void __wrap__Z9Display11v() {
    StandardStart();
    glScalef(1e30f, 1.0f, 1.0f);
    glScalef(1e30f, 1.0f, 1.0f);
    glutSolidCube(2.0);
    Finish();
}

// A cube of edge 10^30, more than any integer holds.
void __wrap__Z9Display12v() {
    StandardStart();
    glutSolidCube(1e30);
    Finish();
}

// Prints 1 MiB on every frame, its frame number first.
void __wrap__Z9Display13v() {
    static int frame = 0;
    frame += 1;
    StandardStart();
    glutSolidCube(2.0);
    std::printf("frame %d:", frame);
    const std::string line(kPrintedPerFrame - 1, 'x');
    std::printf("%s\n", line.c_str());
    Finish();
}

// Prints an escape sequence, a carriage return and a byte that is not UTF-8.
void __wrap__Z9Display14v() {
    StandardStart();
    glutSolidCube(2.0);
    std::printf("red \x1b[31mtext\r\xff end\n");
    Finish();
}

// A still scene: it never asks to be drawn again.
void __wrap__Z9Display15v() {
    StandardStart();
    glutSolidCube(2.0);
    glFlush();
    glutSwapBuffers();
}
}

// NOLINTEND(readability-identifier-naming)
