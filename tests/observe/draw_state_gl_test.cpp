// The drawing state read where a solid or block is drawn takes blending that leaves every colour as it
// is drawn for blending without effect (and leaves its factors out), and any blending that can mix
// colours for what it is: a blend read as idle where alpha or factors mix would hide a real
// difference, one read as mixing where nothing mixes fails a learner whose picture is the same. Each
// setting is read where it can change a pixel and left out where it cannot: the culled face without
// culling, the back material with one-sided lighting, a light's spot without a spotlight, attenuation
// of a light in a direction, the line width of filled faces (faces drawn as lines take it); the back
// polygon mode is its own; what a glPopAttrib restored is its until a call sets it again.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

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

struct SettingsCase {
    const char* name;
    std::function<void()> set_up;  // From GL's initial state, with lighting and light 0 on.
    DrawnAs drawn_as;
    std::vector<std::pair<const char*, const char*>>
        read;  // Each setting read, with its value; "" for numbers.
    std::vector<const char*> left_out;
};
TOVREL_PRINT_CASE_AS_NAME(SettingsCase)

void Positioned(GLfloat w) {
    const GLfloat position[4] = {0.0f, 1.0f, 1.0f, w};
    glLightfv(GL_LIGHT0, GL_POSITION, position);
}

const SettingsCase kSettingsCases[] = {
    {"CullingOff", [] {}, DrawnAs::kFaces, {{"face culling", "off"}}, {"culled face", "front face"}},
    {"CullingOn",
     [] { glEnable(GL_CULL_FACE); },
     DrawnAs::kFaces,
     {{"culled face", "GL_BACK"}, {"front face", "GL_CCW"}},
     {}},
    {"FilledFaces",
     [] {},
     DrawnAs::kFaces,
     {{"front polygon mode", "GL_FILL"}},
     {"line width", "point size"}},
    {"BackFacesAsLines",
     [] { glPolygonMode(GL_BACK, GL_LINE); },
     DrawnAs::kFaces,
     {{"front polygon mode", "GL_FILL"}, {"back polygon mode", "GL_LINE"}, {"line width", ""}},
     {"point size"}},
    {"OneSidedLighting", [] {}, DrawnAs::kFaces, {{"front material diffuse", ""}}, {"back material diffuse"}},
    {"TwoSidedLighting",
     [] { glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE); },
     DrawnAs::kFaces,
     {{"front material diffuse", ""}, {"back material diffuse", ""}},
     {}},
    {"LightInADirection",
     [] { Positioned(0.0f); },
     DrawnAs::kFaces,
     {{"light 0 position", ""}},
     {"light 0 constant attenuation", "light 0 spot direction", "light 0 spot exponent"}},
    {"LightAtAPoint",
     [] { Positioned(1.0f); },
     DrawnAs::kFaces,
     {{"light 0 constant attenuation", ""}, {"light 0 quadratic attenuation", ""}},
     {"light 0 spot direction"}},
    {"Spotlight",
     [] { glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 30.0f); },
     DrawnAs::kFaces,
     {{"light 0 spot cutoff", ""}, {"light 0 spot direction", ""}, {"light 0 spot exponent", ""}},
     {}},
};

class DrawSettingsTest : public testing::TestWithParam<SettingsCase> {};

TEST_P(DrawSettingsTest, ReadsWhatCanChangeAPixelOnly) {
    const SettingsCase& row = GetParam();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    row.set_up();
    const DrawState state = ReadDrawState(row.drawn_as);
    glPopAttrib();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    for (const auto& [name, value] : row.read) {
        const StateEntry* entry = Entry(state, name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry->value, value) << name;
    }
    for (const char* name : row.left_out) EXPECT_EQ(Entry(state, name), nullptr) << name;
}

INSTANTIATE_TEST_SUITE_P(Settings, DrawSettingsTest, testing::ValuesIn(kSettingsCases), CaseName());

TEST(DrawSettingsTest, LineStripsAndLoopsAreLines) {
    EXPECT_EQ(BlockDrawnAs(GL_LINE_STRIP), DrawnAs::kLines);
    EXPECT_EQ(BlockDrawnAs(GL_LINE_LOOP), DrawnAs::kLines);
    EXPECT_EQ(BlockDrawnAs(GL_POINTS), DrawnAs::kPoints);
    EXPECT_EQ(BlockDrawnAs(GL_TRIANGLE_FAN), DrawnAs::kFaces);
}

using Names = std::vector<std::string>;

TEST(DrawSettingsTest, CallsSetTheSettingsOfEachFaceTheyName) {
    EXPECT_EQ(PolygonModeSettings(GL_FRONT), Names{"front polygon mode"});
    EXPECT_EQ(PolygonModeSettings(GL_FRONT_AND_BACK), (Names{"front polygon mode", "back polygon mode"}));
    EXPECT_EQ(MaterialSettings(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE),
              (Names{"front material ambient", "front material diffuse", "back material ambient",
                     "back material diffuse"}));
    EXPECT_EQ(MaterialSettings(GL_BACK, GL_SHININESS), Names{"back material shininess"});
}

TEST(DrawSettingsTest, WhatAPopAttribRestoredIsItsUntilSetAgain) {
    int here = 0;
    NoteStateCall({"line width", "depth test"}, "glLineWidth(3)", &here);
    NoteStateRestored("glPopAttrib()", &here);
    NoteStateCall({"lighting"}, "glDisable(GL_LIGHTING)", &here);
    const DrawState state = ReadDrawState(DrawnAs::kLines);
    for (const char* name : {"line width", "depth test", "shade model"}) {
        const StateEntry* entry = Entry(state, name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry->set_by, "glPopAttrib()") << name;
    }
    ASSERT_NE(Entry(state, "lighting"), nullptr);
    EXPECT_EQ(Entry(state, "lighting")->set_by, "glDisable(GL_LIGHTING)");
}

}  // namespace
