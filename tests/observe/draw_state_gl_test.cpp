// The drawing state read where a solid or block is drawn takes blending that leaves every colour as it
// is drawn for blending without effect (and leaves its factors out), and any blending that can mix
// colours for what it is: a blend read as idle where alpha or factors mix would hide a real
// difference, one read as mixing where nothing mixes fails a learner whose picture is the same.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "case_name.h"
#include "observe/draw_state.h"

namespace {

struct BlendCase {
    const char* name;
    std::function<void()> set_up;  // After blending by source alpha is enabled, with an opaque colour.
    DrawnAs drawn_as;
    bool translucent_colours;
    bool changes_colours;
};
TOVREL_PRINT_CASE_AS_NAME(BlendCase)

void Translucent() { glColor4f(1.0f, 0.0f, 0.0f, 0.5f); }

void LitBy(GLfloat diffuse_alpha) {
    const GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, diffuse_alpha};
    glEnable(GL_LIGHTING);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
}

const BlendCase kBlendCases[] = {
    {"OneAndZeroWhateverTheAlpha",
     [] {
         glBlendFunc(GL_ONE, GL_ZERO);
         Translucent();
     },
     DrawnAs::kFaces, false, false},
    {"ByAlphaOfAnOpaqueColour", [] {}, DrawnAs::kFaces, false, false},
    {"ByAlphaOfATranslucentColour", Translucent, DrawnAs::kFaces, false, true},
    {"ByAlphaOfColoursGivenInsideTheBlock", [] {}, DrawnAs::kLines, true, true},
    {"ByAlphaOfAnOpaqueMaterialUnderATranslucentColour",
     [] {
         Translucent();
         LitBy(1.0f);
     },
     DrawnAs::kFaces, false, false},
    {"ByAlphaOfATranslucentMaterial", [] { LitBy(0.5f); }, DrawnAs::kFaces, false, true},
    {"ByAlphaOfATranslucentColourDrivingTheMaterial",
     [] {
         LitBy(1.0f);
         glEnable(GL_COLOR_MATERIAL);
         glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
         Translucent();
     },
     DrawnAs::kFaces, false, true},
    {"ByAlphaOfSmoothedLines", [] { glEnable(GL_LINE_SMOOTH); }, DrawnAs::kLines, false, true},
    {"ByAlphaOfTexturedFaces", [] { glEnable(GL_TEXTURE_2D); }, DrawnAs::kFaces, false, true},
    {"AddingWhatIsThere", [] { glBlendFunc(GL_ONE, GL_ONE); }, DrawnAs::kFaces, false, true},
    {"TakingTheSmallerOfTheTwo",
     [] {
         glBlendFunc(GL_ONE, GL_ZERO);
         glBlendEquation(GL_MIN);
     },
     DrawnAs::kFaces, false, true},
};

const StateEntry* Entry(const DrawState& state, const std::string& name) {
    const auto found =
        std::find_if(state.begin(), state.end(), [&](const StateEntry& entry) { return entry.name == name; });
    return found == state.end() ? nullptr : &*found;
}

class BlendStateTest : public testing::TestWithParam<BlendCase> {};

TEST_P(BlendStateTest, IsWithoutEffectOnlyWhereNoColourMixes) {
    const BlendCase& row = GetParam();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    row.set_up();
    const DrawState state = ReadDrawState(row.drawn_as, row.translucent_colours);
    glPopAttrib();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    const StateEntry* blending = Entry(state, "blending");
    ASSERT_NE(blending, nullptr);
    EXPECT_EQ(blending->value, "on");
    EXPECT_EQ(blending->no_effect, !row.changes_colours);
    EXPECT_EQ(Entry(state, "blend source factor") != nullptr, row.changes_colours);
    EXPECT_EQ(Entry(state, "blend destination factor") != nullptr, row.changes_colours);
}

INSTANTIATE_TEST_SUITE_P(Blending, BlendStateTest, testing::ValuesIn(kBlendCases), CaseName());

TEST(BlendStateTest, OffIsOffWithoutItsFactors) {
    glDisable(GL_BLEND);
    const DrawState state = ReadDrawState(DrawnAs::kFaces);
    const StateEntry* blending = Entry(state, "blending");
    ASSERT_NE(blending, nullptr);
    EXPECT_EQ(blending->value, "off");
    EXPECT_FALSE(blending->no_effect);
    EXPECT_EQ(Entry(state, "blend source factor"), nullptr);
}

}  // namespace
