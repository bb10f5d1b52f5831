// The annotation overlay leaves the GL state as the scene left it, in a real window: matrices, matrix
// mode, stack depths, viewport, colour, line width and the capabilities it turns off, even with the
// modelview stack full, and raises no GL error. Catches an overlay that pushes onto a full stack, or
// forgets to put back a matrix or a switch, which would change the frames a run draws after it.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "observe/solid_recorder.h"
#include "snap/scene_run/annotate.h"
#include "tovrel.h"

namespace {

struct GlState {
    std::array<GLdouble, 16> projection{};
    std::array<GLdouble, 16> modelview{};
    GLint matrix_mode = 0;
    GLint modelview_depth = 0;
    GLint projection_depth = 0;
    std::array<GLint, 4> viewport{};
    std::array<GLfloat, 4> colour{};
    GLfloat line_width = 0;
    std::vector<GLboolean> enabled;

    bool operator==(const GlState& other) const {
        return projection == other.projection && modelview == other.modelview &&
               matrix_mode == other.matrix_mode && modelview_depth == other.modelview_depth &&
               projection_depth == other.projection_depth && viewport == other.viewport &&
               colour == other.colour && line_width == other.line_width && enabled == other.enabled;
    }
};

constexpr GLenum kCapabilities[] = {GL_LIGHTING,  GL_DEPTH_TEST, GL_LINE_STIPPLE, GL_SCISSOR_TEST,
                                    GL_CULL_FACE, GL_BLEND,      GL_LIGHT0};

GlState ReadState() {
    GlState state;
    glGetDoublev(GL_PROJECTION_MATRIX, state.projection.data());
    glGetDoublev(GL_MODELVIEW_MATRIX, state.modelview.data());
    glGetIntegerv(GL_MATRIX_MODE, &state.matrix_mode);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &state.modelview_depth);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &state.projection_depth);
    glGetIntegerv(GL_VIEWPORT, state.viewport.data());
    glGetFloatv(GL_CURRENT_COLOR, state.colour.data());
    glGetFloatv(GL_LINE_WIDTH, &state.line_width);
    for (const GLenum capability : kCapabilities) state.enabled.push_back(glIsEnabled(capability));
    return state;
}

TEST(AnnotateStateTest, PutsBackWhatTheSceneLeftEvenWithAFullStack) {
    Init();
    GLint most = 0;
    glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &most);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -20.0f);
    for (GLint depth = 1; depth < most; ++depth) glPushMatrix();
    glRotatef(30.0f, 0.0f, 0.0f, 1.0f);
    ClearRecordedSolids();
    SetSolidRecording(true);
    glutSolidCube(4.0);
    glutSolidSphere(1.0, 8, 8);
    ASSERT_EQ(RecordedSolids().size(), 2U);
    EnableLighting();
    glColor3f(0.25f, 0.5f, 0.75f);
    glLineWidth(2.0f);
    glViewport(10, 20, 400, 300);
    glMatrixMode(GL_PROJECTION);  // A scene may end in either mode.
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    const GlState before = ReadState();

    AnnotateRecordedSolids();

    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(ReadState() == before) << "the overlay changed the GL state the scene left";
    EXPECT_TRUE(RecordedSolids().empty()) << "the annotated solids are kept for the next frame";
    glMatrixMode(GL_MODELVIEW);
    for (GLint depth = 1; depth < most; ++depth) glPopMatrix();
}

}  // namespace
