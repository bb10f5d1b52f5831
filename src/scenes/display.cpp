// Every scene callback with the frame sequence they share: the drawing scenes in test-number order,
// then the open slots. Animation state lives in function-local statics that start with the program
// and are never reset.
#include "scenes/animation.h"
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

// The pillar: the cube of edge 2 lifted onto y = 0 and stretched to 10 high. Pushes nothing, so the
// stretch stays on the matrix.
void DrawPillar() {
    glScalef(1.0f, 5.0f, 1.0f);
    glTranslatef(0.0f, 1.0f, 0.0f);
    glutSolidCube(2.0);
}

// The pillar tilted 30 degrees towards -x and turned spin_degrees about the vertical. Pushes nothing.
void DrawTiltedPillar(int spin_degrees) {
    glRotatef(static_cast<GLfloat>(spin_degrees), 0.0f, 1.0f, 0.0f);
    glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
    DrawPillar();
}

// The arm's base: a box 4 wide, 6 high and 4 deep standing on y = 0; the matrix is left unchanged.
void DrawBase() {
    glPushMatrix();
    {
        glScalef(2.0f, 3.0f, 2.0f);
        glTranslatef(0.0f, 1.0f, 0.0f);
        glutSolidCube(2.0);
    }
    glPopMatrix();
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

    glTranslatef(0.0f, 1.0f, 0.0f);  // Lift the cube so that it rests on y = 0.
    glutSolidCube(2.0);

    FinishFrame();
}

// Pillar: the cube on the ground stretched to 10 high.
void Display2() {
    StartStandardFrame();

    DrawPillar();

    FinishFrame();
}

// Spinning pillar.
void Display3() {
    static int theta = 0;  // Degrees about y; the first frame uses 0.
    StartStandardFrame();

    glRotatef(static_cast<GLfloat>(theta), 0.0f, 1.0f, 0.0f);
    theta = AdvanceDegrees(theta, 1);
    DrawPillar();

    FinishFrame();
    glutPostRedisplay();
}

// Tilted spinning pillar: its top leans towards -x and sweeps a cone.
void Display4() {
    static int theta = 0;  // Degrees about y; the first frame uses 0.
    StartStandardFrame();

    DrawTiltedPillar(theta);
    theta = AdvanceDegrees(theta, 1);

    FinishFrame();
    glutPostRedisplay();
}

// The tilted spinning pillar as an arm. Pushes nothing: its transformations stay on the modelview
// matrix for the caller.
void Arm1() {
    static int theta = 0;  // Degrees about y, shared by every scene that draws the arm.
    DrawTiltedPillar(theta);
    theta = AdvanceDegrees(theta, 1);
}

// Raised spinning arm: its pivot at height 4.
void Display5() {
    StartStandardFrame();

    glTranslatef(0.0f, 4.0f, 0.0f);
    Arm1();

    FinishFrame();
    glutPostRedisplay();
}

// Arm on a base 6 high, pivoting halfway up it.
void Display6() {
    StartStandardFrame();

    DrawBase();
    glTranslatef(0.0f, 3.0f, 0.0f);
    Arm1();

    FinishFrame();
    glutPostRedisplay();
}

// Arm on a base, turned onto its side: the base lies along +x, the arm pivots at (6, 0, 0).
void Display7() {
    StartStandardFrame();

    glRotatef(-90.0f, 0.0f, 0.0f, 1.0f);
    DrawBase();
    glTranslatef(0.0f, 6.0f, 0.0f);
    Arm1();

    FinishFrame();
    glutPostRedisplay();
}

// Torso: a box 4 wide, 8 high and 4 deep, centred on the current origin.
void MyDrawTorso() {
    glPushMatrix();
    {
        glScalef(1.0f, 2.0f, 1.0f);
        glutSolidCube(4.0);
    }
    glPopMatrix();
}

// Head: a sphere of radius 2 centred 2 above the current origin.
void MyDrawHead() {
    glPushMatrix();
    {
        glTranslatef(0.0f, 2.0f, 0.0f);
        glutSolidSphere(2.0, 10, 10);
    }
    glPopMatrix();
}

// Thigh or shin: a box 2 x 4 x 2 hanging from the current origin, y from -4 to 0.
void MyDrawLegSegment() {
    glPushMatrix();
    {
        glTranslatef(0.0f, -2.0f, 0.0f);
        glScalef(1.0f, 2.0f, 1.0f);
        glutSolidCube(2.0);
    }
    glPopMatrix();
}

// Arm: a box 1.4 x 6 x 1.4 hanging from the current origin, y from -6 to 0.
void MyDrawArmSegment() {
    glPushMatrix();
    {
        glTranslatef(0.0f, -3.0f, 0.0f);
        glScalef(0.7f, 3.0f, 0.7f);
        glutSolidCube(2.0);
    }
    glPopMatrix();
}

// A leg hanging from the hip at the current origin, at gait phase a in degrees; the knee bends
// backward during the forward swing.
void MyDrawLeg(int a) {
    const float c = GaitCosine(a);
    glPushMatrix();
    {
        glRotatef(SwingDegrees(c), 0.0f, 0.0f, 1.0f);  // The hip.
        MyDrawLegSegment();
        glTranslatef(0.0f, -4.0f, 0.0f);  // Down to the knee at the thigh's lower end.
        if (KneeBends(a)) {
            glRotatef(KneeDegrees(c), 0.0f, 0.0f, -1.0f);
        }
        MyDrawLegSegment();
    }
    glPopMatrix();
}

// An arm hanging from the shoulder at the current origin, at gait phase a in degrees.
void MyDrawArm(int a) {
    const float c = GaitCosine(a);
    glPushMatrix();
    {
        glRotatef(SwingDegrees(c), 0.0f, 0.0f, 1.0f);
        MyDrawArmSegment();
    }
    glPopMatrix();
}

// The whole figure centred on the current origin, facing +x; each call is one gait step.
void MyDrawBody() {
    static int phi = 0;  // Gait phase in degrees; increased before use, so the first frame uses 2.
    MyDrawTorso();
    glPushMatrix();
    {
        glTranslatef(0.0f, 4.0f, 0.0f);  // The head rests on top of the torso.
        MyDrawHead();
    }
    glPopMatrix();

    phi = AdvanceDegrees(phi, 2, 180);  // Room for phi + 180, the other side's phase.
    glPushMatrix();
    {
        glTranslatef(0.0f, -4.0f, 1.0f);  // Hips at the torso's bottom, one unit either side.
        MyDrawLeg(phi);
    }
    glPopMatrix();
    glPushMatrix();
    {
        glTranslatef(0.0f, -4.0f, -1.0f);
        MyDrawLeg(phi + 180);
    }
    glPopMatrix();
    glPushMatrix();
    {
        glTranslatef(0.0f, 4.0f, 2.4f);  // Shoulders at the torso's top; each arm swings with the far leg.
        MyDrawArm(phi + 180);
    }
    glPopMatrix();
    glPushMatrix();
    {
        glTranslatef(0.0f, 4.0f, -2.4f);
        MyDrawArm(phi);
    }
    glPopMatrix();
}

// Walking figure: from (-15, 0, 15) along the diagonal (1, 0, -1), 0.1 a frame on each axis.
void Display9() {
    static float x = -15.0f;  // Position along the walk; the first frame uses -15.
    StartStandardFrame();

    glTranslatef(x, 0.0f, -x);
    x = static_cast<float>(static_cast<double>(x) + 0.1);
    glRotatef(45.0f, 0.0f, 1.0f, 0.0f);  // The figure's forward +x now points along the walk.
    MyDrawBody();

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
