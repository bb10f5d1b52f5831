// Scenes of the comparison tests' own, put into the open slots 10 to 16 of a copy of tovrel-snap that
// links with -Wl,--wrap for Display10 ... Display16 (their mangled names): each is a learner's take on
// a built-in scene that differs from it in one known way, or a scene whose frames fail a check late.
#include <initializer_list>

#include "scenes/animation.h"
#include "tovrel.h"

namespace {

void StandardStart() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(5.0, 10.0, 50.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    DrawAxes();
}

void Finish() {
    glFlush();
    glutSwapBuffers();
    glutPostRedisplay();
}

// Scene 6 written out: the base 6 high, then the arm pivoting at `pivot` instead of 3.
void ArmOnBase(float pivot) {
    StandardStart();
    glPushMatrix();
    {
        glScalef(2.0f, 3.0f, 2.0f);
        glTranslatef(0.0f, 1.0f, 0.0f);
        glutSolidCube(2.0);
    }
    glPopMatrix();
    glTranslatef(0.0f, pivot, 0.0f);
    Arm1();
    Finish();
}

int FrameNumber() {
    static int frame = 0;  // Counts this scene's calls; the first frame is 1.
    frame += 1;
    return frame;
}

}  // namespace

// The linker fixes these names: __wrap_ and the mangled name of the slot's callback.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

// Scene 6 with the arm's pivot one unit too high: glTranslatef(0, 4, 0) for (0, 3, 0).
void __wrap__Z9Display10v() { ArmOnBase(4.0f); }

// Scene 6 exactly up to frame 29; from frame 30 on the pivot is one unit too high.
void __wrap__Z9Display11v() { ArmOnBase(FrameNumber() < 30 ? 3.0f : 4.0f); }

// Scene 6 with light 0 moved to the other side: the same solids, other shades.
void __wrap__Z9Display12v() {
    StandardStart();
    const GLfloat elsewhere[4] = {150.0f, -150.0f, 300.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, elsewhere);
    glPushMatrix();
    {
        glScalef(2.0f, 3.0f, 2.0f);
        glTranslatef(0.0f, 1.0f, 0.0f);
        glutSolidCube(2.0);
    }
    glPopMatrix();
    glTranslatef(0.0f, 3.0f, 0.0f);
    Arm1();
    Finish();
}

// Scene 6 with a blue arm.
void __wrap__Z9Display13v() {
    StandardStart();
    glPushMatrix();
    {
        glScalef(2.0f, 3.0f, 2.0f);
        glTranslatef(0.0f, 1.0f, 0.0f);
        glutSolidCube(2.0);
    }
    glPopMatrix();
    glTranslatef(0.0f, 3.0f, 0.0f);
    glColor3f(0.0f, 0.0f, 1.0f);
    Arm1();
    Finish();
}

// Scene 6 with its arm drawn unlit.
void __wrap__Z9Display16v() {
    StandardStart();
    glPushMatrix();
    {
        glScalef(2.0f, 3.0f, 2.0f);
        glTranslatef(0.0f, 1.0f, 0.0f);
        glutSolidCube(2.0);
    }
    glPopMatrix();
    glTranslatef(0.0f, 3.0f, 0.0f);
    DisableLighting();
    Arm1();
    Finish();
}

// Scene 9's walk one step late: its frame N is scene 9's frame N - 1, from x = -15.1 and gait phase 0.
void __wrap__Z9Display14v() {
    static float x = -15.1f;
    static int phi = 0;
    StandardStart();
    glTranslatef(x, 0.0f, -x);
    x = static_cast<float>(static_cast<double>(x) + 0.1);
    glRotatef(45.0f, 0.0f, 1.0f, 0.0f);
    MyDrawTorso();
    glPushMatrix();
    {
        glTranslatef(0.0f, 4.0f, 0.0f);
        MyDrawHead();
    }
    glPopMatrix();
    for (const float side : {1.0f, -1.0f}) {
        glPushMatrix();
        {
            glTranslatef(0.0f, -4.0f, side);
            MyDrawLeg(side > 0.0f ? phi : phi + 180);
        }
        glPopMatrix();
    }
    for (const float side : {2.4f, -2.4f}) {
        glPushMatrix();
        {
            glTranslatef(0.0f, 4.0f, side);
            MyDrawArm(side > 0.0f ? phi + 180 : phi);
        }
        glPopMatrix();
    }
    phi = AdvanceDegrees(phi, 2, 180);
    Finish();
}

// A cube that is well formed on frames 1 and 2 and pushes without popping from frame 3 on.
void __wrap__Z9Display15v() {
    const int frame = FrameNumber();
    StandardStart();
    if (frame >= 3) glPushMatrix();
    glutSolidCube(2.0);
    Finish();
}
}
// NOLINTEND(readability-identifier-naming)
