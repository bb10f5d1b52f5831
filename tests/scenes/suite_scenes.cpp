// Scenes of tovrel-snap's own suite, put into the open slots 10 to 19 of a test build of the tool
// that links with -Wl,--wrap for Display10 ... Display19 (_Z9Display10v ...), as a learner's scene in
// a slot reaches it. Each shows one case the frame report must get right: drawing before the clear,
// a projection push never popped, a frame that only swaps, errors raised where only the next frame's
// log could notice them, errors right after a push and a pop, solids thinner than a pixel, one solid
// of each measured kind, a stray glEnd, a second gluLookAt and a stray glVertex.
#include <GL/freeglut.h>

#include "slot_scenes.h"
#include "tovrel.h"

namespace {

constexpr GLenum kNoSuchCapability = 0x7FFF;  // glEnable of it raises GL_INVALID_ENUM.

void CubeAt(GLfloat x, GLfloat y, GLfloat z, double edge) {
    glPushMatrix();
    {
        glTranslatef(x, y, z);
        glutSolidCube(edge);
    }
    glPopMatrix();
}

}  // namespace

// The linker fixes these names: __wrap_ and the mangled name of the slot's callback.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

// A line drawn before the frame's clear, then a well-formed frame.
void __wrap__Z9Display10v() {
    glBegin(GL_LINES);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(1.0f, 1.0f, 1.0f);
    glEnd();
    StandardStart();
    glutSolidCube(2.0);
    Finish();
}

// Pushes the projection matrix and never pops it: the projection stack is one deeper at the end.
void __wrap__Z9Display11v() {
    StandardStart();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glutSolidCube(2.0);
    Finish();
}

// Only swaps: no clear and no drawing. Still.
void __wrap__Z9Display12v() { glutSwapBuffers(); }

// A well-formed frame, except that frame 2 raises GL_INVALID_ENUM after its swap, where only the end
// of frame 2 or the start of frame 3 can see it.
void __wrap__Z9Display13v() {
    static int frame = 0;  // Counted before use: 1 on the first frame.
    frame += 1;
    StandardStart();
    CubeAt(0.0f, 1.0f, 0.0f, 2.0);
    Finish();
    if (frame == 2) glEnable(kNoSuchCapability);
}

// GL_INVALID_ENUM right after a push, GL_INVALID_VALUE right after the pop.
void __wrap__Z9Display14v() {
    StandardStart();
    glPushMatrix();
    glEnable(kNoSuchCapability);
    glutSolidCube(2.0);
    glPopMatrix();
    glLineWidth(-1.0f);
    CubeAt(4.0f, 0.0f, 0.0f, 2.0);
    Finish();
}

// A cube of edge 0.001 at the origin, and a rod 0.001 thick from (0, 2, 0) to (0, 12, 0): on the
// line through the point the camera looks at, so that it stands upright in the picture.
void __wrap__Z9Display15v() {
    StandardStart();
    glutSolidCube(0.001);
    glPushMatrix();
    {
        glTranslatef(0.0f, 7.0f, 0.0f);
        glScalef(0.0001f, 1.0f, 0.0001f);
        glutSolidCube(10.0);
    }
    glPopMatrix();
    Finish();
}

// One solid of each kind with a size or a base, in a row at y = 8, and a cube mirrored in x.
void __wrap__Z9Display16v() {
    StandardStart();
    CubeAt(-15.0f, 8.0f, 0.0f, 2.0);
    glPushMatrix();
    {
        glTranslatef(-10.0f, 8.0f, 0.0f);
        glutSolidSphere(1.5, 12, 8);
    }
    glPopMatrix();
    glPushMatrix();
    {
        glTranslatef(-5.0f, 8.0f, 0.0f);
        glutSolidCone(1.0, 4.0, 12, 3);
    }
    glPopMatrix();
    glPushMatrix();
    {
        glTranslatef(0.0f, 8.0f, 0.0f);
        glutSolidCylinder(0.5, 3.0, 12, 2);
    }
    glPopMatrix();
    glPushMatrix();
    {
        glTranslatef(5.0f, 8.0f, 0.0f);
        glutSolidTeapot(1.0);
    }
    glPopMatrix();
    glPushMatrix();
    {
        glTranslatef(10.0f, 8.0f, 0.0f);
        glutSolidTorus(0.25, 1.0, 8, 16);
    }
    glPopMatrix();
    glPushMatrix();
    {
        glScalef(-1.0f, 1.0f, 1.0f);
        glutSolidCube(2.0);
    }
    glPopMatrix();
    Finish();
}

// A glEnd with no glBegin before it: GL_INVALID_OPERATION, raised by that very call.
void __wrap__Z9Display17v() {
    StandardStart();
    glEnd();
    glutSolidCube(2.0);
    Finish();
}

// A second gluLookAt after the standard one, from (0, 0, 30): the frame's camera is the first.
void __wrap__Z9Display18v() {
    StandardStart();
    glLoadIdentity();
    gluLookAt(0.0, 0.0, 30.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    glutSolidCube(2.0);
    Finish();
}

// A glVertex outside any glBegin/glEnd block, after the axes' block.
void __wrap__Z9Display19v() {
    StandardStart();
    glVertex3f(1.0f, 1.0f, 1.0f);
    glutSolidCube(2.0);
    Finish();
}

}  // extern "C"
// NOLINTEND(readability-identifier-naming)
