// The box and centre the frame report gives each kind of GLUT solid against the vertices freeglut
// really draws: each shape is drawn in GL feedback mode under an orthographic projection, and the
// extent of every vertex fed back, turned back into the shape's own coordinates, must be its box;
// the report's centre is that box's middle (halfway up a cone, off the teapot's origin). Catches a
// wrong table entry, a shape measured from the wrong parameter, a cone or cylinder put about its
// origin instead of on its base, and a centre taken at the origin.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "case_name.h"
#include "observe/solid_recorder.h"
#include "snap/report/frame_report.h"
#include "snap/report/solid_boxes.h"
#include "view.h"

namespace {

constexpr double kReach = 4.0;  // The orthographic box: -4 to 4 on every axis holds every shape.

struct BoxCase {
    const char* name;
    std::function<void()> draw;
};
TOVREL_PRINT_CASE_AS_NAME(BoxCase)

double sponge_offset[3] = {0.5, -0.25, 0.75};

const BoxCase kBoxCases[] = {
    {"Cube", [] { glutSolidCube(1.5); }},
    {"WireCube", [] { glutWireCube(2.0); }},
    {"Sphere", [] { glutSolidSphere(1.25, 16, 8); }},
    {"Cone", [] { glutSolidCone(1.0, 2.5, 12, 3); }},
    {"WireCone", [] { glutWireCone(0.5, 3.0, 8, 2); }},
    {"Cylinder", [] { glutSolidCylinder(0.75, 2.0, 12, 2); }},
    {"Torus", [] { glutSolidTorus(0.25, 1.5, 8, 16); }},
    {"Teapot", [] { glutSolidTeapot(1.0); }},
    {"WireTeapot", [] { glutWireTeapot(1.5); }},
    {"Teacup", [] { glutSolidTeacup(2.0); }},
    {"Teaspoon", [] { glutSolidTeaspoon(2.0); }},
    {"Tetrahedron", [] { glutSolidTetrahedron(); }},
    {"Octahedron", [] { glutSolidOctahedron(); }},
    {"Dodecahedron", [] { glutSolidDodecahedron(); }},
    {"Icosahedron", [] { glutSolidIcosahedron(); }},
    {"RhombicDodecahedron", [] { glutSolidRhombicDodecahedron(); }},
    {"SierpinskiSponge", [] { glutSolidSierpinskiSponge(2, sponge_offset, 1.5); }},
};

// The vertices the shape feeds back, in its own coordinates: their smallest and largest values.
void FedBackExtent(const std::function<void()>& draw, glm::dvec3* low, glm::dvec3* high) {
    std::vector<GLfloat> buffer(1 << 22);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint values = glRenderMode(GL_RENDER);
    ASSERT_GT(values, 0) << "nothing fed back, or the buffer overflowed";
    *low = glm::dvec3(std::numeric_limits<double>::infinity());
    *high = -*low;
    const auto vertex = [&](GLint at) {
        const double x = (buffer[static_cast<std::size_t>(at)] / kWindowWidth * 2.0 - 1.0) * kReach;
        const double y = (buffer[static_cast<std::size_t>(at) + 1] / kWindowHeight * 2.0 - 1.0) * kReach;
        const double z = -(buffer[static_cast<std::size_t>(at) + 2] * 2.0 - 1.0) * kReach;
        *low = glm::min(*low, glm::dvec3(x, y, z));
        *high = glm::max(*high, glm::dvec3(x, y, z));
    };
    for (GLint at = 0; at < values;) {
        const auto token = static_cast<GLint>(buffer[static_cast<std::size_t>(at++)]);
        GLint vertices = 0;
        if (token == GL_POLYGON_TOKEN) {
            vertices = static_cast<GLint>(buffer[static_cast<std::size_t>(at++)]);
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            vertices = 2;
        } else if (token == GL_POINT_TOKEN) {
            vertices = 1;
        } else {
            FAIL() << "unexpected feedback token " << token;
        }
        for (GLint i = 0; i < vertices; ++i, at += 3) vertex(at);
    }
}

class ExplainBoxTest : public testing::TestWithParam<BoxCase> {};

TEST_P(ExplainBoxTest, BoxAndCentreHoldWhatFreeglutDraws) {
    glViewport(0, 0, kWindowWidth, kWindowHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-kReach, kReach, -kReach, kReach, -kReach, kReach);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_CULL_FACE);
    ClearRecordedSolids();
    glm::dvec3 drawn_low;
    glm::dvec3 drawn_high;
    FedBackExtent(GetParam().draw, &drawn_low, &drawn_high);
    ASSERT_EQ(RecordedSolids().size(), 1U);
    const SolidCall& solid = RecordedSolids()[0];
    glm::dvec3 low;
    glm::dvec3 high;
    SolidOwnBox(solid, &low, &high);
    // Half a percent of the shape's size: the box of a curved patch (the teacup's rim) lies a little
    // beyond the vertices freeglut's tessellation puts on it.
    const glm::dvec3 size = drawn_high - drawn_low;
    const double tolerance = 0.005 * std::max({size.x, size.y, size.z});
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(low[axis], drawn_low[axis], tolerance) << "low end of axis " << axis;
        EXPECT_NEAR(high[axis], drawn_high[axis], tolerance) << "high end of axis " << axis;
    }
    FrameLog log;
    const FrameReport report = BuildFrameReport(FrameFacts{}, RecordedSolids(), log);
    ASSERT_EQ(report.solids.size(), 1U);
    const glm::dvec3 middle = (drawn_low + drawn_high) * 0.5;
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(report.solids[0].centre[axis], middle[axis], tolerance) << "centre, axis " << axis;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Shapes, ExplainBoxTest, testing::ValuesIn(kBoxCases), CaseName());

}  // namespace
