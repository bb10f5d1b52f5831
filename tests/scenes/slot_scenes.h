// The frame start and end that the tests' own scenes in open slots share (explain_scenes.cpp,
// chain_scenes.cpp, misbehaving_scenes.cpp): the standard camera and axes, then flush, swap and ask to
// be drawn again.
#pragma once

#include "tovrel.h"

inline void StandardStart() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(5.0, 10.0, 50.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    DrawAxes();
}

inline void Finish() {
    glFlush();
    glutSwapBuffers();
    glutPostRedisplay();
}
