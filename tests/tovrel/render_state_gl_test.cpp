// The render state after start-up and around the axis triad: depth test, white clear colour and the
// 40 degree projection; lighting, shading and the light's place in the world after DrawAxes.
#include <gtest/gtest.h>

#include "frame.h"
#include "tovrel.h"
#include "view.h"

namespace {

// GL starts with depth testing off, GL_LESS, a clear colour of all zeros and the blend pair
// GL_ONE, GL_ZERO, so those checks fail if Init leaves any of these at its default. The depth mask
// is on by default; that check guards against it being turned off.
TEST(InitTest, SetsDepthTestClearColourAndProjection) {
    Init();

    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    GLboolean depth_mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_mask);
    EXPECT_EQ(depth_mask, GL_TRUE);
    GLint depth_func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &depth_func);
    EXPECT_EQ(depth_func, GL_LEQUAL);

    GLfloat clear_colour[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_colour);
    EXPECT_EQ(clear_colour[0], 1.0f);
    EXPECT_EQ(clear_colour[1], 1.0f);
    EXPECT_EQ(clear_colour[2], 1.0f);
    EXPECT_EQ(clear_colour[3], 1.0f);

    // Blending stays off, yet its factors must already be set, so code that only enables GL_BLEND
    // gets ordinary alpha blending.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint blend_source = 0;
    GLint blend_destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &blend_source);
    glGetIntegerv(GL_BLEND_DST, &blend_destination);
    EXPECT_EQ(blend_source, GL_SRC_ALPHA);
    EXPECT_EQ(blend_destination, GL_ONE_MINUS_SRC_ALPHA);

    EXPECT_EQ(window_aspect, 4.0f / 3.0f);
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_TRUE(MatrixNear(projection, ExpectedProjection()));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Init is not called here, so when run alone this test sees the value window_aspect holds before
// any start-up. 800 / 600 rounds to the same float as 4 / 3, which is why both tests can compare
// exactly.
TEST(InitTest, ComputesTheAspectBeforeStartUp) { EXPECT_EQ(window_aspect, 800.0f / 600.0f); }

TEST(InitTest, NearerSurfaceStaysInFrontAndEqualDepthPasses) {
    Init();
    // The depth buffer must be cleared too, or depths left from earlier drawing could reject the
    // squares.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const auto square = [](Rgb colour) {
        glColor3f(colour.r, colour.g, colour.b);
        glRectf(-1.0f, -1.0f, 1.0f, 1.0f);
    };
    glTranslatef(0.0f, 0.0f, -10.0f);
    square(kRed);  // Nearer: red at z = -10.
    // Translations accumulate: -10 - 5 puts this square at z = -15, and the +5 below returns to
    // exactly -10.
    glTranslatef(0.0f, 0.0f, -5.0f);
    square(kBlue);  // Farther, drawn later: must not cover the red square.
    const Frame behind = ReadBackBuffer();
    EXPECT_TRUE(PixelIs(behind, kWindowWidth / 2, kWindowHeight / 2, kRed));

    glTranslatef(0.0f, 0.0f, 5.0f);
    square(kGreen);  // The same depth as the red square, drawn later: passes with GL_LEQUAL.
    const Frame equal = ReadBackBuffer();
    EXPECT_TRUE(PixelIs(equal, kWindowWidth / 2, kWindowHeight / 2, kGreen));
}

TEST(DrawAxesTest, LeavesLitSmoothRedAndTheLightFixedInTheWorld) {
    Init();
    glMatrixMode(GL_MODELVIEW);
    const glm::dmat4 view = StandardView();
    // GL multiplies a light position by the modelview matrix current when it is set, so the view
    // has to be loaded before DrawAxes.
    glLoadMatrixd(glm::value_ptr(view));

    DrawAxes();

    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    GLint shade_model = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shade_model);
    EXPECT_EQ(shade_model, GL_SMOOTH);
    // This query returns two values, the front mode and the back mode, so it needs an array of
    // two.
    GLint polygon_mode[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, polygon_mode);
    EXPECT_EQ(polygon_mode[0], GL_FILL);
    EXPECT_EQ(polygon_mode[1], GL_FILL);
    GLint colour_material_face = 0;
    GLint colour_material_parameter = 0;
    glGetIntegerv(GL_COLOR_MATERIAL_FACE, &colour_material_face);
    glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &colour_material_parameter);
    EXPECT_EQ(colour_material_face, GL_FRONT_AND_BACK);
    EXPECT_EQ(colour_material_parameter, GL_AMBIENT_AND_DIFFUSE);

    // With colour material on, the current colour feeds the ambient and diffuse material, so
    // whatever is drawn next comes out red unless it sets its own colour.
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 1.0f);
    EXPECT_EQ(colour[1], 0.0f);
    EXPECT_EQ(colour[2], 0.0f);
    GLfloat line_width = 0.0f;
    glGetFloatv(GL_LINE_WIDTH, &line_width);
    EXPECT_EQ(line_width, 2.0f);

    // The light position reads back in eye space: the view applied to the world point.
    const glm::dvec4 expected = view * glm::dvec4(-150.0, 150.0, 300.0, 1.0);
    // GL keeps the position in floats while the expected point is computed in doubles, hence the
    // tolerance.
    GLfloat position[4] = {};
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(position[i], expected[i], 1e-3) << "component " << i;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(DrawAxisTest, LeavesLightingOffFlatAndBlue) {
    Init();
    // Lighting is switched on first, so the checks for it being off prove that DrawAxis disables
    // it and do not merely see GL's defaults.
    EnableLighting();
    DrawAxis();
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    GLint shade_model = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shade_model);
    EXPECT_EQ(shade_model, GL_FLAT);
    GLfloat colour[4] = {};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 0.0f);
    EXPECT_EQ(colour[1], 0.0f);
    EXPECT_EQ(colour[2], 1.0f);
}

}  // namespace
