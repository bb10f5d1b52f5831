// The shape recorder sees every GLUT shape a binary draws, with its kind, its parameters by name and
// the modelview, stack depth, colour and lighting current at the call: a wrapper that drops a call,
// swaps two parameters or reads the state at the wrong moment fails here.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "case_name.h"
#include "observe/solid_recorder.h"

namespace {

// One row pairs a GLUT call with the record it should leave. The expected parameters are listed in
// recorded order and are compared by position as well as by name, so a right value under the wrong
// name fails too. An empty list means that nothing at all may be recorded as a parameter.
struct ShapeCase {
    const char* name;
    std::function<void()> draw;
    std::string kind;
    std::vector<SolidParameter> parameters;
};
TOVREL_PRINT_CASE_AS_NAME(ShapeCase)

double sponge_offset[3] = {0.5, -1.5, 2.5};

// Different numbers within a row are what expose a mix-up. The cone is drawn with 1, 3, 8 and 4,
// so a wrapper that swapped slices and stacks would record 4 and 8 and fail on both.
const ShapeCase kShapeCases[] = {
    {"Cube", [] { glutSolidCube(2.5); }, "cube", {{"size", 2.5}}},
    {"WireCube", [] { glutWireCube(3.0); }, "wire cube", {{"size", 3.0}}},
    {"Sphere",
     [] { glutSolidSphere(2.0, 10, 12); },
     "sphere",
     {{"radius", 2}, {"slices", 10}, {"stacks", 12}}},
    {"WireSphere",
     [] { glutWireSphere(1.5, 7, 5); },
     "wire sphere",
     {{"radius", 1.5}, {"slices", 7}, {"stacks", 5}}},
    {"Cone",
     [] { glutSolidCone(1.0, 3.0, 8, 4); },
     "cone",
     {{"base", 1}, {"height", 3}, {"slices", 8}, {"stacks", 4}}},
    {"WireCone",
     [] { glutWireCone(2.0, 1.0, 6, 3); },
     "wire cone",
     {{"base", 2}, {"height", 1}, {"slices", 6}, {"stacks", 3}}},
    {"Torus",
     [] { glutSolidTorus(0.5, 2.0, 9, 11); },
     "torus",
     {{"inner radius", 0.5}, {"outer radius", 2}, {"sides", 9}, {"rings", 11}}},
    {"WireTorus",
     [] { glutWireTorus(0.25, 1.0, 5, 6); },
     "wire torus",
     {{"inner radius", 0.25}, {"outer radius", 1}, {"sides", 5}, {"rings", 6}}},
    {"Teapot", [] { glutSolidTeapot(1.25); }, "teapot", {{"size", 1.25}}},
    {"WireTeapot", [] { glutWireTeapot(0.75); }, "wire teapot", {{"size", 0.75}}},
    {"Tetrahedron", [] { glutSolidTetrahedron(); }, "tetrahedron", {}},
    {"WireTetrahedron", [] { glutWireTetrahedron(); }, "wire tetrahedron", {}},
    {"Octahedron", [] { glutSolidOctahedron(); }, "octahedron", {}},
    {"WireOctahedron", [] { glutWireOctahedron(); }, "wire octahedron", {}},
    {"Dodecahedron", [] { glutSolidDodecahedron(); }, "dodecahedron", {}},
    {"WireDodecahedron", [] { glutWireDodecahedron(); }, "wire dodecahedron", {}},
    {"Icosahedron", [] { glutSolidIcosahedron(); }, "icosahedron", {}},
    {"WireIcosahedron", [] { glutWireIcosahedron(); }, "wire icosahedron", {}},
    {"RhombicDodecahedron", [] { glutSolidRhombicDodecahedron(); }, "rhombic dodecahedron", {}},
    {"WireRhombicDodecahedron", [] { glutWireRhombicDodecahedron(); }, "wire rhombic dodecahedron", {}},
    {"Cylinder",
     [] { glutSolidCylinder(1.0, 4.0, 12, 2); },
     "cylinder",
     {{"radius", 1}, {"height", 4}, {"slices", 12}, {"stacks", 2}}},
    {"WireCylinder",
     [] { glutWireCylinder(0.5, 2.0, 6, 1); },
     "wire cylinder",
     {{"radius", 0.5}, {"height", 2}, {"slices", 6}, {"stacks", 1}}},
    {"Teacup", [] { glutSolidTeacup(1.5); }, "teacup", {{"size", 1.5}}},
    {"WireTeacup", [] { glutWireTeacup(0.5); }, "wire teacup", {{"size", 0.5}}},
    {"Teaspoon", [] { glutSolidTeaspoon(2.0); }, "teaspoon", {{"size", 2}}},
    {"WireTeaspoon", [] { glutWireTeaspoon(1.0); }, "wire teaspoon", {{"size", 1}}},
    {"SierpinskiSponge",
     [] { glutSolidSierpinskiSponge(2, sponge_offset, 1.5); },
     "sierpinski sponge",
     {{"levels", 2}, {"offset x", 0.5}, {"offset y", -1.5}, {"offset z", 2.5}, {"scale", 1.5}}},
    {"WireSierpinskiSponge",
     [] { glutWireSierpinskiSponge(1, sponge_offset, 0.5); },
     "wire sierpinski sponge",
     {{"levels", 1}, {"offset x", 0.5}, {"offset y", -1.5}, {"offset z", 2.5}, {"scale", 0.5}}},
};

// A modelview no scene would leave: every element different, so a transposed or stale read shows.
constexpr GLfloat kKnownModelview[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
// Quarters and halves are exact in binary floating point, so the channels can be compared with
// plain equality. The alpha of 0.5 also differs from GL's initial alpha of 1, which shows that the
// fourth channel was really read.
constexpr GLfloat kKnownColour[4] = {0.25f, 0.5f, 0.75f, 0.5f};

class ShapeRecorderTest : public testing::TestWithParam<ShapeCase> {};

// Sets a recognisable state, draws one shape and undoes the state before checking anything, so
// that the checks look only at what was captured during the call.
TEST_P(ShapeRecorderTest, KeepsKindParametersAndState) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Two pushes on a stack that starts at its base depth of 1 give the depth of 3 expected below.
    // An earlier test that left a matrix pushed would make this count wrong.
    glPushMatrix();
    glPushMatrix();
    // Loaded after the pushes, so the two pops throw this matrix away and bring the identity back.
    glLoadMatrixf(kKnownModelview);
    glColor4fv(kKnownColour);
    glEnable(GL_LIGHTING);
    // The record outlives a single test, so shapes drawn by earlier cases have to go before the
    // count of one below can hold.
    ClearRecordedSolids();

    GetParam().draw();

    // The clean-up comes before the first ASSERT because a failing ASSERT returns from the test at
    // once, which would leave lighting on and the stack two deeper for the cases that follow.
    glDisable(GL_LIGHTING);
    glPopMatrix();
    glPopMatrix();
    ASSERT_EQ(RecordedSolids().size(), 1u);
    const SolidCall& call = RecordedSolids().front();
    EXPECT_EQ(call.kind, GetParam().kind);
    EXPECT_TRUE(IsSolidKind(call.kind)) << "a kind that saved figures cannot hold";
    // Fatal on a mismatch, since the loop below indexes both lists by the same counter.
    ASSERT_EQ(call.parameters.size(), GetParam().parameters.size());
    for (std::size_t i = 0; i < call.parameters.size(); ++i) {
        EXPECT_EQ(call.parameters[i].name, GetParam().parameters[i].name) << "parameter " << i;
        EXPECT_EQ(call.parameters[i].value, GetParam().parameters[i].value) << "parameter " << i;
    }
    // Both arrays are in GL's column-major order. A transposed read would give 4 at element 1,
    // where 2 is expected.
    for (std::size_t i = 0; i < 16; ++i) EXPECT_EQ(call.modelview[i], kKnownModelview[i]) << "element " << i;
    EXPECT_EQ(call.modelview_depth, 3);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(call.colour[i], kKnownColour[i]) << "channel " << i;
    EXPECT_TRUE(call.lit);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Shapes, ShapeRecorderTest, testing::ValuesIn(kShapeCases), CaseName());

// Draws two shapes with a translation between them, so that each record must hold the matrix of
// its own moment.
TEST(SolidRecorderTest, KeepsCallsInDrawingOrderUntilCleared) {
    glMatrixMode(GL_MODELVIEW);
    // From the identity, the translation of 3 along y appears unchanged in element 13, the y
    // offset of a column-major matrix.
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    ClearRecordedSolids();
    glutSolidCube(1.0);
    glTranslatef(0.0f, 3.0f, 0.0f);
    glutSolidSphere(1.0, 6, 6);

    ASSERT_EQ(RecordedSolids().size(), 2u);
    EXPECT_EQ(RecordedSolids()[0].kind, "cube");
    EXPECT_EQ(RecordedSolids()[0].modelview[13], 0.0f);
    EXPECT_FALSE(RecordedSolids()[0].lit);
    EXPECT_EQ(RecordedSolids()[1].kind, "sphere");
    EXPECT_EQ(RecordedSolids()[1].modelview[13], 3.0f);  // The state at the call, not at the end.
    EXPECT_EQ(RecordedSolids()[1].Parameter("radius"), 1.0);
    // Asking for a parameter the shape does not have gives an empty optional, not a zero that
    // could pass for a real size.
    EXPECT_EQ(RecordedSolids()[1].Parameter("size"), std::nullopt);

    ClearRecordedSolids();
    EXPECT_TRUE(RecordedSolids().empty());
}

}  // namespace
