// Scenes of the comparison tests' own, put into the open slots 10 to 21 of a copy of tovrel-snap that
// links with -Wl,--wrap for Display10 ... Display21 (their mangled names): each is a learner's take on
// a built-in scene that differs from it in one known way, a scene whose frames fail a check late, or
// one that misbehaves in the middle of a comparison (figures that are no numbers, a crash, exit(), a
// file of saved figures changed while it is read).
#include <sys/mman.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "scenes/animation.h"
#include "slot_scenes.h"

namespace {

// Scene 6 written out: the base 6 high, then the arm pivoting at `pivot` (3 in scene 6), with
// `before_arm` called just before the arm when it is given.
void ArmOnBase(float pivot, void (*before_arm)() = nullptr) {
    StandardStart();
    glPushMatrix();
    {
        glScalef(2.0f, 3.0f, 2.0f);
        glTranslatef(0.0f, 1.0f, 0.0f);
        glutSolidCube(2.0);
    }
    glPopMatrix();
    glTranslatef(0.0f, pivot, 0.0f);
    if (before_arm != nullptr) before_arm();
    Arm1();
    Finish();
}

// Light 0 on the other side of the scene, fixed in the world as EnableLighting's is.
void MoveLight() {
    glPushMatrix();
    {
        glTranslatef(0.0f, -3.0f, 0.0f);
        const GLfloat elsewhere[4] = {150.0f, -150.0f, 300.0f, 1.0f};
        glLightfv(GL_LIGHT0, GL_POSITION, elsewhere);
    }
    glPopMatrix();
}

void TurnBlue() { glColor3f(0.0f, 0.0f, 1.0f); }

// The arm's matrix with x scaled by no number: every element of its first column is NaN.
void ScaleByNaN() { glScalef(NAN, 1.0f, 1.0f); }

// Scales whose product overflows single precision: x by 10^60, infinite in GL's floats.
void ScaleTooFar() {
    for (int i = 0; i < 3; ++i) glScalef(1e20f, 1.0f, 1.0f);
}

// The frame from which the scenes that misbehave do it.
constexpr int kMisbehavingFrame = 3;

// Counts the calls of the one scene a process runs; the first frame is 1.
int FrameNumber() {
    static int frame = 0;
    frame += 1;
    return frame;
}

}  // namespace

// Copies the file $TOVREL_COPY_FROM over $TOVREL_COPY_TO in place, as an editor that saves in place
// would: the file keeps its inode, and its size when the two are of one size.
void CopyOverInPlace() {
    const char* from = std::getenv("TOVREL_COPY_FROM");
    const char* to = std::getenv("TOVREL_COPY_TO");
    if (from == nullptr || to == nullptr) return;
    std::ifstream source(from, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    std::fstream target(to, std::ios::binary | std::ios::in | std::ios::out);
    target.write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The linker fixes these names: __wrap_ and the mangled name of the slot's callback.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

// Scene 6 with the arm's pivot one unit too high: glTranslatef(0, 4, 0) for (0, 3, 0).
void __wrap__Z9Display10v() { ArmOnBase(4.0f); }

// Scene 6 exactly up to frame 29; from frame 30 on the pivot is one unit too high.
void __wrap__Z9Display11v() { ArmOnBase(FrameNumber() < 30 ? 3.0f : 4.0f); }

// Scene 6 with light 0 moved for the arm: the same solids, other shades.
void __wrap__Z9Display12v() { ArmOnBase(3.0f, MoveLight); }

// Scene 6 with a blue arm.
void __wrap__Z9Display13v() { ArmOnBase(3.0f, TurnBlue); }

// Scene 9's walk one step late: its frame N is scene 9's frame N - 1, from x = -15.1 and gait phase 0.
void __wrap__Z9Display14v() {
    static float x = -15.1f;
    static int phi = 0;
    StandardStart();
    glTranslatef(x, 0.0f, -x);
    x = static_cast<float>(static_cast<double>(x) + 0.1);
    glRotatef(45.0f, 0.0f, 1.0f, 0.0f);
    MyDrawTorso();
    glPushMatrix();
    {
        glTranslatef(0.0f, 4.0f, 0.0f);
        MyDrawHead();
    }
    glPopMatrix();
    for (const float side : {1.0f, -1.0f}) {
        glPushMatrix();
        {
            glTranslatef(0.0f, -4.0f, side);
            MyDrawLeg(side > 0.0f ? phi : phi + 180);
        }
        glPopMatrix();
    }
    for (const float side : {2.4f, -2.4f}) {
        glPushMatrix();
        {
            glTranslatef(0.0f, 4.0f, side);
            MyDrawArm(side > 0.0f ? phi + 180 : phi);
        }
        glPopMatrix();
    }
    phi = AdvanceDegrees(phi, 2, 180);
    Finish();
}

// A cube that is well formed on every frame but frame 3, which pushes without popping.
void __wrap__Z9Display15v() {
    const int frame = FrameNumber();
    StandardStart();
    if (frame == 3) glPushMatrix();
    glutSolidCube(2.0);
    Finish();
}

// Scene 6 with its arm drawn unlit.
void __wrap__Z9Display16v() { ArmOnBase(3.0f, DisableLighting); }

// Scene 6 whose arm is scaled by NaN from frame 3 on.
void __wrap__Z9Display17v() { ArmOnBase(3.0f, FrameNumber() < kMisbehavingFrame ? nullptr : ScaleByNaN); }

// Scene 6 whose arm is scaled past what a float holds from frame 3 on.
void __wrap__Z9Display18v() { ArmOnBase(3.0f, FrameNumber() < kMisbehavingFrame ? nullptr : ScaleTooFar); }

// Scene 6 that ends the program with exit(3) during frame 3.
void __wrap__Z9Display19v() {
    if (FrameNumber() == kMisbehavingFrame) std::exit(3);
    ArmOnBase(3.0f);
}

// Scene 6 that writes to memory it may not write to during frame 3: a page mapped without access.
void __wrap__Z9Display20v() {
    if (FrameNumber() == kMisbehavingFrame) {
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        *static_cast<volatile int*>(page) = 1;
    }
    ArmOnBase(3.0f);
}

// Scene 6 that, during frame 2, copies one file over another in place (CopyOverInPlace).
void __wrap__Z9Display21v() {
    if (FrameNumber() == 2) CopyOverInPlace();
    ArmOnBase(3.0f);
}
}
// NOLINTEND(readability-identifier-naming)
