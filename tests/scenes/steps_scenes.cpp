// Scenes of the steps GIF's own, put into the open slots 10 and 11 of a copy of tovrel-snap that links
// with -Wl,--wrap for Display10 and Display11 and keeps their lines: an unlit cyan cube sent out of the
// picture and brought back, and one sent behind the eye.
#include <GL/freeglut.h>

#include "slot_scenes.h"
#include "tovrel.h"

namespace {

void Cyan() {
    DisableLighting();
    glColor3f(0.0f, 1.0f, 1.0f);
}

}  // namespace

// The linker fixes these names: __wrap_ and the mangled name of the slot's callback.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

// Out past the picture's right edge, then back to the origin.
void __wrap__Z9Display10v() {
    StandardStart();
    Cyan();
    glTranslatef(60.0f, 0.0f, 0.0f);
    glTranslatef(-60.0f, 0.0f, 0.0f);
    glutSolidCube(2.0);
    EnableLighting();
    Finish();
}

// Behind the eye, which stands at z = 50.
void __wrap__Z9Display11v() {
    StandardStart();
    Cyan();
    glTranslatef(0.0f, 0.0f, 80.0f);
    glutSolidCube(2.0);
    EnableLighting();
    Finish();
}
}
// NOLINTEND(readability-identifier-naming)
