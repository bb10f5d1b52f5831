// Scenes of the pixel rule's tests, put into the open slots 10 to 16 of a copy of tovrel-snap that
// links with -Wl,--wrap for Display10 ... Display16: built-in scenes written another way (the same
// rotations as matrices of the learner's own, rounded apart from GL's at the last bit), the smallest
// real mistakes next to them (a tilt one degree off, a spin one frame late, a small solid far away),
// and two arms whose base is cut at two heights, which only their pixels tell apart.
#include <cmath>

#include "scenes/animation.h"
#include "slot_scenes.h"

namespace {

// glRotatef written out: the rotation by `degrees` about a unit axis, column by column, worked out in
// double and handed over as floats.
void MultiplyRotation(double degrees, double x, double y, double z) {
    const double radians = degrees * std::acos(-1.0) / 180.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const double t = 1.0 - c;
    const double columns[16] = {t * x * x + c,
                                t * x * y + s * z,
                                t * x * z - s * y,
                                0.0,
                                t * x * y - s * z,
                                t * y * y + c,
                                t * y * z + s * x,
                                0.0,
                                t * x * z + s * y,
                                t * y * z - s * x,
                                t * z * z + c,
                                0.0,
                                0.0,
                                0.0,
                                0.0,
                                1.0};
    GLfloat matrix[16];
    for (int i = 0; i < 16; ++i) matrix[i] = static_cast<GLfloat>(columns[i]);
    glMultMatrixf(matrix);
}

// Scene 4's pillar at a spin and tilt in degrees, turned by glRotatef or by MultiplyRotation.
void TiltedPillar(int spin, float tilt, bool own_matrices) {
    if (own_matrices) {
        MultiplyRotation(spin, 0.0, 1.0, 0.0);
        MultiplyRotation(static_cast<double>(tilt), 0.0, 0.0, 1.0);
    } else {
        glRotatef(static_cast<GLfloat>(spin), 0.0f, 1.0f, 0.0f);
        glRotatef(tilt, 0.0f, 0.0f, 1.0f);
    }
    glScalef(1.0f, 5.0f, 1.0f);
    glTranslatef(0.0f, 1.0f, 0.0f);
    glutSolidCube(2.0);
}

// Scene 6's arm on its base, the arm turned by its own matrices, and a small cube far away behind the
// base when `far_cube` is set.
void ArmOnBase(int spin, bool far_cube) {
    StandardStart();
    glPushMatrix();
    {
        glScalef(2.0f, 3.0f, 2.0f);
        glTranslatef(0.0f, 1.0f, 0.0f);
        glutSolidCube(2.0);
    }
    glPopMatrix();
    if (far_cube) {
        glPushMatrix();
        {
            glTranslatef(-20.0f, 2.0f, -30.0f);
            glutSolidCube(0.5);
        }
        glPopMatrix();
    }
    glTranslatef(0.0f, 3.0f, 0.0f);
    TiltedPillar(spin, 30.0f, true);
    Finish();
}

// Scene 6's arm, still, on its base cut off above a height of `cut` by clip plane 0: the figures and
// the state are the same at any height (a clip plane's equation is not compared), the pictures differ
// where the base is.
void ArmOnCutBase(double cut) {
    StandardStart();
    const GLdouble keep_below[4] = {0.0, -1.0, 0.0, cut};
    glClipPlane(GL_CLIP_PLANE0, keep_below);
    glEnable(GL_CLIP_PLANE0);
    glPushMatrix();
    {
        glScalef(2.0f, 3.0f, 2.0f);
        glTranslatef(0.0f, 1.0f, 0.0f);
        glutSolidCube(2.0);
    }
    glPopMatrix();
    glDisable(GL_CLIP_PLANE0);
    glTranslatef(0.0f, 3.0f, 0.0f);
    TiltedPillar(0, 30.0f, false);
    Finish();
}

}  // namespace

// The linker fixes these names: __wrap_ and the mangled name of the slot's callback.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

// Scene 4 with both rotations as matrices of its own.
void __wrap__Z9Display10v() {
    static int theta = 0;
    StandardStart();
    TiltedPillar(theta, 30.0f, true);
    theta = AdvanceDegrees(theta, 1);
    Finish();
}

// Scene 6 with the arm's rotations as matrices of its own.
void __wrap__Z9Display11v() {
    static int theta = 0;
    ArmOnBase(theta, false);
    theta = AdvanceDegrees(theta, 1);
}

// Scene 4 tilted 31 degrees rather than 30.
void __wrap__Z9Display12v() {
    static int theta = 0;
    StandardStart();
    TiltedPillar(theta, 31.0f, false);
    theta = AdvanceDegrees(theta, 1);
    Finish();
}

// Scene 4 one frame late: its frame N is scene 4's frame N - 1, from a spin of -1 degree.
void __wrap__Z9Display13v() {
    static int theta = -1;
    StandardStart();
    TiltedPillar(theta, 30.0f, false);
    theta += 1;
    Finish();
}

// Scene 11 with a cube of edge 0.5 far behind the base: scene 11 is it with that cube missing.
void __wrap__Z9Display14v() {
    static int theta = 0;
    ArmOnBase(theta, true);
    theta = AdvanceDegrees(theta, 1);
}

// Scene 6's arm, still, on its base cut off at a height of 4.
void __wrap__Z9Display15v() { ArmOnCutBase(4.0); }

// The same arm on its base cut off at a height of 5.
void __wrap__Z9Display16v() { ArmOnCutBase(5.0); }

}  // extern "C"
// NOLINTEND(readability-identifier-naming)
