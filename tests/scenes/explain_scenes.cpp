// Scenes of the explain tests' own, put into the open slots 10 to 16 of a copy of tovrel-snap that
// links with -Wl,--wrap for Display10 ... Display16 (their mangled names, _Z9Display10v ...): the
// catalogue then hands out these instead of the empty bodies, the way a learner's scene in a slot
// reaches the tool. Each breaks one rule of a
// well-formed frame, or shows a case of the report (eye space, behind the eye).
#include "slot_scenes.h"
#include "tovrel.h"

// The linker fixes these names: __wrap_ and the mangled name of the slot's callback.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

// Pushes without popping: the modelview stack is one deeper at the end of every frame.
void __wrap__Z9Display10v() {
    StandardStart();
    glPushMatrix();
    glTranslatef(0.0f, 1.0f, 0.0f);
    glutSolidCube(2.0);
    Finish();
}

// Pops once more than it pushes: the modelview stack underflows.
void __wrap__Z9Display11v() {
    StandardStart();
    glPushMatrix();
    glutSolidCube(2.0);
    glPopMatrix();
    glPopMatrix();
    Finish();
}

// A glBegin inside a glBegin: the inner one raises GL_INVALID_OPERATION and is ignored.
void __wrap__Z9Display12v() {
    StandardStart();
    glBegin(GL_LINES);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glBegin(GL_LINES);
    glVertex3f(1.0f, 1.0f, 1.0f);
    glEnd();
    Finish();
}

// Draws over the last frame: no glClear.
void __wrap__Z9Display13v() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(5.0, 10.0, 50.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    DrawAxes();
    glutSolidCube(2.0);
    Finish();
}

// Swaps twice in one frame.
void __wrap__Z9Display14v() {
    StandardStart();
    glutSolidCube(2.0);
    glutSwapBuffers();
    Finish();
}

// No camera: a cube 30 in front of the eye, placed in eye space. Well formed, and still.
void __wrap__Z9Display15v() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(2.0f, 0.0f, -30.0f);
    glutSolidSphere(3.0, 10, 10);
    glFlush();
    glutSwapBuffers();
}

// A cube behind the standard eye, one across the window's left edge and one in plain view.
void __wrap__Z9Display16v() {
    StandardStart();
    glPushMatrix();
    {
        glTranslatef(5.0f, 10.0f, 60.0f);
        glutSolidCube(2.0);
    }
    glPopMatrix();
    glPushMatrix();
    {
        glTranslatef(-24.0f, 0.0f, 0.0f);
        glutSolidCube(4.0);
    }
    glPopMatrix();
    glutSolidCube(2.0);
    Finish();
}
}
// NOLINTEND(readability-identifier-naming)
