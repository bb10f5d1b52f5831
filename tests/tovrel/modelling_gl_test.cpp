// The matrices the modelling routines leave behind: the arm keeps its transformations on the
// modelview matrix and turns 1 degree further on each call; every part of the walking figure pops
// what it pushes, so the matrix and the stack depth are the same after it as before. And the matrices
// the figure's limbs draw under at chosen gait phases: a swing of the wrong size or sign, a knee that
// bends forward, at the wrong phases or not at all, fails here.
#include <gtest/gtest.h>

#include <cmath>

#include "case_name.h"
#include "observe/solid_recorder.h"
#include "tovrel.h"
#include "view.h"

namespace {

GLint ModelviewStackDepth() {
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    return depth;
}

// The arm's own transformation with its spin at the given angle.
glm::dmat4 ArmTransform(double spin_degrees) {
    glm::dmat4 m = glm::rotate(glm::dmat4(1.0), glm::radians(spin_degrees), glm::dvec3(0, 1, 0));
    m = glm::rotate(m, glm::radians(30.0), glm::dvec3(0, 0, 1));
    m = glm::scale(m, glm::dvec3(1, 5, 1));
    return glm::translate(m, glm::dvec3(0, 1, 0));
}

TEST(ArmTest, LeavesItsTransformOnTheMatrixTurningOneDegreeEachCall) {
    Init();
    glMatrixMode(GL_MODELVIEW);
    const glm::dmat4 view = StandardView();
    const GLint depth = ModelviewStackDepth();
    GLfloat observed[16];

    glLoadMatrixd(glm::value_ptr(view));
    Arm1();
    glGetFloatv(GL_MODELVIEW_MATRIX, observed);
    EXPECT_TRUE(MatrixNear(observed, view * ArmTransform(0.0))) << "first call";

    glLoadMatrixd(glm::value_ptr(view));
    Arm1();
    glGetFloatv(GL_MODELVIEW_MATRIX, observed);
    EXPECT_TRUE(MatrixNear(observed, view * ArmTransform(1.0))) << "second call";

    glLoadIdentity();
    Arm1();
    glGetFloatv(GL_MODELVIEW_MATRIX, observed);
    EXPECT_TRUE(MatrixNear(observed, ArmTransform(2.0), 1e-6)) << "third call";
    EXPECT_EQ(ModelviewStackDepth(), depth);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

struct PartCase {
    const char* name;
    void (*draw)();
};
TOVREL_PRINT_CASE_AS_NAME(PartCase)

const PartCase kPartCases[] = {
    {"Torso", MyDrawTorso},
    {"Head", MyDrawHead},
    {"LegSegment", MyDrawLegSegment},
    {"ArmSegment", MyDrawArmSegment},
    {"LegAtPhase180", [] { MyDrawLeg(180); }},
    {"LegAtPhase270", [] { MyDrawLeg(270); }},
    {"LegNegativePhase", [] { MyDrawLeg(-90); }},
    {"Arm", [] { MyDrawArm(45); }},
    {"Body", MyDrawBody},
    {"BodyManyGaitSteps",
     [] {
         for (int step = 0; step < 200; ++step) MyDrawBody();
     }},
};

class FigurePartTest : public testing::TestWithParam<PartCase> {};

TEST_P(FigurePartTest, LeavesTheModelviewAsItFoundIt) {
    Init();
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixd(glm::value_ptr(StandardView()));
    glTranslatef(-15.0f, 0.0f, 15.0f);
    glRotatef(45.0f, 0.0f, 1.0f, 0.0f);
    GLfloat before[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    const GLint depth = ModelviewStackDepth();

    GetParam().draw();

    GLfloat after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(after[i], before[i]) << "element " << i;
    }
    EXPECT_EQ(ModelviewStackDepth(), depth);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Parts, FigurePartTest, testing::ValuesIn(kPartCases), CaseName());

// A limb at phase a swings 45 cos(a) degrees about z from its joint: forward (+x) near 0 and 360,
// backward near 180.
double SwingAt(int phase) { return 45.0 * std::cos(glm::radians(static_cast<double>(phase))); }

glm::dmat4 AboutZ(double degrees) { return glm::rotate(glm::dmat4(1.0), glm::radians(degrees), {0, 0, 1}); }

// A leg segment: the cube of edge 2 stretched to 4 and hung below the current origin.
glm::dmat4 LegSegment(const glm::dmat4& joint) {
    return glm::scale(glm::translate(joint, {0, -2, 0}), {1, 2, 1});
}

struct LegCase {
    const char* name;
    int phase;
    bool knee_bends;  // Only while the thigh swings forward: the phase's remainder by 360 in 181 to 359.
};
TOVREL_PRINT_CASE_AS_NAME(LegCase)

const LegCase kLegCases[] = {
    {"ForwardAt0", 0, false},
    {"HangingAt90", 90, false},
    {"BackwardAt180StaysStraight", 180, false},
    {"JustBentAt181", 181, true},  // Bent by only 0.014 degrees: enough to move the shin's matrix.
    {"MostBentAt270", 270, true},
    {"LastBentAt359", 359, true},
    {"StraightAgainAt360", 360, false},
    {"SecondCycleBentAt630", 630, true},
    {"NegativeMinus90Straight", -90, false},  // The remainder keeps the sign: -90, not 270.
    {"NegativeMinus270Straight", -270, false},
};

class LegTest : public testing::TestWithParam<LegCase> {};

TEST_P(LegTest, HangsThighFromTheHipAndShinFromTheKnee) {
    const LegCase& row = GetParam();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ClearRecordedSolids();

    MyDrawLeg(row.phase);

    const glm::dmat4 hip = AboutZ(SwingAt(row.phase));
    glm::dmat4 knee = glm::translate(hip, {0, -4, 0});
    if (row.knee_bends) {
        // Backward, about -z: the shin's lower end moves towards -x.
        const double c = std::cos(glm::radians(static_cast<double>(row.phase)));
        knee = knee * AboutZ(-(1.0 - std::fabs(c)) * 90.0);
    }
    const std::vector<SolidCall>& solids = RecordedSolids();
    ASSERT_EQ(solids.size(), 2u);
    // Float GL against double GLM on elements up to 8, from the identity: 1e-5 leaves room.
    EXPECT_TRUE(MatrixNear(solids[0].modelview.data(), LegSegment(hip), 1e-5)) << "thigh";
    EXPECT_TRUE(MatrixNear(solids[1].modelview.data(), LegSegment(knee), 1e-5)) << "shin";
    for (const SolidCall& solid : solids) {
        EXPECT_EQ(solid.kind, "cube");
        EXPECT_EQ(solid.Parameter("size"), 2.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Phases, LegTest, testing::ValuesIn(kLegCases), CaseName());

struct ArmCase {
    const char* name;
    int phase;
};
TOVREL_PRINT_CASE_AS_NAME(ArmCase)

const ArmCase kArmCases[] = {
    {"ForwardAt0", 0},      {"HalfForwardAt60", 60}, {"HangingAt90", 90},
    {"BackwardAt180", 180}, {"At270", 270},          {"NegativeMinus120", -120},
};

class ArmSwingTest : public testing::TestWithParam<ArmCase> {};

TEST_P(ArmSwingTest, HangsTheSegmentFromTheShoulder) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    ClearRecordedSolids();

    MyDrawArm(GetParam().phase);

    // The segment: the cube of edge 2 scaled to 1.4 x 6 x 1.4 and hung below the shoulder.
    const glm::dmat4 segment =
        glm::scale(glm::translate(AboutZ(SwingAt(GetParam().phase)), {0, -3, 0}), {0.7, 3, 0.7});
    ASSERT_EQ(RecordedSolids().size(), 1u);
    EXPECT_TRUE(MatrixNear(RecordedSolids()[0].modelview.data(), segment, 1e-5));
    EXPECT_EQ(RecordedSolids()[0].kind, "cube");
    EXPECT_EQ(RecordedSolids()[0].Parameter("size"), 2.0);
}

INSTANTIATE_TEST_SUITE_P(Phases, ArmSwingTest, testing::ValuesIn(kArmCases), CaseName());

}  // namespace
