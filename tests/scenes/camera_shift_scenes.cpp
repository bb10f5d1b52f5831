// Learners' takes on scene 6 for the comparison of cameras and of frames, put into the open slots 10
// to 16 of a copy of tovrel-snap that links with -Wl,--wrap for Display10 ... Display16 (their mangled
// names): the camera set by glLoadMatrixf, of scene 6's matrix or of another; every solid placed by a
// glLoadMatrixf of its own, right or with the base too high; the arm's counter advanced before it
// draws; and two spinning pillars, right and with one of them a frame ahead.
#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "scenes/animation.h"
#include "slot_scenes.h"

namespace {

// The view gluLookAt makes from `eye` towards the origin, y up, as a learner works it out.
glm::mat4 View(float eye_x) {
    return glm::lookAt(glm::vec3(eye_x, 10.0f, 50.0f), glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
}

void LoadMatrix(const glm::mat4& matrix) { glLoadMatrixf(glm::value_ptr(matrix)); }

// The frame start of the scenes here: the camera loaded as a matrix, then the axes.
void LoadedStart(float eye_x) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    LoadMatrix(View(eye_x));
    DrawAxes();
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

// Scene 6 with its camera set by glLoadMatrixf of the view from (eye_x, 10, 50).
void SceneSixLoaded(float eye_x) {
    LoadedStart(eye_x);
    Base();
    glTranslatef(0.0f, 3.0f, 0.0f);
    Arm1();
    Finish();
}

// Scene 6 with each solid's whole matrix worked out and loaded, the base lifted by `base_lift`.
void EachSolidLoaded(float base_lift) {
    static int theta = 0;  // Degrees about y; the first frame uses 0.
    const glm::mat4 view = View(5.0f);
    LoadedStart(5.0f);
    glm::mat4 base = glm::translate(view, glm::vec3(0.0f, base_lift, 0.0f));
    base = glm::translate(glm::scale(base, glm::vec3(2.0f, 3.0f, 2.0f)), glm::vec3(0.0f, 1.0f, 0.0f));
    LoadMatrix(base);
    glutSolidCube(2.0);
    glm::mat4 arm = glm::translate(view, glm::vec3(0.0f, 3.0f, 0.0f));
    arm = glm::rotate(arm, glm::radians(static_cast<float>(theta)), glm::vec3(0.0f, 1.0f, 0.0f));
    arm = glm::rotate(arm, glm::radians(30.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    arm = glm::translate(glm::scale(arm, glm::vec3(1.0f, 5.0f, 1.0f)), glm::vec3(0.0f, 1.0f, 0.0f));
    LoadMatrix(arm);
    glutSolidCube(2.0);
    theta = AdvanceDegrees(theta, 1);
    Finish();
}

// Scene 6 whose arm's counter is increased before it is used: the first frame turns it 1 degree.
void ArmAheadOfItsFrame() {
    static int theta = 0;
    StandardStart();
    Base();
    glTranslatef(0.0f, 3.0f, 0.0f);
    theta = AdvanceDegrees(theta, 1);
    glRotatef(static_cast<GLfloat>(theta), 0.0f, 1.0f, 0.0f);
    glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
    glScalef(1.0f, 5.0f, 1.0f);
    glTranslatef(0.0f, 1.0f, 0.0f);
    glutSolidCube(2.0);
    Finish();
}

// A pillar at x turned by `degrees` about y.
void Pillar(float x, int degrees) {
    glPushMatrix();
    {
        glTranslatef(x, 0.0f, 0.0f);
        glRotatef(static_cast<GLfloat>(degrees), 0.0f, 1.0f, 0.0f);
        glScalef(1.0f, 5.0f, 1.0f);
        glTranslatef(0.0f, 1.0f, 0.0f);
        glutSolidCube(2.0);
    }
    glPopMatrix();
}

// Two pillars spinning 1 and 3 degrees a frame; with `right_ahead` the right one's counter is
// increased before it is used.
void TwoPillars(bool right_ahead) {
    static int left = 0;
    static int right = 0;
    StandardStart();
    Pillar(-5.0f, left);
    left = AdvanceDegrees(left, 1);
    if (right_ahead) right = AdvanceDegrees(right, 3);
    Pillar(5.0f, right);
    if (!right_ahead) right = AdvanceDegrees(right, 3);
    Finish();
}

}  // namespace

// The linker fixes these names: __wrap_ and the mangled name of the slot's callback.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

// Scene 6's camera as the matrix gluLookAt makes.
void __wrap__Z9Display10v() { SceneSixLoaded(5.0f); }

// The camera as a matrix, seen from x = 0 instead of 5.
void __wrap__Z9Display11v() { SceneSixLoaded(0.0f); }

// Every solid placed by a glLoadMatrixf of its own, as scene 6 places it.
void __wrap__Z9Display12v() { EachSolidLoaded(0.0f); }

// Every solid placed by its own glLoadMatrixf, the base one unit too high.
void __wrap__Z9Display13v() { EachSolidLoaded(1.0f); }

void __wrap__Z9Display14v() { ArmAheadOfItsFrame(); }

void __wrap__Z9Display15v() { TwoPillars(true); }

void __wrap__Z9Display16v() { TwoPillars(false); }

}  // extern "C"
// NOLINTEND(readability-identifier-naming)
