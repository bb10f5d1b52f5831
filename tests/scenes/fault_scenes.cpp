// Scenes whose frames hold what the report's arithmetic must treat as GL does, put into the open slots
// 10 to 13 of a copy of tovrel-snap that links with -Wl,--wrap for their callbacks' mangled names: a
// rotation about no axis before a cube, a frustum of unequal sides multiplied onto the modelview, a
// projection push the tool cannot see (through a pointer from glutGetProcAddress), and a glBegin of
// the first mode past GL_POLYGON.
#include <GL/freeglut.h>

#include "slot_scenes.h"
#include "tovrel.h"

// The linker fixes these names: __wrap_ and the mangled name of the slot's callback.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

// A translation by (3, 0, 0), then a rotation of 30 degrees about (0, 0, 0), which GL ignores.
void __wrap__Z9Display10v() {
    StandardStart();
    glTranslatef(3.0f, 0.0f, 0.0f);
    glRotatef(30.0f, 0.0f, 0.0f, 0.0f);
    glutSolidCube(2.0);
    Finish();
}

// A frustum whose bottom and top, and left and right, are not mirror images, on the modelview.
void __wrap__Z9Display11v() {
    StandardStart();
    glFrustum(-1.0, 2.0, -0.5, 1.5, 1.0, 10.0);
    glutSolidCube(2.0);
    Finish();
}

// Pushes the projection stack where no wrapper sees it, on every frame.
void __wrap__Z9Display12v() {
    StandardStart();
    using PushMatrix = void (*)();
    static const auto push = reinterpret_cast<PushMatrix>(glutGetProcAddress("glPushMatrix"));
    glMatrixMode(GL_PROJECTION);
    push();
    glMatrixMode(GL_MODELVIEW);
    glutSolidCube(2.0);
    Finish();
}

// A block of the mode after GL_POLYGON (GL_LINES_ADJACENCY), then a cube.
void __wrap__Z9Display13v() {
    StandardStart();
    glBegin(GL_POLYGON + 1);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(1.0f, 0.0f, 0.0f);
    glVertex3f(2.0f, 0.0f, 0.0f);
    glVertex3f(3.0f, 0.0f, 0.0f);
    glEnd();
    glutSolidCube(2.0);
    Finish();
}
}

// NOLINTEND(readability-identifier-naming)
