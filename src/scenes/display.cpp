// Every scene callback, in test-number order, with the frame sequence they share. Animation state
// lives in function-local statics that start with the program and are never reset.
#include "tovrel.h"

namespace {

// Clears the frame and looks at the origin from the standard eye; draws the axes and leaves
// lighting on with red as the current colour.
void StartStandardFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(5.0, 10.0, 50.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    DrawAxes();
}

void FinishFrame() {
    glFlush();
    glutSwapBuffers();
}

}  // namespace

// Default scene: a red cube of edge 10 on the origin, seen from above the axes.
void Display() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(5.0, 30.0, 60.0, 0.0, 10.0, 0.0, 0.0, 1.0, 0.0);
    DisableLighting();
    DrawAxis();
    EnableLighting();
    glColor3f(1.0f, 0.0f, 0.0f);

    glutSolidCube(10.0);

    FinishFrame();
    glutPostRedisplay();
}

// Cube on the ground plane.
void Display1() {
    StartStandardFrame();

    FinishFrame();
}

// Pillar.
void Display2() {
    StartStandardFrame();

    FinishFrame();
}

// Spinning pillar.
void Display3() {
    StartStandardFrame();

    FinishFrame();
    glutPostRedisplay();
}

// Tilted spinning pillar.
void Display4() {
    StartStandardFrame();

    FinishFrame();
    glutPostRedisplay();
}

// Raised spinning arm.
void Display5() {
    StartStandardFrame();

    FinishFrame();
    glutPostRedisplay();
}

// Arm on a base.
void Display6() {
    StartStandardFrame();

    FinishFrame();
    glutPostRedisplay();
}

// Arm on a base, turned onto its side.
void Display7() {
    StartStandardFrame();

    FinishFrame();
    glutPostRedisplay();
}

// Walking figure.
void Display9() {
    StartStandardFrame();

    FinishFrame();
    glutPostRedisplay();
}

// Open slots for scenes of one's own. They intentionally draw nothing: no clear, no swap, no redisplay.
void Display8() {}
void Display10() {}
void Display11() {}
void Display12() {}
void Display13() {}
void Display14() {}
void Display15() {}
void Display16() {}
void Display17() {}
void Display18() {}
void Display19() {}
void Display20() {}
void Display21() {}
