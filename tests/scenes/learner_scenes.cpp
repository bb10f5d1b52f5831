// Scenes of a learner's own in the open slots 10 to 19 of a copy of tovrel-snap that links with -Wl,--wrap
// for Display10 ... Display19 and keeps their lines: a push left without its pop, unlit cyan solids (a
// colour nothing else uses) moved by translates, rotates, scales and a multiply, a small turned solid, a
// planet that orbits a sun and then with its two calls the other way round; cubes moved with the
// projection current, a pop forgotten between two cubes, and a correct scene with its own projection.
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

// Pushes without popping: the modelview stack is one deeper at the end of every frame until it is
// full.
void __wrap__Z9Display10v() {
    StandardStart();
    glPushMatrix();
    glTranslatef(0.0f, 1.0f, 0.0f);
    glutSolidCube(2.0);
    Finish();
}

// A planet that orbits: turned first, then moved out along its turned x axis.
void __wrap__Z9Display11v() {
    StandardStart();
    Cyan();
    glRotatef(60.0f, 0.0f, 1.0f, 0.0f);
    glTranslatef(12.0f, 0.0f, 0.0f);
    glScalef(2.0f, 2.0f, 2.0f);
    glutSolidCube(2.0);
    EnableLighting();
    Finish();
}

// Each kind of call once: a slide, a turn about z, a stretch and a whole matrix that lifts by 3.
void __wrap__Z9Display12v() {
    StandardStart();
    Cyan();
    glTranslatef(-6.0f, 0.0f, 0.0f);
    glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
    glScalef(1.0f, 3.0f, 1.0f);
    const GLfloat lift[16] = {1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1, 0, 0, 0, 0, 1};  // Row by row.
    glMultTransposeMatrixf(lift);
    glutSolidCube(2.0);
    EnableLighting();
    Finish();
}

// Draws nothing at frame 2 and after: only the first frame has a solid.
void __wrap__Z9Display13v() {
    static int frame = 0;
    StandardStart();
    if (++frame == 1) {
        Cyan();
        glTranslatef(4.0f, 0.0f, 0.0f);
        glutSolidCube(2.0);
        EnableLighting();
    }
    Finish();
}

// A small moon: a cube of edge 0.2, turned 30 degrees about z, a few pixels wide on screen.
void __wrap__Z9Display14v() {
    StandardStart();
    Cyan();
    glTranslatef(-8.0f, 4.0f, 0.0f);
    glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
    glutSolidCube(0.2);
    EnableLighting();
    Finish();
}

// The sun, and a planet turned about the sun's y axis, then moved out along its own turned x axis:
// it orbits. One degree more each frame: 44 at frame 45.
void __wrap__Z9Display15v() {
    static float angle = 0.0f;
    StandardStart();
    glutSolidSphere(3.0, 24, 16);
    glPushMatrix();
    glRotatef(angle, 0.0f, 1.0f, 0.0f);
    glTranslatef(12.0f, 0.0f, 0.0f);
    glutSolidSphere(1.0, 16, 12);
    glPopMatrix();
    angle += 1.0f;
    Finish();
}

// The same two calls the other way round: moved out first, then turned about its own y axis. It
// spins where it stands, at (12, 0, 0).
void __wrap__Z9Display16v() {
    static float angle = 0.0f;
    StandardStart();
    glutSolidSphere(3.0, 24, 16);
    glPushMatrix();
    glTranslatef(12.0f, 0.0f, 0.0f);
    glRotatef(angle, 0.0f, 1.0f, 0.0f);
    glutSolidSphere(1.0, 16, 12);
    glPopMatrix();
    angle += 1.0f;
    Finish();
}

// Two cubes placed with the projection current: the projection set up again each frame, and the
// glMatrixMode(GL_MODELVIEW) that should follow it forgotten.
void __wrap__Z9Display17v() {
    StandardStart();
    Cyan();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(40.0, static_cast<GLdouble>(800.0f / 600.0f), 1.0, 1500.0);
    glTranslatef(-6.0f, 0.0f, 0.0f);
    glutSolidCube(2.0);
    glTranslatef(12.0f, 4.0f, 0.0f);
    glutSolidCube(2.0);
    Finish();
}

// The left cube's glPopMatrix forgotten: its move leaks into the right cube.
void __wrap__Z9Display18v() {
    StandardStart();
    Cyan();
    glPushMatrix();
    glTranslatef(-6.0f, 0.0f, 0.0f);
    glutSolidCube(2.0);
    glPushMatrix();
    {
        glTranslatef(6.0f, 0.0f, 0.0f);
        glutSolidCube(2.0);
    }
    glPopMatrix();
    Finish();
}

// Correct, written another way: its own projection each frame, then a HUD cube under a pushed glOrtho.
void __wrap__Z9Display19v() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(40.0, static_cast<GLdouble>(800.0f / 600.0f), 1.0, 1500.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(5.0, 10.0, 50.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    Cyan();
    glPushMatrix();
    {
        glTranslatef(-6.0f, 0.0f, 0.0f);
        glutSolidCube(2.0);
    }
    glPopMatrix();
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
}
// NOLINTEND(readability-identifier-naming)
