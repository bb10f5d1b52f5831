// Learners' takes on scene 6 for the comparison of the state things are drawn with, put into the open
// slots 10 to 21 of a copy of tovrel-snap that links with -Wl,--wrap for Display10 ... Display21
// (their mangled names): slots 10 to 18 each change one setting that changes the picture (or leave
// out the axes, or draw them wider), slots 19 to 21 set scene 6's state in another way and must agree with
// it.
#include "scenes/animation.h"
#include "slot_scenes.h"

namespace {

constexpr GLfloat kStandardLight[4] = {-150.0f, 150.0f, 300.0f, 1.0f};  // EnableLighting's light 0.

void Base() {
    glPushMatrix();
    {
        glScalef(2.0f, 3.0f, 2.0f);
        glTranslatef(0.0f, 1.0f, 0.0f);
        glutSolidCube(2.0);
    }
    glPopMatrix();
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

// The axes as DrawAxis draws them, at a line width of `width`.
void OwnAxes(GLfloat width) {
    DisableLighting();
    glLineWidth(width);
    glBegin(GL_LINES);
    glColor3f(1.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(20.0f, 0.0f, 0.0f);
    glColor3f(0.0f, 1.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 20.0f, 0.0f);
    glColor3f(0.0f, 0.0f, 1.0f);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(0.0f, 0.0f, 20.0f);
    glEnd();
    EnableLighting();
    glColor3f(1.0f, 0.0f, 0.0f);
}

// Scene 6 with its own axes of this line width in place of DrawAxes.
void SceneSixWithOwnAxes(GLfloat width) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(5.0, 10.0, 50.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    OwnAxes(width);
    Base();
    glTranslatef(0.0f, 3.0f, 0.0f);
    Arm1();
    Finish();
}

void Outlines() { glPolygonMode(GL_FRONT_AND_BACK, GL_LINE); }
void Unlit() { glDisable(GL_LIGHTING); }
void CullFrontFaces() {
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
}
void NoDepthTest() { glDisable(GL_DEPTH_TEST); }
void Flat() { glShadeModel(GL_FLAT); }
void Fog() { glEnable(GL_FOG); }
void FillFaceByFace() {
    glPolygonMode(GL_FRONT, GL_FILL);
    glPolygonMode(GL_BACK, GL_FILL);
    glEnable(GL_DEPTH_TEST);
}
void StandardLightAgain() { glLightfv(GL_LIGHT0, GL_POSITION, kStandardLight); }

}  // namespace

// The linker fixes these names: __wrap_ and the mangled name of the slot's callback.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

// Scene 6 without its axes: the same lit red solids.
void __wrap__Z9Display10v() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(5.0, 10.0, 50.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    EnableLighting();
    glColor3f(1.0f, 0.0f, 0.0f);
    Base();
    glTranslatef(0.0f, 3.0f, 0.0f);
    Arm1();
    Finish();
}

// Scene 6 drawn in outline.
void __wrap__Z9Display11v() { SceneSix(Outlines); }

// Scene 6 unlit: flat red silhouettes.
void __wrap__Z9Display12v() { SceneSix(Unlit); }

// Scene 6 with the base lit from elsewhere and the arm from light 0's own place: light 0 ends the
// frame where scene 6 has it.
void __wrap__Z9Display13v() {
    StandardStart();
    const GLfloat elsewhere[4] = {150.0f, -150.0f, 300.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, elsewhere);
    Base();
    glLightfv(GL_LIGHT0, GL_POSITION, kStandardLight);
    glTranslatef(0.0f, 3.0f, 0.0f);
    Arm1();
    Finish();
}

// Scene 6 with the front faces culled: the insides of the boxes show.
void __wrap__Z9Display14v() { SceneSix(CullFrontFaces); }

// Scene 6 without the depth test: the arm drawn over the base wherever they overlap.
void __wrap__Z9Display15v() { SceneSix(NoDepthTest); }

// Scene 6 shaded flat.
void __wrap__Z9Display16v() { SceneSix(Flat); }

// Scene 6 in GL's default fog.
void __wrap__Z9Display17v() { SceneSix(Fog); }

// Scene 6 with axes of its own, twice as wide as DrawAxis draws them.
void __wrap__Z9Display18v() { SceneSixWithOwnAxes(4.0f); }

// Scene 6 with its faces filled face by face and the depth test enabled again: the same state.
void __wrap__Z9Display19v() { SceneSix(FillFaceByFace); }

// Scene 6 with axes of its own, drawn as DrawAxis draws them.
void __wrap__Z9Display20v() { SceneSixWithOwnAxes(2.0f); }

// Scene 6 placing light 0 where EnableLighting has placed it already.
void __wrap__Z9Display21v() { SceneSix(StandardLightAgain); }
}
// NOLINTEND(readability-identifier-naming)
