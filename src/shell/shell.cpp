// Window globals, the render state set once at start-up, the lighting switches, the axis triad and
// the keyboard. No reshape callback: the projection keeps the start-up aspect when the window is resized.
#include <cstdlib>

#include "shell/vec.h"
#include "tovrel.h"

int window_width = 800;
int window_height = 600;
float window_aspect = static_cast<float>(window_width) / static_cast<float>(window_height);

namespace {

constexpr GLfloat kLight0Position[4] = {-150.0f, 150.0f, 300.0f, 1.0f};  // w = 1: a positional light
constexpr GLfloat kAxisLength = 20.0f;
constexpr unsigned char kEscapeKey = 27;

}  // namespace

void Init() {
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);  // Preset only: blending stays disabled.
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);

    window_aspect = static_cast<float>(window_width) / static_cast<float>(window_height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(40.0, static_cast<GLdouble>(window_aspect), 1.0, 1500.0);
}

void DisableLighting() {
    glShadeModel(GL_FLAT);
    glDisable(GL_LIGHTING);
    glDisable(GL_LIGHT0);
    glDisable(GL_COLOR_MATERIAL);
}

void EnableLighting() {
    glShadeModel(GL_SMOOTH);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_COLOR_MATERIAL);
    // Transformed by the modelview current now: callers are right after the camera, so the light
    // stays fixed in the world.
    glLightfv(GL_LIGHT0, GL_POSITION, kLight0Position);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
}

void DrawAxis() {
    DisableLighting();

    const Vec<GLfloat, 3> origin{{0.0f, 0.0f, 0.0f}};
    const Vec<GLfloat, 3> x_axis{{kAxisLength, 0.0f, 0.0f}};
    const Vec<GLfloat, 3> y_axis{{0.0f, kAxisLength, 0.0f}};
    const Vec<GLfloat, 3> z_axis{{0.0f, 0.0f, kAxisLength}};
    const Vec<GLfloat, 3> x_end = origin + x_axis;
    const Vec<GLfloat, 3> y_end = origin + y_axis;
    const Vec<GLfloat, 3> z_end = origin + z_axis;

    glLineWidth(2.0f);
    glBegin(GL_LINES);
    glColor3f(1.0f, 0.0f, 0.0f);
    glVertex3fv(origin.elements);
    glVertex3fv(x_end.elements);
    glColor3f(0.0f, 1.0f, 0.0f);
    glVertex3fv(origin.elements);
    glVertex3fv(y_end.elements);
    glColor3f(0.0f, 0.0f, 1.0f);
    glVertex3fv(origin.elements);
    glVertex3fv(z_end.elements);
    glEnd();
}

void DrawAxes() {
    DisableLighting();
    DrawAxis();
    EnableLighting();
    glColor3f(1.0f, 0.0f, 0.0f);
}

void Keyboard(unsigned char key, int /*x*/, int /*y*/) {
    if (key == kEscapeKey || key == 'q') {
        std::exit(0);
    }
}
