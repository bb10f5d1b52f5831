#include "documented_scenes.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include <glm/gtc/matrix_transform.hpp>

#include "view.h"

namespace {

// The documented steps replayed on a matrix stack of doubles from the world's origin: each step
// multiplies onto the top on the right, as the GL calls of the same name do, and each solid keeps
// the top, the depth and the calls that made the top (a pop returns to the calls at its push).
class Replay {
public:
    void Push() {
        stack_.push_back(stack_.back());
        chains_.push_back(chains_.back());
    }
    void Pop() {
        stack_.pop_back();
        chains_.pop_back();
    }
    void Translate(double x, double y, double z) {
        stack_.back() = glm::translate(stack_.back(), {x, y, z});
        chains_.back().push_back({"glTranslatef", {x, y, z}});
    }
    void Rotate(double degrees, double x, double y, double z) {
        stack_.back() = glm::rotate(stack_.back(), glm::radians(degrees), {x, y, z});
        chains_.back().push_back({"glRotatef", {degrees, x, y, z}});
    }
    void Scale(double x, double y, double z) {
        stack_.back() = glm::scale(stack_.back(), {x, y, z});
        chains_.back().push_back({"glScalef", {x, y, z}});
    }
    void Cube(double edge) { Solid("cube", {{"size", edge}}); }
    void Sphere(double radius, double slices, double stacks) {
        Solid("sphere", {{"radius", radius}, {"slices", slices}, {"stacks", stacks}});
    }

    std::vector<ExpectedSolid> solids;

private:
    void Solid(std::string kind, std::vector<SolidParameter> parameters) {
        solids.push_back({std::move(kind), std::move(parameters), stack_.back(),
                          static_cast<int>(stack_.size()), chains_.back()});
    }

    std::vector<glm::dmat4> stack_{glm::dmat4(1.0)};
    std::vector<std::vector<ExpectedCall>> chains_{{}};
};

// The spin of scenes 3 to 7 at a frame: whole degrees, 0 on the first frame, 1 more each frame.
double SpinAt(int frame) { return frame - 1; }

// The pillar: the cube of edge 2 lifted onto the ground and stretched to 10 high.
void Pillar(Replay& r) {
    r.Scale(1, 5, 1);
    r.Translate(0, 1, 0);
    r.Cube(2);
}

// The arm, and scene 4's pillar: tilted 30 degrees about z, spun about y.
void TiltedPillar(Replay& r, double spin) {
    r.Rotate(spin, 0, 1, 0);
    r.Rotate(30, 0, 0, 1);
    Pillar(r);
}

// The base: 4 x 6 x 4 standing on the ground, inside its own Push and Pop.
void Base(Replay& r) {
    r.Push();
    r.Scale(2, 3, 2);
    r.Translate(0, 1, 0);
    r.Cube(2);
    r.Pop();
}

// The walking figure. A limb at phase a swings 45 cos(a) degrees about z, c kept as a float.
float GaitCosineAt(int phase) { return static_cast<float>(std::cos(phase * 3.141592653589793 / 180.0)); }

void LegSegment(Replay& r) {
    r.Push();
    r.Translate(0, -2, 0);
    r.Scale(1, 2, 1);
    r.Cube(2);
    r.Pop();
}

void Leg(Replay& r, int phase) {
    const float c = GaitCosineAt(phase);
    r.Push();
    r.Rotate(c * 45.0f, 0, 0, 1);
    LegSegment(r);
    r.Translate(0, -4, 0);
    if (phase % 360 > 180) {  // The knee bends backward while the thigh swings forward.
        r.Rotate(static_cast<float>((1.0 - std::fabs(c)) * 90.0), 0, 0, -1);
    }
    LegSegment(r);
    r.Pop();
}

void Arm(Replay& r, int phase) {
    const float c = GaitCosineAt(phase);
    r.Push();
    r.Rotate(c * 45.0f, 0, 0, 1);
    r.Push();
    r.Translate(0, -3, 0);
    r.Scale(0.7, 3, 0.7);
    r.Cube(2);
    r.Pop();
    r.Pop();
}

void Body(Replay& r, int phi) {
    r.Push();  // Torso.
    r.Scale(1, 2, 1);
    r.Cube(4);
    r.Pop();
    r.Push();  // Head, on top of the torso.
    r.Translate(0, 4, 0);
    r.Push();
    r.Translate(0, 2, 0);
    r.Sphere(2, 10, 10);
    r.Pop();
    r.Pop();
    r.Push();  // The +z leg at phi, the -z leg half a cycle later.
    r.Translate(0, -4, 1);
    Leg(r, phi);
    r.Pop();
    r.Push();
    r.Translate(0, -4, -1);
    Leg(r, phi + 180);
    r.Pop();
    r.Push();  // Each arm swings with the leg on the other side.
    r.Translate(0, 4, 2.4);
    Arm(r, phi + 180);
    r.Pop();
    r.Push();
    r.Translate(0, 4, -2.4);
    Arm(r, phi);
    r.Pop();
}

void WalkingFigure(Replay& r, int frame) {
    float x = -15.0f;  // 0.1 further on each frame after the first, summed in double, kept as float.
    for (int step = 1; step < frame; ++step) x = static_cast<float>(static_cast<double>(x) + 0.1);
    r.Translate(x, 0, -x);
    r.Rotate(45, 0, 1, 0);
    Body(r, 2 * frame);  // The gait phase grows by 2 before each frame's use.
}

// Each drawing scene's body, after its camera and axes.
struct DocumentedScene {
    int test_number;
    void (*body)(Replay& r, int frame);
};
const DocumentedScene kDocumentedScenes[] = {
    {0, [](Replay& r, int /*frame*/) { r.Cube(10); }},
    {1,
     [](Replay& r, int /*frame*/) {
         r.Translate(0, 1, 0);
         r.Cube(2);
     }},
    {2, [](Replay& r, int /*frame*/) { Pillar(r); }},
    {3,
     [](Replay& r, int frame) {
         r.Rotate(SpinAt(frame), 0, 1, 0);
         Pillar(r);
     }},
    {4, [](Replay& r, int frame) { TiltedPillar(r, SpinAt(frame)); }},
    {5,
     [](Replay& r, int frame) {
         r.Translate(0, 4, 0);
         TiltedPillar(r, SpinAt(frame));
     }},
    {6,
     [](Replay& r, int frame) {
         Base(r);
         r.Translate(0, 3, 0);
         TiltedPillar(r, SpinAt(frame));
     }},
    {7,
     [](Replay& r, int frame) {
         r.Rotate(-90, 0, 0, 1);
         Base(r);
         r.Translate(0, 6, 0);
         TiltedPillar(r, SpinAt(frame));
     }},
    {9, WalkingFigure},
};

}  // namespace

glm::dvec3 ExpectedSolid::HalfExtent() const { return glm::dvec3(kind == "cube" ? Size() / 2.0 : Size()); }

std::vector<ExpectedSolid> DocumentedSolids(int test_number, int frame) {
    for (const DocumentedScene& scene : kDocumentedScenes) {
        if (scene.test_number != test_number) continue;
        Replay r;
        scene.body(r, frame);
        return r.solids;
    }
    throw std::invalid_argument("scene " + std::to_string(test_number) + " draws nothing");
}

glm::dmat4 DocumentedCamera(int test_number) { return test_number == 0 ? DefaultView() : StandardView(); }
