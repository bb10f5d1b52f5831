// Scenes of the steps GIF's own, put into the open slots 10 to 13 of a copy of tovrel-snap that links
// with -Wl,--wrap for Display10 ... Display13 and keeps their lines: an unlit cyan cube sent out of the
// picture and brought back, one sent behind the eye and past the far plane, every GLUT shape, solid and
// wire, and a cube turned about an axis an earlier turn has moved.
#include <GL/freeglut.h>

#include <array>

#include "slot_scenes.h"
#include "tovrel.h"

namespace {

void Cyan() {
    DisableLighting();
    glColor3f(0.0f, 1.0f, 1.0f);
}

// Each GLUT shape, about 2 across, as a function of whether it is the wire one.
using DrawShape = void (*)(bool wire);
const std::array<DrawShape, 14> kShapes = {
    [](bool wire) { wire ? glutWireCube(2.0) : glutSolidCube(2.0); },
    [](bool wire) { wire ? glutWireSphere(1.2, 10, 6) : glutSolidSphere(1.2, 10, 6); },
    [](bool wire) { wire ? glutWireCone(1.0, 2.0, 7, 3) : glutSolidCone(1.0, 2.0, 7, 3); },
    [](bool wire) { wire ? glutWireTorus(0.4, 1.0, 5, 9) : glutSolidTorus(0.4, 1.0, 5, 9); },
    [](bool wire) { wire ? glutWireCylinder(0.9, 2.0, 8, 2) : glutSolidCylinder(0.9, 2.0, 8, 2); },
    [](bool wire) { wire ? glutWireTeapot(0.8) : glutSolidTeapot(0.8); },
    [](bool wire) { wire ? glutWireTeacup(1.8) : glutSolidTeacup(1.8); },
    [](bool wire) { wire ? glutWireTeaspoon(3.0) : glutSolidTeaspoon(3.0); },
    [](bool wire) { wire ? glutWireTetrahedron() : glutSolidTetrahedron(); },
    [](bool wire) { wire ? glutWireOctahedron() : glutSolidOctahedron(); },
    [](bool wire) { wire ? glutWireDodecahedron() : glutSolidDodecahedron(); },
    [](bool wire) { wire ? glutWireIcosahedron() : glutSolidIcosahedron(); },
    [](bool wire) { wire ? glutWireRhombicDodecahedron() : glutSolidRhombicDodecahedron(); },
    [](bool wire) {
        double offset[3] = {0.3, 0.0, 0.0};
        wire ? glutWireSierpinskiSponge(2, offset, 1.2) : glutSolidSierpinskiSponge(2, offset, 1.2);
    },
};

}  // namespace

// The linker fixes these names: __wrap_ and the mangled name of the slot's callback.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

// Out past the picture's right edge, then back to the origin.
void __wrap__Z9Display10v() {
    StandardStart();
    Cyan();
    glTranslatef(60.0f, 0.0f, 0.0f);
    glTranslatef(-60.0f, 0.0f, 0.0f);
    glutSolidCube(2.0);
    EnableLighting();
    Finish();
}

// Behind the eye, which stands at z = 50, then past the far plane, 1500 in front of it.
void __wrap__Z9Display11v() {
    StandardStart();
    Cyan();
    glTranslatef(0.0f, 0.0f, 80.0f);
    glTranslatef(0.0f, 0.0f, -2080.0f);
    glutSolidCube(2.0);
    EnableLighting();
    Finish();
}

// Every shape in a row of its own, solid on the left and wire on the right, turned so that its faces
// show: solid 2k + 1 is shape k's solid, 2k + 2 its wire.
void __wrap__Z9Display12v() {
    StandardStart();
    Cyan();
    for (std::size_t shape = 0; shape < kShapes.size(); ++shape) {
        for (const bool wire : {false, true}) {
            glPushMatrix();
            {
                const auto column = static_cast<GLfloat>(shape % 7);
                const std::size_t row_number = shape / 7;
                const auto row = static_cast<GLfloat>(row_number);
                glTranslatef(-20.0f + 6.2f * column + (wire ? 3.1f : 0.0f), 8.0f - 12.0f * row, 0.0f);
                glRotatef(30.0f, 1.0f, 1.0f, 0.0f);
                kShapes[shape](wire);
            }
            glPopMatrix();
        }
    }
    EnableLighting();
    Finish();
}

// Turned a quarter about z, then 60 degrees about its own turned y axis, which is the world's -x.
void __wrap__Z9Display13v() {
    StandardStart();
    Cyan();
    glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
    glRotatef(60.0f, 0.0f, 1.0f, 0.0f);
    glutSolidCube(2.0);
    EnableLighting();
    Finish();
}
}
// NOLINTEND(readability-identifier-naming)
