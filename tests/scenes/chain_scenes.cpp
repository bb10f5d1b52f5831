// Scenes of the chain tests' own, put into the open slots 10 to 17 of a copy of tovrel-snap that links
// with -Wl,--wrap for Display10 ... Display17, as explain_scenes.cpp does for the other checks: a
// translate in projection mode, matrices changed where the tool cannot see (a function pointer, a
// display list), a HUD under its own glOrtho, a gluLookAt with the projection current, a matrix
// written row by row, every other form of the matrix calls, and a push beyond the stack's end.
#include <GL/freeglut.h>

#include "slot_scenes.h"
#include "tovrel.h"

// The linker fixes these names: __wrap_ and the mangled name of the slot's callback.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

// A translate meant for the cube, issued while the projection is current; pushed and popped so that
// the projection is the same on every frame.
void __wrap__Z9Display10v() {
    StandardStart();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glTranslatef(0.5f, 0.0f, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glutSolidCube(2.0);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    Finish();
}

// A translation by (4, 0, 0) multiplied through a pointer from glutGetProcAddress, which no linker
// wrapper sees.
void __wrap__Z9Display11v() {
    StandardStart();
    using MultMatrixd = void (*)(const GLdouble*);
    static const auto multiply = reinterpret_cast<MultMatrixd>(glutGetProcAddress("glMultMatrixd"));
    const GLdouble shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 0, 0, 1};  // Column by column.
    multiply(shift);
    glutSolidCube(2.0);
    Finish();
}

// A HUD: a cube of edge 40 centred 100 from the window's left and 500 from its bottom, under a pushed
// glOrtho of the window's pixels, after a cube in the scene's own projection.
void __wrap__Z9Display12v() {
    StandardStart();
    glutSolidCube(2.0);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, 800.0, 0.0, 600.0, -100.0, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    {
        glLoadIdentity();
        glTranslatef(100.0f, 500.0f, 0.0f);
        glutSolidCube(40.0);
    }
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    Finish();
}

// The camera put on the projection: gluLookAt with the projection current, the cube placed in eye
// space.
void __wrap__Z9Display13v() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    gluLookAt(5.0, 10.0, 50.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -30.0f);
    glutSolidCube(2.0);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    Finish();
}

// A translation by (0, 3, 0) loaded through a display list, compiled inside the first frame, after the
// camera, and called on every frame: the list's own glLoadMatrixf runs inside GL, where no wrapper
// sees it, and compiling it changes no matrix.
void __wrap__Z9Display14v() {
    static GLuint list = 0;
    StandardStart();
    glPushMatrix();
    {
        if (list == 0) {
            list = glGenLists(1);
            glNewList(list, GL_COMPILE);
            const GLfloat lift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 3, 0, 1};  // Column by column.
            glLoadMatrixf(lift);
            glEndList();
        }
        glCallList(list);
        glutSolidCube(2.0);
    }
    glPopMatrix();
    Finish();
}

// The README's own scene: a translation by (4, 1, 0) written row by row, multiplied on through the
// program's MultMatrix, which hands glMultMatrixf the matrix column by column.
void __wrap__Z9Display15v() {
    StandardStart();
    GLfloat shift[16] = {
        1, 0, 0, 4, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1,
    };
    MultMatrix(shift);
    glutSolidCube(2.0);
    Finish();
}

// The double and transpose forms, and a glOrtho on the modelview: three cubes, each after calls of its
// own, every matrix argument a different translation so that one read column by column shows.
void __wrap__Z9Display16v() {
    StandardStart();
    glTranslated(1.0, 2.0, 3.0);
    glRotated(30.0, 0.0, 1.0, 0.0);
    glScaled(1.0, 2.0, 0.5);
    const GLdouble lift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 2, 1};  // Column by column.
    glMultMatrixd(lift);
    const GLdouble left[16] = {1, 0, 0, -1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // Row by row.
    glMultTransposeMatrixd(left);
    const GLfloat down[16] = {1, 0, 0, 0, 0, 1, 0, -1, 0, 0, 1, 0, 0, 0, 0, 1};  // Row by row.
    glMultTransposeMatrixf(down);
    glutSolidCube(2.0);

    const GLfloat away[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -30, 0, 0, 0, 1};  // Row by row.
    glLoadTransposeMatrixf(away);
    glOrtho(-2.0, 2.0, -1.0, 3.0, 1.0, -1.0);
    glutSolidCube(2.0);

    const GLdouble aside[16] = {1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, -30, 0, 0, 0, 1};  // Row by row.
    glLoadTransposeMatrixd(aside);
    glutSolidCube(2.0);
    Finish();
}

// A translate on a full stack, then a push that overflows, which GL ignores, and a pop: the pop
// takes the translate away with the level it was made on, so the cube stands at the origin.
void __wrap__Z9Display17v() {
    StandardStart();
    GLint most = 0;
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &most);
    for (GLint depth = 1; depth < most; ++depth) glPushMatrix();
    glTranslatef(3.0f, 0.0f, 0.0f);
    glPushMatrix();
    glPopMatrix();
    glutSolidCube(2.0);
    for (GLint depth = 2; depth < most; ++depth) glPopMatrix();
    Finish();
}
}
// NOLINTEND(readability-identifier-naming)
