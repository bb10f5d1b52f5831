// Scenes for the report page, in the open slots 10 to 12 of a copy of tovrel-snap: one whose number
// of solids changes from frame to frame, and two that draw more solids, or more glBegin/glEnd blocks,
// a frame than a page holds.
#include "slot_scenes.h"
#include "tovrel.h"

namespace {

constexpr int kManySolids = 5000;  // Five times what a page holds of a frame.
constexpr int kManyAcross = 100;   // In rows of this many.

int NextFrame() {
    static int frame = 0;
    return ++frame;
}

}  // namespace

// The linker fixes these names: __wrap_ and the mangled name of the slot's callback.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

// Three cubes across the x axis in odd frames; in even frames only the first, the middle one.
void __wrap__Z9Display10v() {
    const int frame = NextFrame();
    StandardStart();
    const int count = frame % 2 == 1 ? 3 : 1;
    const float places[] = {0.0f, -10.0f, 10.0f};
    for (int i = 0; i < count; ++i) {
        glPushMatrix();
        glTranslatef(places[i], 0.0f, 0.0f);
        glutSolidCube(2.0);
        glPopMatrix();
    }
    Finish();
}

// kManySolids small cubes in a grid in front of the camera, each under its own translate.
void __wrap__Z9Display11v() {
    NextFrame();
    StandardStart();
    for (int i = 0; i < kManySolids; ++i) {
        const int row = i / kManyAcross;
        const int column = i % kManyAcross;
        glPushMatrix();
        glTranslatef(static_cast<float>(column) * 0.3f - 15.0f, static_cast<float>(row) * 0.3f - 7.5f, 0.0f);
        glutSolidCube(0.2);
        glPopMatrix();
    }
    Finish();
}

// kManySolids glBegin/glEnd blocks of one point each, beside one cube.
void __wrap__Z9Display12v() {
    NextFrame();
    StandardStart();
    glutSolidCube(2.0);
    for (int i = 0; i < kManySolids; ++i) {
        glBegin(GL_POINTS);
        glVertex3f(static_cast<float>(i % kManyAcross) * 0.3f - 15.0f, 10.0f, 0.0f);
        glEnd();
    }
    Finish();
}

}  // extern "C"
// NOLINTEND(readability-identifier-naming)
