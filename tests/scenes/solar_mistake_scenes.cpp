// A solar system as a learner writes it, in the open slots 10 to 21 of a copy of tovrel-snap that
// links with -Wl,--wrap for Display10 ... Display21 and keeps their lines: slot 10 is right (a sun
// spinning in place, a planet orbiting it, a moon orbiting the planet), slot 11 is right written
// another way, and each slot after holds one classic mistake. The angles pass through 0 at frame 3,
// where a turn about any axis agrees with any other.
#include <GL/freeglut.h>

#include "slot_scenes.h"
#include "tovrel.h"

namespace {

struct Angles {
    float spin;
    float year;
    float month;
};

// The angles of the frame a slot is drawing; each slot counts its own frames.
Angles Next(int* frame) {
    const float step = static_cast<float>((*frame)++ - 2);
    return {15.0f * step, 10.0f * step, 30.0f * step};
}

void Sun(float spin) {
    glPushMatrix();
    glRotatef(spin, 0.0f, 1.0f, 0.0f);
    glutSolidSphere(3.0, 24, 16);
    glPopMatrix();
}

}  // namespace

// The linker fixes these names: __wrap_ and the mangled name of the slot's callback.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

void __wrap__Z9Display10v() {
    static int frame = 0;
    const Angles a = Next(&frame);
    StandardStart();
    Sun(a.spin);
    glPushMatrix();
    glRotatef(a.year, 0.0f, 1.0f, 0.0f);
    glTranslatef(10.0f, 0.0f, 0.0f);
    glutSolidSphere(1.0, 16, 12);
    glPushMatrix();
    glRotatef(a.month, 0.0f, 1.0f, 0.0f);
    glTranslatef(3.0f, 0.0f, 0.0f);
    glutSolidSphere(0.5, 12, 8);
    glPopMatrix();
    glPopMatrix();
    Finish();
}

// Right, another way: the year turned the other way about the reversed axis, the move in two steps.
// Both make the same matrices to the last bit, and so the same pixels.
void __wrap__Z9Display11v() {
    static int frame = 0;
    const Angles a = Next(&frame);
    StandardStart();
    Sun(a.spin);
    glPushMatrix();
    glRotatef(-a.year, 0.0f, -1.0f, 0.0f);
    glTranslatef(4.0f, 0.0f, 0.0f);
    glTranslatef(6.0f, 0.0f, 0.0f);
    glutSolidSphere(1.0, 16, 12);
    glPushMatrix();
    glRotatef(a.month, 0.0f, 1.0f, 0.0f);
    glTranslatef(3.0f, 0.0f, 0.0f);
    glutSolidSphere(0.5, 12, 8);
    glPopMatrix();
    glPopMatrix();
    Finish();
}

// The planet moved out first, then turned: it spins where it stands.
void __wrap__Z9Display12v() {
    static int frame = 0;
    const Angles a = Next(&frame);
    StandardStart();
    Sun(a.spin);
    glPushMatrix();
    glTranslatef(10.0f, 0.0f, 0.0f);
    glRotatef(a.year, 0.0f, 1.0f, 0.0f);
    glutSolidSphere(1.0, 16, 12);
    glPushMatrix();
    glRotatef(a.month, 0.0f, 1.0f, 0.0f);
    glTranslatef(3.0f, 0.0f, 0.0f);
    glutSolidSphere(0.5, 12, 8);
    glPopMatrix();
    glPopMatrix();
    Finish();
}

// The moon drawn after the planet's pop, placed from the sun by hand: it does not follow the planet.
void __wrap__Z9Display13v() {
    static int frame = 0;
    const Angles a = Next(&frame);
    StandardStart();
    Sun(a.spin);
    glPushMatrix();
    glRotatef(a.year, 0.0f, 1.0f, 0.0f);
    glTranslatef(10.0f, 0.0f, 0.0f);
    glutSolidSphere(1.0, 16, 12);
    glPopMatrix();
    glPushMatrix();
    glRotatef(a.month, 0.0f, 1.0f, 0.0f);
    glTranslatef(13.0f, 0.0f, 0.0f);
    glutSolidSphere(0.5, 12, 8);
    glPopMatrix();
    Finish();
}

// The sun's spin never popped: the planet and the moon spin with the sun too.
void __wrap__Z9Display14v() {
    static int frame = 0;
    const Angles a = Next(&frame);
    StandardStart();
    glPushMatrix();
    glRotatef(a.spin, 0.0f, 1.0f, 0.0f);
    glutSolidSphere(3.0, 24, 16);
    glPushMatrix();
    glRotatef(a.year, 0.0f, 1.0f, 0.0f);
    glTranslatef(10.0f, 0.0f, 0.0f);
    glutSolidSphere(1.0, 16, 12);
    glPushMatrix();
    glRotatef(a.month, 0.0f, 1.0f, 0.0f);
    glTranslatef(3.0f, 0.0f, 0.0f);
    glutSolidSphere(0.5, 12, 8);
    glPopMatrix();
    glPopMatrix();
    glPopMatrix();
    Finish();
}

// The year turned about z: the planet circles in the picture's plane.
void __wrap__Z9Display15v() {
    static int frame = 0;
    const Angles a = Next(&frame);
    StandardStart();
    Sun(a.spin);
    glPushMatrix();
    glRotatef(a.year, 0.0f, 0.0f, 1.0f);
    glTranslatef(10.0f, 0.0f, 0.0f);
    glutSolidSphere(1.0, 16, 12);
    glPushMatrix();
    glRotatef(a.month, 0.0f, 1.0f, 0.0f);
    glTranslatef(3.0f, 0.0f, 0.0f);
    glutSolidSphere(0.5, 12, 8);
    glPopMatrix();
    glPopMatrix();
    Finish();
}

// The year the other way round.
void __wrap__Z9Display16v() {
    static int frame = 0;
    const Angles a = Next(&frame);
    StandardStart();
    Sun(a.spin);
    glPushMatrix();
    glRotatef(-a.year, 0.0f, 1.0f, 0.0f);
    glTranslatef(10.0f, 0.0f, 0.0f);
    glutSolidSphere(1.0, 16, 12);
    glPushMatrix();
    glRotatef(a.month, 0.0f, 1.0f, 0.0f);
    glTranslatef(3.0f, 0.0f, 0.0f);
    glutSolidSphere(0.5, 12, 8);
    glPopMatrix();
    glPopMatrix();
    Finish();
}

// The year in radians.
void __wrap__Z9Display17v() {
    static int frame = 0;
    const Angles a = Next(&frame);
    StandardStart();
    Sun(a.spin);
    glPushMatrix();
    glRotatef(a.year * 3.14159265f / 180.0f, 0.0f, 1.0f, 0.0f);
    glTranslatef(10.0f, 0.0f, 0.0f);
    glutSolidSphere(1.0, 16, 12);
    glPushMatrix();
    glRotatef(a.month, 0.0f, 1.0f, 0.0f);
    glTranslatef(3.0f, 0.0f, 0.0f);
    glutSolidSphere(0.5, 12, 8);
    glPopMatrix();
    glPopMatrix();
    Finish();
}

// The planet's orbit made with the projection current: the glMatrixMode is undone only after it.
void __wrap__Z9Display18v() {
    static int frame = 0;
    const Angles a = Next(&frame);
    StandardStart();
    Sun(a.spin);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glRotatef(a.year, 0.0f, 1.0f, 0.0f);
    glTranslatef(10.0f, 0.0f, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glutSolidSphere(1.0, 16, 12);
    glPushMatrix();
    glRotatef(a.month, 0.0f, 1.0f, 0.0f);
    glTranslatef(3.0f, 0.0f, 0.0f);
    glutSolidSphere(0.5, 12, 8);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    Finish();
}

// The moon drawn before its planet.
void __wrap__Z9Display19v() {
    static int frame = 0;
    const Angles a = Next(&frame);
    StandardStart();
    Sun(a.spin);
    glPushMatrix();
    glRotatef(a.year, 0.0f, 1.0f, 0.0f);
    glTranslatef(10.0f, 0.0f, 0.0f);
    glPushMatrix();
    glRotatef(a.month, 0.0f, 1.0f, 0.0f);
    glTranslatef(3.0f, 0.0f, 0.0f);
    glutSolidSphere(0.5, 12, 8);
    glPopMatrix();
    glutSolidSphere(1.0, 16, 12);
    glPopMatrix();
    Finish();
}

// The moon's month left out.
void __wrap__Z9Display20v() {
    static int frame = 0;
    const Angles a = Next(&frame);
    StandardStart();
    Sun(a.spin);
    glPushMatrix();
    glRotatef(a.year, 0.0f, 1.0f, 0.0f);
    glTranslatef(10.0f, 0.0f, 0.0f);
    glutSolidSphere(1.0, 16, 12);
    glPushMatrix();
    glTranslatef(3.0f, 0.0f, 0.0f);
    glutSolidSphere(0.5, 12, 8);
    glPopMatrix();
    glPopMatrix();
    Finish();
}

// The moon lifted by a move of its own.
void __wrap__Z9Display21v() {
    static int frame = 0;
    const Angles a = Next(&frame);
    StandardStart();
    Sun(a.spin);
    glPushMatrix();
    glRotatef(a.year, 0.0f, 1.0f, 0.0f);
    glTranslatef(10.0f, 0.0f, 0.0f);
    glutSolidSphere(1.0, 16, 12);
    glPushMatrix();
    glRotatef(a.month, 0.0f, 1.0f, 0.0f);
    glTranslatef(3.0f, 0.0f, 0.0f);
    glTranslatef(0.0f, 1.0f, 0.0f);
    glutSolidSphere(0.5, 12, 8);
    glPopMatrix();
    glPopMatrix();
    Finish();
}
}
// NOLINTEND(readability-identifier-naming)
