// GLUT's header as each system spells it: Apple's GLUT framework on macOS, with its deprecation
// warnings silenced (the fixed-function pipeline is the point here), and freeglut's elsewhere.
#pragma once

#if defined(__APPLE__)
#ifndef GL_SILENCE_DEPRECATION
#define GL_SILENCE_DEPRECATION
#endif
#include <GLUT/glut.h>
#else
#include <GL/glut.h>
#endif
