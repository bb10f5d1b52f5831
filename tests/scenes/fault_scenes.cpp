// Scenes whose frames hold what the report's arithmetic must treat as GL does, put into the open slots
// 10 to 19 of a copy of tovrel-snap that links with -Wl,--wrap for their callbacks' mangled names: a
// rotation about no axis before a cube, a frustum of unequal sides multiplied onto the modelview, a
// projection push the tool cannot see (through a pointer from glutGetProcAddress), a glBegin of the
// first mode past GL_POLYGON, a display list compiled and run at once, a modelview that goes on from
// the frame before, the last of the eight lights, a perspective multiplied onto the modelview, a frame
// that ends inside its glBegin block, and a glBegin inside another.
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

// A block of the mode after GL_POLYGON (GL_LINES_ADJACENCY), its last vertex given as four shorts,
// then a cube.
void __wrap__Z9Display13v() {
    StandardStart();
    glBegin(GL_POLYGON + 1);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(1.0f, 0.0f, 0.0f);
    glVertex3f(2.0f, 0.0f, 0.0f);
    const GLshort last[4] = {3, 0, 0, 1};
    glVertex4sv(last);
    glEnd();
    glutSolidCube(2.0);
    Finish();
}

// A translation by (0, 3, 0) compiled into a display list with GL_COMPILE_AND_EXECUTE, which runs it
// as it is compiled, on the first frame; later frames translate themselves.
void __wrap__Z9Display14v() {
    static GLuint list = 0;
    StandardStart();
    if (list == 0) {
        list = glGenLists(1);
        glNewList(list, GL_COMPILE_AND_EXECUTE);
        glTranslatef(0.0f, 3.0f, 0.0f);
        glEndList();
    } else {
        glTranslatef(0.0f, 3.0f, 0.0f);
    }
    glutSolidCube(2.0);
    Finish();
}

// Never loads the modelview: each frame translates by (1, 0, 0) on from where the frame before left it.
void __wrap__Z9Display15v() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1.0f, 0.0f, 0.0f);
    glutSolidCube(2.0);
    Finish();
}

// Light 7 alone, a directional light from (0, 0, 1).
void __wrap__Z9Display16v() {
    StandardStart();
    glDisable(GL_LIGHT0);
    const GLfloat towards[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    glLightfv(GL_LIGHT7, GL_POSITION, towards);
    glEnable(GL_LIGHT7);
    glutSolidCube(2.0);
    Finish();
}

// A perspective of 40 degrees, aspect 1.5, near 1 and far 100, on the modelview.
void __wrap__Z9Display17v() {
    StandardStart();
    gluPerspective(40.0, 1.5, 1.0, 100.0);
    glutSolidCube(2.0);
    Finish();
}

// A cube, then a block of lines whose glEnd never comes.
void __wrap__Z9Display18v() {
    StandardStart();
    glutSolidCube(2.0);
    glBegin(GL_LINES);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(1.0f, 0.0f, 0.0f);
    Finish();
}

// A glBegin inside a glBegin, which GL refuses, after a cube.
void __wrap__Z9Display19v() {
    StandardStart();
    glutSolidCube(2.0);
    glBegin(GL_LINES);
    glBegin(GL_LINES);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(1.0f, 0.0f, 0.0f);
    glEnd();
    Finish();
}
}

// NOLINTEND(readability-identifier-naming)
