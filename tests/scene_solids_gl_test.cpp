// Every solid each drawing scene draws in one frame, in drawing order: its kind and size, red and
// lit, under the modelview its documented chain of transformations gives (built here with GLM), at
// the first frame and at frames where the motion has moved it; and the axes in pure, unlit colours.
// A wrong scale, offset, angle, axis, sign or order of steps, a lost Push or Pop, a limb on the wrong
// phase or side, a wrong speed or a wrong colour fails here.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "case_name.h"
#include "frame.h"
#include "observe/solid_recorder.h"
#include "tovrel.h"
#include "view.h"

namespace {

struct ExpectedSolid {
    std::string kind;
    std::vector<SolidParameter> parameters;
    glm::dmat4 modelview;
    int depth;
};

// The documented steps of a scene replayed on a matrix stack of doubles: each step multiplies onto
// the top on the right, as the GL calls of the same name do, and each solid keeps the top and depth.
class ExpectedDrawing {
public:
    explicit ExpectedDrawing(const glm::dmat4& camera) : stack_{camera} {}

    void Push() { stack_.push_back(stack_.back()); }
    void Pop() { stack_.pop_back(); }
    void Translate(double x, double y, double z) { stack_.back() = glm::translate(stack_.back(), {x, y, z}); }
    void Rotate(double degrees, double x, double y, double z) {
        stack_.back() = glm::rotate(stack_.back(), glm::radians(degrees), {x, y, z});
    }
    void Scale(double x, double y, double z) { stack_.back() = glm::scale(stack_.back(), {x, y, z}); }
    void Cube(double edge) { Solid("cube", {{"size", edge}}); }
    void Sphere(double radius, double slices, double stacks) {
        Solid("sphere", {{"radius", radius}, {"slices", slices}, {"stacks", stacks}});
    }

    const std::vector<ExpectedSolid>& Solids() const { return solids_; }

private:
    void Solid(std::string kind, std::vector<SolidParameter> parameters) {
        solids_.push_back(
            {std::move(kind), std::move(parameters), stack_.back(), static_cast<int>(stack_.size())});
    }

    std::vector<glm::dmat4> stack_;
    std::vector<ExpectedSolid> solids_;
};

// The spin of scenes 3 to 7 at a frame: whole degrees, 0 on the first frame, 1 more each frame.
double SpinAt(int frame) { return frame - 1; }

// The pillar: the cube of edge 2 lifted onto the ground and stretched to 10 high.
void Pillar(ExpectedDrawing& d) {
    d.Scale(1, 5, 1);
    d.Translate(0, 1, 0);
    d.Cube(2);
}

// The arm, and scene 4's pillar: tilted 30 degrees about z, spun about y.
void TiltedPillar(ExpectedDrawing& d, double spin) {
    d.Rotate(spin, 0, 1, 0);
    d.Rotate(30, 0, 0, 1);
    Pillar(d);
}

// The base: 4 x 6 x 4 standing on the ground, inside its own Push and Pop.
void Base(ExpectedDrawing& d) {
    d.Push();
    d.Scale(2, 3, 2);
    d.Translate(0, 1, 0);
    d.Cube(2);
    d.Pop();
}

ExpectedDrawing DefaultScene(int /*frame*/) {
    ExpectedDrawing d(DefaultView());
    d.Cube(10);
    return d;
}

ExpectedDrawing CubeScene(int /*frame*/) {
    ExpectedDrawing d(StandardView());
    d.Translate(0, 1, 0);
    d.Cube(2);
    return d;
}

ExpectedDrawing PillarScene(int /*frame*/) {
    ExpectedDrawing d(StandardView());
    Pillar(d);
    return d;
}

ExpectedDrawing SpinningPillarScene(int frame) {
    ExpectedDrawing d(StandardView());
    d.Rotate(SpinAt(frame), 0, 1, 0);
    Pillar(d);
    return d;
}

ExpectedDrawing TiltedPillarScene(int frame) {
    ExpectedDrawing d(StandardView());
    TiltedPillar(d, SpinAt(frame));
    return d;
}

ExpectedDrawing RaisedArmScene(int frame) {
    ExpectedDrawing d(StandardView());
    d.Translate(0, 4, 0);
    TiltedPillar(d, SpinAt(frame));
    return d;
}

ExpectedDrawing ArmOnBaseScene(int frame) {
    ExpectedDrawing d(StandardView());
    Base(d);
    d.Translate(0, 3, 0);
    TiltedPillar(d, SpinAt(frame));
    return d;
}

ExpectedDrawing ArmOnItsSideScene(int frame) {
    ExpectedDrawing d(StandardView());
    d.Rotate(-90, 0, 0, 1);
    Base(d);
    d.Translate(0, 6, 0);
    TiltedPillar(d, SpinAt(frame));
    return d;
}

// The walking figure. A limb at phase a swings 45 cos(a) degrees about z, c kept as a float.
float GaitCosineAt(int phase) { return static_cast<float>(std::cos(phase * 3.141592653589793 / 180.0)); }

void LegSegment(ExpectedDrawing& d) {
    d.Push();
    d.Translate(0, -2, 0);
    d.Scale(1, 2, 1);
    d.Cube(2);
    d.Pop();
}

void Leg(ExpectedDrawing& d, int phase) {
    const float c = GaitCosineAt(phase);
    d.Push();
    d.Rotate(c * 45.0f, 0, 0, 1);
    LegSegment(d);
    d.Translate(0, -4, 0);
    if (phase % 360 > 180) {  // The knee bends backward while the thigh swings forward.
        d.Rotate(static_cast<float>((1.0 - std::fabs(c)) * 90.0), 0, 0, -1);
    }
    LegSegment(d);
    d.Pop();
}

void Arm(ExpectedDrawing& d, int phase) {
    const float c = GaitCosineAt(phase);
    d.Push();
    d.Rotate(c * 45.0f, 0, 0, 1);
    d.Push();
    d.Translate(0, -3, 0);
    d.Scale(0.7, 3, 0.7);
    d.Cube(2);
    d.Pop();
    d.Pop();
}

void Body(ExpectedDrawing& d, int phi) {
    d.Push();  // Torso.
    d.Scale(1, 2, 1);
    d.Cube(4);
    d.Pop();
    d.Push();  // Head, on top of the torso.
    d.Translate(0, 4, 0);
    d.Push();
    d.Translate(0, 2, 0);
    d.Sphere(2, 10, 10);
    d.Pop();
    d.Pop();
    d.Push();  // The +z leg at phi, the -z leg half a cycle later.
    d.Translate(0, -4, 1);
    Leg(d, phi);
    d.Pop();
    d.Push();
    d.Translate(0, -4, -1);
    Leg(d, phi + 180);
    d.Pop();
    d.Push();  // Each arm swings with the leg on the other side.
    d.Translate(0, 4, 2.4);
    Arm(d, phi + 180);
    d.Pop();
    d.Push();
    d.Translate(0, 4, -2.4);
    Arm(d, phi);
    d.Pop();
}

ExpectedDrawing WalkingFigureScene(int frame) {
    float x = -15.0f;  // 0.1 further on each frame after the first, summed in double, kept as float.
    for (int step = 1; step < frame; ++step) x = static_cast<float>(static_cast<double>(x) + 0.1);
    ExpectedDrawing d(StandardView());
    d.Translate(x, 0, -x);
    d.Rotate(45, 0, 1, 0);
    Body(d, 2 * frame);  // The gait phase grows by 2 before each frame's use.
    return d;
}

struct SolidsCase {
    const char* name;
    int test_number;
    int frame;  // Counted from 1: the scene is called this many times and the last call is checked.
    ExpectedDrawing (*expected)(int frame);
};
TOVREL_PRINT_CASE_AS_NAME(SolidsCase)

const SolidsCase kSolidsCases[] = {
    {"DefaultFrame1", 0, 1, DefaultScene},
    {"CubeFrame1", 1, 1, CubeScene},
    {"PillarFrame1", 2, 1, PillarScene},
    {"SpinningPillarFrame1", 3, 1, SpinningPillarScene},
    {"SpinningPillarFrame91", 3, 91, SpinningPillarScene},
    {"TiltedPillarFrame1", 4, 1, TiltedPillarScene},
    {"TiltedPillarFrame91", 4, 91, TiltedPillarScene},
    {"RaisedArmFrame1", 5, 1, RaisedArmScene},
    {"RaisedArmFrame45", 5, 45, RaisedArmScene},
    {"ArmOnBaseFrame1", 6, 1, ArmOnBaseScene},
    {"ArmOnBaseFrame45", 6, 45, ArmOnBaseScene},
    {"ArmOnItsSideFrame1", 7, 1, ArmOnItsSideScene},
    {"ArmOnItsSideFrame45", 7, 45, ArmOnItsSideScene},
    // Phase 2: the -z knee just bent (182). Phases 60 and 90: the +z knee straight, the -z knee bent
    // 45 and 90 degrees; 240 and 270 the other way round; 300 at frame 150, near the origin; 360 both
    // straight, a full cycle on.
    {"WalkFrame1", 9, 1, WalkingFigureScene},
    {"WalkFrame30", 9, 30, WalkingFigureScene},
    {"WalkFrame45", 9, 45, WalkingFigureScene},
    {"WalkFrame120", 9, 120, WalkingFigureScene},
    {"WalkFrame135", 9, 135, WalkingFigureScene},
    {"WalkFrame150", 9, 150, WalkingFigureScene},
    {"WalkFrame180", 9, 180, WalkingFigureScene},
};

testing::AssertionResult ParametersAre(const SolidCall& observed, const ExpectedSolid& expected) {
    bool same = observed.parameters.size() == expected.parameters.size();
    for (std::size_t i = 0; same && i < observed.parameters.size(); ++i) {
        same = observed.parameters[i].name == expected.parameters[i].name &&
               observed.parameters[i].value == expected.parameters[i].value;
    }
    if (same) return testing::AssertionSuccess();
    auto failure = testing::AssertionFailure() << "expected";
    for (const SolidParameter& p : expected.parameters) failure << ' ' << p.name << '=' << p.value;
    failure << ", observed";
    for (const SolidParameter& p : observed.parameters) failure << ' ' << p.name << '=' << p.value;
    return failure;
}

// Axis points clear of every model in every frame checked: past the arm's reach and the figure's.
struct AxisProbe {
    glm::dvec3 standard_view_point;
    glm::dvec3 default_view_point;  // The default cube hides the axes' first 5 units.
    Rgb colour;
};
const AxisProbe kAxisProbes[] = {
    {{18, 0, 0}, {12.5, 0, 0}, kRed},
    {{0, 13, 0}, {0, 12.5, 0}, kGreen},
    {{0, 0, 18}, {0, 0, 12.5}, kBlue},
};

class SceneSolidsTest : public testing::TestWithParam<SolidsCase> {};

TEST_P(SceneSolidsTest, DrawsEachSolidInPlaceInLitRed) {
    const SolidsCase& row = GetParam();
    Init();
    const SceneCallback scene = SceneForNumber(row.test_number);
    for (int frame = 1; frame < row.frame; ++frame) scene();
    ClearRecordedSolids();
    scene();
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const std::vector<ExpectedSolid> expected = row.expected(row.frame).Solids();
    const std::vector<SolidCall>& observed = RecordedSolids();
    ASSERT_EQ(observed.size(), expected.size()) << "number of solids drawn";
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "solid " << i << " (" << expected[i].kind << ")");
        EXPECT_EQ(observed[i].kind, expected[i].kind);
        EXPECT_TRUE(ParametersAre(observed[i], expected[i]));
        // Single-precision GL against double GLM: elements reach about 60, a float step there is
        // 4e-6, and the longest chain (the shin) has about a dozen steps.
        EXPECT_TRUE(MatrixNear(observed[i].modelview.data(), expected[i].modelview, 1e-4));
        EXPECT_EQ(observed[i].modelview_depth, expected[i].depth) << "modelview stack depth";
        EXPECT_EQ(observed[i].colour[0], 1.0f);
        EXPECT_EQ(observed[i].colour[1], 0.0f);
        EXPECT_EQ(observed[i].colour[2], 0.0f);
        EXPECT_EQ(observed[i].colour[3], 1.0f);
        EXPECT_TRUE(observed[i].lit);
    }

    // Unlit, flat lines in a colour of their own reach the frame exactly: tolerance 0.
    const Frame& frame = LastSwappedFrame();
    const bool default_scene = row.test_number == 0;
    const glm::dmat4 view = default_scene ? DefaultView() : StandardView();
    for (const AxisProbe& axis : kAxisProbes) {
        const glm::dvec3 point = default_scene ? axis.default_view_point : axis.standard_view_point;
        const WindowPoint pixel = Project(view, point);
        EXPECT_TRUE(PixelNearIs(frame, pixel.x, pixel.y, axis.colour, 0.0f))
            << "axis point (" << point.x << ", " << point.y << ", " << point.z << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneSolidsTest, testing::ValuesIn(kSolidsCases), CaseName());

}  // namespace
