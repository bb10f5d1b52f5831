// Declarations shared by the application shell and the scenes: window globals, render state,
// the axis triad, matrix routines, the scene callbacks and their catalogue.
#pragma once

#include "glut_include.h"

#include <iosfwd>

// Window size in pixels, fixed for the whole run, and the projection's aspect ratio.
extern int window_width;
extern int window_height;
extern float window_aspect;

// Render state, set once after the window exists.
void Init();

// Whole-state lighting switches: lit smooth shading with light 0 and colour material, or flat and unlit.
void EnableLighting();
void DisableLighting();

// Red, green and blue axes of length 20 from the origin, unlit; lighting is left off.
void DrawAxis();
// The axes, then lighting back on with red as the colour of the solids that follow.
void DrawAxes();

// Esc and lower-case q end the program with status 0; every other key is ignored.
void Keyboard(unsigned char key, int x, int y);

// The test number an argument stands for, read as atoi reads it (white space, sign, digits up to the
// first non-digit). A null argument, or a value that does not fit in an int, gives 0.
int TestNumberFromArgument(const char* argument);

// Prints the current modelview matrix, one matrix row per line, to standard output.
void PrintMatrix();
// Writes a column-major matrix as PrintMatrix does, to any stream.
void WriteMatrix(std::ostream& out, const GLfloat* column_major);
// Load or right-multiply the current matrix by a row-major matrix. The array is transposed in place
// and left in column-major order.
void LoadMatrix(GLfloat* m);
void MultMatrix(GLfloat* m);

// Scene callbacks: Display is the default scene, Display1 to Display21 the numbered ones.
using SceneCallback = void (*)();
void Display();
void Display1();
void Display2();
void Display3();
void Display4();
void Display5();
void Display6();
void Display7();
void Display8();
void Display9();
void Display10();
void Display11();
void Display12();
void Display13();
void Display14();
void Display15();
void Display16();
void Display17();
void Display18();
void Display19();
void Display20();
void Display21();

// The callback for a test number: Display1 to Display21 for 1 to 21, Display for any other number.
SceneCallback SceneForNumber(int test_number);

// The arm: a tilted pillar spinning about the vertical. Pushes nothing: its transformations stay on
// the modelview matrix for the caller.
void Arm1();

// The walking figure's parts, each drawn at the current matrix and leaving it unchanged.
void MyDrawTorso();
void MyDrawHead();
void MyDrawLegSegment();
void MyDrawArmSegment();
void MyDrawLeg(int a);
void MyDrawArm(int a);
void MyDrawBody();
