// The matrices the modelling routines leave behind: the arm keeps its transformations on the
// modelview matrix and turns 1 degree further on each call; every part of the walking figure pops
// what it pushes, so the matrix and the stack depth are the same after it as before.
#include <gtest/gtest.h>

#include "case_name.h"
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
    {"LegStraightKnee", [] { MyDrawLeg(180); }},
    {"LegBentKnee", [] { MyDrawLeg(270); }},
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

}  // namespace
