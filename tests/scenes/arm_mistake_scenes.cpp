// A two-joint arm as a learner writes it, in the open slots 10 to 21 of a copy of tovrel-snap that
// links with -Wl,--wrap for Display10 ... Display21 and keeps their lines: slot 10 is right (a base, an
// upper arm turning at the shoulder on top of it, a forearm turning at the elbow at the upper arm's
// end), slot 11 is right written another way, and each slot after holds one classic mistake. The
// angles pass through 0 at frame 3, where a turn about any axis agrees with any other.
#include <GL/freeglut.h>

#include "slot_scenes.h"
#include "tovrel.h"

namespace {

struct Angles {
    float shoulder;
    float elbow;
};

// The angles of the frame a slot is drawing; each slot counts its own frames.
Angles Next(int* frame) {
    const float step = static_cast<float>((*frame)++ - 2);
    return {10.0f * step, 20.0f * step};
}

void Base() {
    glPushMatrix();
    glTranslatef(0.0f, 1.0f, 0.0f);
    glScalef(4.0f, 2.0f, 4.0f);
    glutSolidCube(1.0);
    glPopMatrix();
}

// A box of the given length standing on the current origin along y.
void Bone(float length, float width) {
    glPushMatrix();
    glTranslatef(0.0f, length / 2.0f, 0.0f);
    glScalef(width, length, width);
    glutSolidCube(1.0);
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
    Base();
    glPushMatrix();
    glTranslatef(0.0f, 2.0f, 0.0f);
    glRotatef(a.shoulder, 0.0f, 0.0f, 1.0f);
    Bone(4.0f, 1.0f);
    glTranslatef(0.0f, 4.0f, 0.0f);
    glRotatef(a.elbow, 0.0f, 0.0f, 1.0f);
    Bone(3.0f, 0.8f);
    glPopMatrix();
    Finish();
}

// Right, another way: the shoulder's lift in two steps, the elbow turned the other way about -z.
void __wrap__Z9Display11v() {
    static int frame = 0;
    const Angles a = Next(&frame);
    StandardStart();
    Base();
    glPushMatrix();
    glTranslatef(0.0f, 1.0f, 0.0f);
    glTranslatef(0.0f, 1.0f, 0.0f);
    glRotatef(a.shoulder, 0.0f, 0.0f, 1.0f);
    Bone(4.0f, 1.0f);
    glTranslatef(0.0f, 4.0f, 0.0f);
    glRotatef(-a.elbow, 0.0f, 0.0f, -1.0f);
    Bone(3.0f, 0.8f);
    glPopMatrix();
    Finish();
}

// The shoulder turned before it is lifted: the arm swings around the origin.
void __wrap__Z9Display12v() {
    static int frame = 0;
    const Angles a = Next(&frame);
    StandardStart();
    Base();
    glPushMatrix();
    glRotatef(a.shoulder, 0.0f, 0.0f, 1.0f);
    glTranslatef(0.0f, 2.0f, 0.0f);
    Bone(4.0f, 1.0f);
    glTranslatef(0.0f, 4.0f, 0.0f);
    glRotatef(a.elbow, 0.0f, 0.0f, 1.0f);
    Bone(3.0f, 0.8f);
    glPopMatrix();
    Finish();
}

// The forearm drawn after the shoulder's pop, placed by hand: it stays up when the shoulder turns.
void __wrap__Z9Display13v() {
    static int frame = 0;
    const Angles a = Next(&frame);
    StandardStart();
    Base();
    glPushMatrix();
    glTranslatef(0.0f, 2.0f, 0.0f);
    glRotatef(a.shoulder, 0.0f, 0.0f, 1.0f);
    Bone(4.0f, 1.0f);
    glPopMatrix();
    glPushMatrix();
    glTranslatef(0.0f, 6.0f, 0.0f);
    glRotatef(a.elbow, 0.0f, 0.0f, 1.0f);
    Bone(3.0f, 0.8f);
    glPopMatrix();
    Finish();
}

// The base's stretch never popped: the arm is stretched and moved with it.
void __wrap__Z9Display14v() {
    static int frame = 0;
    const Angles a = Next(&frame);
    StandardStart();
    glPushMatrix();
    glTranslatef(0.0f, 1.0f, 0.0f);
    glScalef(4.0f, 2.0f, 4.0f);
    glutSolidCube(1.0);
    glPushMatrix();
    glTranslatef(0.0f, 2.0f, 0.0f);
    glRotatef(a.shoulder, 0.0f, 0.0f, 1.0f);
    Bone(4.0f, 1.0f);
    glTranslatef(0.0f, 4.0f, 0.0f);
    glRotatef(a.elbow, 0.0f, 0.0f, 1.0f);
    Bone(3.0f, 0.8f);
    glPopMatrix();
    glPopMatrix();
    Finish();
}

// The shoulder turned about y: the arm turns round the vertical instead of tipping.
void __wrap__Z9Display15v() {
    static int frame = 0;
    const Angles a = Next(&frame);
    StandardStart();
    Base();
    glPushMatrix();
    glTranslatef(0.0f, 2.0f, 0.0f);
    glRotatef(a.shoulder, 0.0f, 1.0f, 0.0f);
    Bone(4.0f, 1.0f);
    glTranslatef(0.0f, 4.0f, 0.0f);
    glRotatef(a.elbow, 0.0f, 0.0f, 1.0f);
    Bone(3.0f, 0.8f);
    glPopMatrix();
    Finish();
}

// The elbow bent the other way.
void __wrap__Z9Display16v() {
    static int frame = 0;
    const Angles a = Next(&frame);
    StandardStart();
    Base();
    glPushMatrix();
    glTranslatef(0.0f, 2.0f, 0.0f);
    glRotatef(a.shoulder, 0.0f, 0.0f, 1.0f);
    Bone(4.0f, 1.0f);
    glTranslatef(0.0f, 4.0f, 0.0f);
    glRotatef(a.elbow, 0.0f, 0.0f, -1.0f);
    Bone(3.0f, 0.8f);
    glPopMatrix();
    Finish();
}

// The shoulder's angle in radians.
void __wrap__Z9Display17v() {
    static int frame = 0;
    const Angles a = Next(&frame);
    StandardStart();
    Base();
    glPushMatrix();
    glTranslatef(0.0f, 2.0f, 0.0f);
    glRotatef(a.shoulder * 3.14159265f / 180.0f, 0.0f, 0.0f, 1.0f);
    Bone(4.0f, 1.0f);
    glTranslatef(0.0f, 4.0f, 0.0f);
    glRotatef(a.elbow, 0.0f, 0.0f, 1.0f);
    Bone(3.0f, 0.8f);
    glPopMatrix();
    Finish();
}

// The upper arm stretched before it is placed: its lift is stretched too.
void __wrap__Z9Display18v() {
    static int frame = 0;
    const Angles a = Next(&frame);
    StandardStart();
    Base();
    glPushMatrix();
    glTranslatef(0.0f, 2.0f, 0.0f);
    glRotatef(a.shoulder, 0.0f, 0.0f, 1.0f);
    glPushMatrix();
    glScalef(1.0f, 4.0f, 1.0f);
    glTranslatef(0.0f, 2.0f, 0.0f);
    glutSolidCube(1.0);
    glPopMatrix();
    glTranslatef(0.0f, 4.0f, 0.0f);
    glRotatef(a.elbow, 0.0f, 0.0f, 1.0f);
    Bone(3.0f, 0.8f);
    glPopMatrix();
    Finish();
}

// The shoulder's lift made with the projection current.
void __wrap__Z9Display19v() {
    static int frame = 0;
    const Angles a = Next(&frame);
    StandardStart();
    Base();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glTranslatef(0.0f, 2.0f, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glRotatef(a.shoulder, 0.0f, 0.0f, 1.0f);
    Bone(4.0f, 1.0f);
    glTranslatef(0.0f, 4.0f, 0.0f);
    glRotatef(a.elbow, 0.0f, 0.0f, 1.0f);
    Bone(3.0f, 0.8f);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    Finish();
}

// The forearm drawn before the upper arm.
void __wrap__Z9Display20v() {
    static int frame = 0;
    const Angles a = Next(&frame);
    StandardStart();
    Base();
    glPushMatrix();
    glTranslatef(0.0f, 2.0f, 0.0f);
    glRotatef(a.shoulder, 0.0f, 0.0f, 1.0f);
    glPushMatrix();
    glTranslatef(0.0f, 4.0f, 0.0f);
    glRotatef(a.elbow, 0.0f, 0.0f, 1.0f);
    Bone(3.0f, 0.8f);
    glPopMatrix();
    Bone(4.0f, 1.0f);
    glPopMatrix();
    Finish();
}

// The elbow's turn left out: the forearm stays straight.
void __wrap__Z9Display21v() {
    static int frame = 0;
    const Angles a = Next(&frame);
    StandardStart();
    Base();
    glPushMatrix();
    glTranslatef(0.0f, 2.0f, 0.0f);
    glRotatef(a.shoulder, 0.0f, 0.0f, 1.0f);
    Bone(4.0f, 1.0f);
    glTranslatef(0.0f, 4.0f, 0.0f);
    Bone(3.0f, 0.8f);
    glPopMatrix();
    Finish();
}
}
// NOLINTEND(readability-identifier-naming)
