// Learners' takes on scene 6 for the comparison's findings, put into the open slots 10 to 21 of a copy
// of tovrel-snap that links with -Wl,--wrap for Display10 ... Display21 (their mangled names): each
// differs from scene 6 in one way a grader must hear of, or in none but its drawing order or in a
// setting that changes no pixel, or ends the run at frame 40.
#include <csignal>
#include <cstdlib>

#include "scenes/animation.h"
#include "slot_scenes.h"

namespace {

// Counts the calls of the one scene a process runs; the first frame is 1.
int FrameNumber() {
    static int frame = 0;
    frame += 1;
    return frame;
}

void Base() {
    glPushMatrix();
    {
        glScalef(2.0f, 3.0f, 2.0f);
        glTranslatef(0.0f, 1.0f, 0.0f);
        glutSolidCube(2.0);
    }
    glPopMatrix();
}

// Scene 6's arm with its own turn, so that `swap_scale` can put the pillar's scale after its lift:
// the same calls in another order.
void OwnArm(bool swap_scale) {
    static int theta = 0;
    glRotatef(static_cast<GLfloat>(theta), 0.0f, 1.0f, 0.0f);
    glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
    if (swap_scale) {
        glTranslatef(0.0f, 1.0f, 0.0f);
        glScalef(1.0f, 5.0f, 1.0f);
    } else {
        glScalef(1.0f, 5.0f, 1.0f);
        glTranslatef(0.0f, 1.0f, 0.0f);
    }
    glutSolidCube(2.0);
    theta = AdvanceDegrees(theta, 1);
}

// Scene 6 written out, with `before` called right after the camera and the axes when given.
void SceneSix(void (*before)() = nullptr) {
    StandardStart();
    if (before != nullptr) before();
    Base();
    glTranslatef(0.0f, 3.0f, 0.0f);
    Arm1();
    Finish();
}

// The projection set up again each frame, then moved 20 back with GL_PROJECTION current.
void PushProjectionBack() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(40.0, static_cast<GLdouble>(800.0f / 600.0f), 1.0, 1500.0);
    glTranslatef(0.0f, 0.0f, -20.0f);
    glMatrixMode(GL_MODELVIEW);
}

// A translation by nothing made with GL_PROJECTION current: the modelview-mode check fails, and
// nothing else changes.
void TranslateNothingInProjection() {
    glMatrixMode(GL_PROJECTION);
    glTranslatef(0.0f, 0.0f, 0.0f);
    glMatrixMode(GL_MODELVIEW);
}

// Light 0 on the other side of the scene, fixed in the world as the standard one is.
void MoveLight() {
    const GLfloat elsewhere[4] = {150.0f, -150.0f, 300.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, elsewhere);
}

void FlatShading() { glShadeModel(GL_FLAT); }

// Blending that mixes in the colour already there by one minus the alpha drawn: every colour of
// scene 6 is opaque, so it keeps none.
void OpaqueBlending() {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// The axes as DrawAxes draws them, each in a darker colour: the same blocks, other pixels.
void DarkAxes() {
    DisableLighting();
    glLineWidth(2.0f);
    glBegin(GL_LINES);
    glColor3f(0.5f, 0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(20.0f, 0.0f, 0.0f);
    glColor3f(0.0f, 0.5f, 0.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 20.0f, 0.0f);
    glColor3f(0.0f, 0.0f, 0.5f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 20.0f);
    glEnd();
    EnableLighting();
    glColor3f(1.0f, 0.0f, 0.0f);
}

}  // namespace

// The linker fixes these names: __wrap_ and the mangled name of the slot's callback.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

// Scene 6 under a projection moved 20 back: the same solids, drawn smaller.
void __wrap__Z9Display10v() { SceneSix(PushProjectionBack); }

// Scene 6 seen from 2 higher up: the same solids in the world, another camera.
void __wrap__Z9Display11v() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(5.0, 12.0, 50.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    DrawAxes();
    Base();
    glTranslatef(0.0f, 3.0f, 0.0f);
    Arm1();
    Finish();
}

// Scene 6 with light 0 elsewhere.
void __wrap__Z9Display12v() { SceneSix(MoveLight); }

// Scene 6 with the arm drawn before the base: the same solids in another order.
void __wrap__Z9Display13v() {
    StandardStart();
    glPushMatrix();
    {
        glTranslatef(0.0f, 3.0f, 0.0f);
        Arm1();
    }
    glPopMatrix();
    Base();
    Finish();
}

// Scene 6 with a check that fails here only.
void __wrap__Z9Display14v() { SceneSix(TranslateNothingInProjection); }

// Scene 6 whose arm is lifted before it is stretched: glTranslatef then glScalef.
void __wrap__Z9Display15v() {
    StandardStart();
    Base();
    glTranslatef(0.0f, 3.0f, 0.0f);
    OwnArm(true);
    Finish();
}

// Scene 6 that crashes during frame 40.
void __wrap__Z9Display16v() {
    if (FrameNumber() == 40) std::raise(SIGSEGV);
    SceneSix();
}

// Scene 6 that calls exit(0) during frame 40.
void __wrap__Z9Display17v() {
    if (FrameNumber() == 40) std::exit(0);
    SceneSix();
}

// Scene 6 shaded flat: the same figures, other pixels.
void __wrap__Z9Display18v() { SceneSix(FlatShading); }

// Scene 6 with its own arm in the order scene 6 has: it agrees, while scene 15 does not.
void __wrap__Z9Display19v() {
    StandardStart();
    Base();
    glTranslatef(0.0f, 3.0f, 0.0f);
    OwnArm(false);
    Finish();
}

// Scene 6 with darker axes: the same figures and state, other pixels.
void __wrap__Z9Display20v() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(5.0, 10.0, 50.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    DarkAxes();
    Base();
    glTranslatef(0.0f, 3.0f, 0.0f);
    Arm1();
    Finish();
}

// Scene 6 blended, each colour opaque: the same picture.
void __wrap__Z9Display21v() { SceneSix(OpaqueBlending); }
}
// NOLINTEND(readability-identifier-naming)
