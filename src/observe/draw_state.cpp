/*
 * Reads from the current OpenGL context the settings that matter for one drawing, as named values
 * in a fixed order, each with the call that last set it. ReadDrawState picks rows of kSettings by
 * what is drawn and by the switches that govern them, then adds materials and lights when lighting
 * is on. NoteStateCall and NoteStateRestored keep who set what in one shared record, which
 * AddSetting looks up by name. The functions that turn GL arguments into names must therefore
 * spell them just as the readers do.
 */
#include "observe/draw_state.h"

#include <GL/gl.h>

#include <array>
#include <cstdio>
#include <map>
#include <utility>

namespace {

// How a setting is read: a switch with glIsEnabled, a GL name or a flag with glGetIntegerv, numbers
// with glGetFloatv.
enum class Reading { kSwitch, kName, kFlag, kNumbers };

// The drawings a setting matters for, as bits.
constexpr unsigned int kFaces = 1;
constexpr unsigned int kLines = 2;
constexpr unsigned int kPoints = 4;
constexpr unsigned int kAll = kFaces | kLines | kPoints;

// One row of kSettings. For kName, `count` is an index: both polygon mode rows read the same pair
// and take value 0 or 1 of it. For kNumbers it is a length, and for switches and flags it is not
// used.
struct Setting {
    const char* name;
    Reading reading;
    GLenum query;  // The capability of a switch, else what glGet reads.
    int count;     // Numbers read; for a name, which of the values read it is.
    unsigned int drawn;
    // Empty braces give zeros, which On() takes as met. Where two are given, both must be on.
    std::array<GLenum, 2> only_when;  // Switches that must be on for it to matter; 0 for none.
};

// In the pipeline's order, each switch before what it decides over, so that the first setting two
// drawings differ in is the one to change.
const Setting kSettings[] = {
    {"lighting", Reading::kSwitch, GL_LIGHTING, 0, kAll, {}},
    {"front polygon mode", Reading::kName, GL_POLYGON_MODE, 0, kFaces, {}},
    {"back polygon mode", Reading::kName, GL_POLYGON_MODE, 1, kFaces, {}},
    {"line width", Reading::kNumbers, GL_LINE_WIDTH, 1, kLines, {}},
    {"line smoothing", Reading::kSwitch, GL_LINE_SMOOTH, 0, kLines, {}},
    {"line stipple", Reading::kSwitch, GL_LINE_STIPPLE, 0, kLines, {}},
    {"point size", Reading::kNumbers, GL_POINT_SIZE, 1, kPoints, {}},
    {"point smoothing", Reading::kSwitch, GL_POINT_SMOOTH, 0, kPoints, {}},
    {"face culling", Reading::kSwitch, GL_CULL_FACE, 0, kFaces, {}},
    {"culled face", Reading::kName, GL_CULL_FACE_MODE, 0, kFaces, {GL_CULL_FACE}},
    {"front face", Reading::kName, GL_FRONT_FACE, 0, kFaces, {GL_CULL_FACE}},
    {"polygon smoothing", Reading::kSwitch, GL_POLYGON_SMOOTH, 0, kFaces, {}},
    {"polygon stipple", Reading::kSwitch, GL_POLYGON_STIPPLE, 0, kFaces, {}},
    {"polygon offset", Reading::kSwitch, GL_POLYGON_OFFSET_FILL, 0, kFaces, {}},
    {"polygon offset factor",
     Reading::kNumbers,
     GL_POLYGON_OFFSET_FACTOR,
     1,
     kFaces,
     {GL_POLYGON_OFFSET_FILL}},
    {"polygon offset units", Reading::kNumbers, GL_POLYGON_OFFSET_UNITS, 1, kFaces, {GL_POLYGON_OFFSET_FILL}},
    {"shade model", Reading::kName, GL_SHADE_MODEL, 0, kAll, {}},
    {"normalising normals", Reading::kSwitch, GL_NORMALIZE, 0, kAll, {GL_LIGHTING}},
    {"rescaling normals", Reading::kSwitch, GL_RESCALE_NORMAL, 0, kAll, {GL_LIGHTING}},
    {"light model ambient", Reading::kNumbers, GL_LIGHT_MODEL_AMBIENT, 4, kAll, {GL_LIGHTING}},
    {"two-sided lighting", Reading::kFlag, GL_LIGHT_MODEL_TWO_SIDE, 0, kFaces, {GL_LIGHTING}},
    {"local viewer", Reading::kFlag, GL_LIGHT_MODEL_LOCAL_VIEWER, 0, kAll, {GL_LIGHTING}},
    {"specular colour", Reading::kName, GL_LIGHT_MODEL_COLOR_CONTROL, 0, kAll, {GL_LIGHTING}},
    {"colour material", Reading::kSwitch, GL_COLOR_MATERIAL, 0, kAll, {GL_LIGHTING}},
    {"colour material face",
     Reading::kName,
     GL_COLOR_MATERIAL_FACE,
     0,
     kAll,
     {GL_LIGHTING, GL_COLOR_MATERIAL}},
    {"colour material mode",
     Reading::kName,
     GL_COLOR_MATERIAL_PARAMETER,
     0,
     kAll,
     {GL_LIGHTING, GL_COLOR_MATERIAL}},
    {"1D texturing", Reading::kSwitch, GL_TEXTURE_1D, 0, kAll, {}},
    {"2D texturing", Reading::kSwitch, GL_TEXTURE_2D, 0, kAll, {}},
    {"fog", Reading::kSwitch, GL_FOG, 0, kAll, {}},
    {"fog mode", Reading::kName, GL_FOG_MODE, 0, kAll, {GL_FOG}},
    {"fog density", Reading::kNumbers, GL_FOG_DENSITY, 1, kAll, {GL_FOG}},
    {"fog start", Reading::kNumbers, GL_FOG_START, 1, kAll, {GL_FOG}},
    {"fog end", Reading::kNumbers, GL_FOG_END, 1, kAll, {GL_FOG}},
    {"fog colour", Reading::kNumbers, GL_FOG_COLOR, 4, kAll, {GL_FOG}},
    {"clip plane 0", Reading::kSwitch, GL_CLIP_PLANE0, 0, kAll, {}},
    {"clip plane 1", Reading::kSwitch, GL_CLIP_PLANE1, 0, kAll, {}},
    {"clip plane 2", Reading::kSwitch, GL_CLIP_PLANE2, 0, kAll, {}},
    {"clip plane 3", Reading::kSwitch, GL_CLIP_PLANE3, 0, kAll, {}},
    {"clip plane 4", Reading::kSwitch, GL_CLIP_PLANE4, 0, kAll, {}},
    {"clip plane 5", Reading::kSwitch, GL_CLIP_PLANE5, 0, kAll, {}},
    {"scissor test", Reading::kSwitch, GL_SCISSOR_TEST, 0, kAll, {}},
    {"scissor box", Reading::kNumbers, GL_SCISSOR_BOX, 4, kAll, {GL_SCISSOR_TEST}},
    {"alpha test", Reading::kSwitch, GL_ALPHA_TEST, 0, kAll, {}},
    {"alpha function", Reading::kName, GL_ALPHA_TEST_FUNC, 0, kAll, {GL_ALPHA_TEST}},
    {"alpha reference", Reading::kNumbers, GL_ALPHA_TEST_REF, 1, kAll, {GL_ALPHA_TEST}},
    {"stencil test", Reading::kSwitch, GL_STENCIL_TEST, 0, kAll, {}},
    {"depth test", Reading::kSwitch, GL_DEPTH_TEST, 0, kAll, {}},
    {"depth function", Reading::kName, GL_DEPTH_FUNC, 0, kAll, {GL_DEPTH_TEST}},
    {"depth writes", Reading::kFlag, GL_DEPTH_WRITEMASK, 0, kAll, {GL_DEPTH_TEST}},
    {"blending", Reading::kSwitch, GL_BLEND, 0, kAll, {}},
    {"blend source factor", Reading::kName, GL_BLEND_SRC, 0, kAll, {GL_BLEND}},
    {"blend destination factor", Reading::kName, GL_BLEND_DST, 0, kAll, {GL_BLEND}},
    {"colour logic op", Reading::kSwitch, GL_COLOR_LOGIC_OP, 0, kAll, {}},
    {"logic op", Reading::kName, GL_LOGIC_OP_MODE, 0, kAll, {GL_COLOR_LOGIC_OP}},
    {"colour mask", Reading::kNumbers, GL_COLOR_WRITEMASK, 4, kAll, {}},
};

// A light's or a material's parameter: its word in a setting's name and how many values it has.
struct Parameter {
    GLenum name;
    const char* word;
    // At most 4, the size of the arrays these values are read into.
    int count;
};
// The words become part of the settings' names, as in "light 2 spot cutoff", and the order here is
// the order in which AddLights lists them.
const Parameter kLightParameters[] = {
    {GL_POSITION, "position", 4},
    {GL_AMBIENT, "ambient", 4},
    {GL_DIFFUSE, "diffuse", 4},
    {GL_SPECULAR, "specular", 4},
    {GL_SPOT_CUTOFF, "spot cutoff", 1},
    {GL_SPOT_DIRECTION, "spot direction", 3},
    {GL_SPOT_EXPONENT, "spot exponent", 1},
    {GL_CONSTANT_ATTENUATION, "constant attenuation", 1},
    {GL_LINEAR_ATTENUATION, "linear attenuation", 1},
    {GL_QUADRATIC_ATTENUATION, "quadratic attenuation", 1},
};
const Parameter kMaterialParameters[] = {
    {GL_AMBIENT, "ambient", 4},   {GL_DIFFUSE, "diffuse", 4},     {GL_SPECULAR, "specular", 4},
    {GL_EMISSION, "emission", 4}, {GL_SHININESS, "shininess", 1},
};
constexpr int kLights = 8;               // GL_LIGHT0 to GL_LIGHT7, the ones every implementation has.
// The special value GL itself starts with, so comparing it exactly is right.
constexpr float kNoSpotCutoff = 180.0f;  // A light that shines every way.

struct NamedValue {
    GLenum value;
    const char* name;
};
// Searched from the top for the first match. Small values have several meanings in GL: 1 is GL_ONE
// here but also GL_LINES and GL_TRUE, so the table suits settings and parameters, not drawing
// modes.
constexpr NamedValue kNames[] = {
    {GL_POINT, "GL_POINT"},
    {GL_LINE, "GL_LINE"},
    {GL_FILL, "GL_FILL"},
    {GL_FRONT, "GL_FRONT"},
    {GL_BACK, "GL_BACK"},
    {GL_FRONT_AND_BACK, "GL_FRONT_AND_BACK"},
    {GL_CW, "GL_CW"},
    {GL_CCW, "GL_CCW"},
    {GL_FLAT, "GL_FLAT"},
    {GL_SMOOTH, "GL_SMOOTH"},
    {GL_NEVER, "GL_NEVER"},
    {GL_LESS, "GL_LESS"},
    {GL_EQUAL, "GL_EQUAL"},
    {GL_LEQUAL, "GL_LEQUAL"},
    {GL_GREATER, "GL_GREATER"},
    {GL_NOTEQUAL, "GL_NOTEQUAL"},
    {GL_GEQUAL, "GL_GEQUAL"},
    {GL_ALWAYS, "GL_ALWAYS"},
    {GL_ZERO, "GL_ZERO"},
    {GL_ONE, "GL_ONE"},
    {GL_SRC_COLOR, "GL_SRC_COLOR"},
    {GL_ONE_MINUS_SRC_COLOR, "GL_ONE_MINUS_SRC_COLOR"},
    {GL_SRC_ALPHA, "GL_SRC_ALPHA"},
    {GL_ONE_MINUS_SRC_ALPHA, "GL_ONE_MINUS_SRC_ALPHA"},
    {GL_DST_ALPHA, "GL_DST_ALPHA"},
    {GL_ONE_MINUS_DST_ALPHA, "GL_ONE_MINUS_DST_ALPHA"},
    {GL_DST_COLOR, "GL_DST_COLOR"},
    {GL_ONE_MINUS_DST_COLOR, "GL_ONE_MINUS_DST_COLOR"},
    {GL_SRC_ALPHA_SATURATE, "GL_SRC_ALPHA_SATURATE"},
    {GL_EMISSION, "GL_EMISSION"},
    {GL_AMBIENT, "GL_AMBIENT"},
    {GL_DIFFUSE, "GL_DIFFUSE"},
    {GL_SPECULAR, "GL_SPECULAR"},
    {GL_AMBIENT_AND_DIFFUSE, "GL_AMBIENT_AND_DIFFUSE"},
    {GL_SHININESS, "GL_SHININESS"},
    {GL_POSITION, "GL_POSITION"},
    {GL_SPOT_DIRECTION, "GL_SPOT_DIRECTION"},
    {GL_SPOT_EXPONENT, "GL_SPOT_EXPONENT"},
    {GL_SPOT_CUTOFF, "GL_SPOT_CUTOFF"},
    {GL_CONSTANT_ATTENUATION, "GL_CONSTANT_ATTENUATION"},
    {GL_LINEAR_ATTENUATION, "GL_LINEAR_ATTENUATION"},
    {GL_QUADRATIC_ATTENUATION, "GL_QUADRATIC_ATTENUATION"},
    {GL_LIGHT_MODEL_AMBIENT, "GL_LIGHT_MODEL_AMBIENT"},
    {GL_LIGHT_MODEL_TWO_SIDE, "GL_LIGHT_MODEL_TWO_SIDE"},
    {GL_LIGHT_MODEL_LOCAL_VIEWER, "GL_LIGHT_MODEL_LOCAL_VIEWER"},
    {GL_LIGHT_MODEL_COLOR_CONTROL, "GL_LIGHT_MODEL_COLOR_CONTROL"},
    {GL_SINGLE_COLOR, "GL_SINGLE_COLOR"},
    {GL_SEPARATE_SPECULAR_COLOR, "GL_SEPARATE_SPECULAR_COLOR"},
    {GL_FOG_MODE, "GL_FOG_MODE"},
    {GL_FOG_DENSITY, "GL_FOG_DENSITY"},
    {GL_FOG_START, "GL_FOG_START"},
    {GL_FOG_END, "GL_FOG_END"},
    {GL_FOG_COLOR, "GL_FOG_COLOR"},
    {GL_LINEAR, "GL_LINEAR"},
    {GL_EXP, "GL_EXP"},
    {GL_EXP2, "GL_EXP2"},
    {GL_COPY, "GL_COPY"},
    {GL_XOR, "GL_XOR"},
    {GL_INVERT, "GL_INVERT"},
    {GL_LIGHTING, "GL_LIGHTING"},
    {GL_COLOR_MATERIAL, "GL_COLOR_MATERIAL"},
    {GL_DEPTH_TEST, "GL_DEPTH_TEST"},
    {GL_CULL_FACE, "GL_CULL_FACE"},
    {GL_BLEND, "GL_BLEND"},
    {GL_FOG, "GL_FOG"},
    {GL_NORMALIZE, "GL_NORMALIZE"},
    {GL_RESCALE_NORMAL, "GL_RESCALE_NORMAL"},
    {GL_TEXTURE_1D, "GL_TEXTURE_1D"},
    {GL_TEXTURE_2D, "GL_TEXTURE_2D"},
    {GL_ALPHA_TEST, "GL_ALPHA_TEST"},
    {GL_STENCIL_TEST, "GL_STENCIL_TEST"},
    {GL_SCISSOR_TEST, "GL_SCISSOR_TEST"},
    {GL_COLOR_LOGIC_OP, "GL_COLOR_LOGIC_OP"},
    {GL_LINE_SMOOTH, "GL_LINE_SMOOTH"},
    {GL_LINE_STIPPLE, "GL_LINE_STIPPLE"},
    {GL_POINT_SMOOTH, "GL_POINT_SMOOTH"},
    {GL_POLYGON_SMOOTH, "GL_POLYGON_SMOOTH"},
    {GL_POLYGON_STIPPLE, "GL_POLYGON_STIPPLE"},
    {GL_POLYGON_OFFSET_FILL, "GL_POLYGON_OFFSET_FILL"},
    {GL_CLIP_PLANE0, "GL_CLIP_PLANE0"},
    {GL_CLIP_PLANE1, "GL_CLIP_PLANE1"},
    {GL_CLIP_PLANE2, "GL_CLIP_PLANE2"},
    {GL_CLIP_PLANE3, "GL_CLIP_PLANE3"},
    {GL_CLIP_PLANE4, "GL_CLIP_PLANE4"},
    {GL_CLIP_PLANE5, "GL_CLIP_PLANE5"},
};

// Who set a setting: the call as text and its place in the code, 0 when that is not known.
struct SetCall {
    std::string call;
    std::uintptr_t address = 0;
};

struct Setters {
    // By setting name, holding only calls noted since the last restore.
    std::map<std::string, SetCall, std::less<>> last;
    SetCall restored;                 // The last glPopAttrib: what no call set since is its.
    bool translucent_colour = false;  // A colour with alpha below 1 given since last asked.
};

// One record for the whole process, made on first use, so the noting functions and the reader
// share it whichever comes first.
Setters& KnownSetters() {
    static Setters setters;
    return setters;
}

std::uintptr_t CallSite(const void* return_address) {
    // A return address points behind the call, perhaps already at the next source line. One byte
    // less lies within the call instruction, so a lookup finds the calling line.
    return return_address == nullptr ? 0 : reinterpret_cast<std::uintptr_t>(return_address) - 1;
}

// A cap of 0 means no condition and counts as on, which lets rows without conditions pass the same
// test as the others.
bool On(GLenum cap) { return cap == 0 || glIsEnabled(cap) == GL_TRUE; }

// Settings read as words fill `value` and leave `numbers` empty; those read as numbers do the
// opposite.
void AddSetting(const std::string& name, std::string value, std::vector<double> numbers, DrawState* state) {
    StateEntry entry;
    entry.name = name;
    entry.value = std::move(value);
    entry.numbers = std::move(numbers);
    const Setters& setters = KnownSetters();
    const auto setter = setters.last.find(name);
    // With no call noted under this name, the last restore is named. Before any restore that is an
    // empty call and address 0.
    const SetCall& call = setter != setters.last.end() ? setter->second : setters.restored;
    entry.set_by = call.call;
    entry.address = call.address;
    state->push_back(std::move(entry));
}

std::vector<double> Numbers(GLenum query, int count) {
    // GL writes as many values as the query has, whatever `count` says, so the array has room to
    // spare. `count` itself must not exceed 16.
    std::array<GLfloat, 16> values{};
    glGetFloatv(query, values.data());
    return {values.begin(), values.begin() + count};
}

void AddTableSetting(const Setting& setting, DrawState* state) {
    switch (setting.reading) {
        case Reading::kSwitch:
            AddSetting(setting.name, On(setting.query) ? "on" : "off", {}, state);
            return;
        case Reading::kFlag: {
            GLint flag = 0;
            glGetIntegerv(setting.query, &flag);
            AddSetting(setting.name, flag != 0 ? "on" : "off", {}, state);
            return;
        }
        case Reading::kName: {
            // An array, because one query can write several values: GL_POLYGON_MODE gives the
            // front mode, then the back one.
            std::array<GLint, 4> values{};
            glGetIntegerv(setting.query, values.data());
            AddSetting(setting.name,
                       GlEnumName(static_cast<unsigned int>(values[static_cast<std::size_t>(setting.count)])),
                       {}, state);
            return;
        }
        case Reading::kNumbers:
            // Booleans and integers read this way arrive as floats, so a colour mask is four
            // values of 0 or 1.
            AddSetting(setting.name, "", Numbers(setting.query, setting.count), state);
            return;
    }
}

// Used both when reading and when noting calls, so that the two agree on names such as "front
// material diffuse".
std::string MaterialName(GLenum face, const Parameter& parameter) {
    return std::string(face == GL_FRONT ? "front" : "back") + " material " + parameter.word;
}

// The material parameters colour material drives from the current colour: compared as the colour.
bool DrivenByColour(GLenum face, GLenum parameter) {
    if (!On(GL_COLOR_MATERIAL)) return false;
    GLint driven_face = 0;
    GLint driven = 0;
    glGetIntegerv(GL_COLOR_MATERIAL_FACE, &driven_face);
    glGetIntegerv(GL_COLOR_MATERIAL_PARAMETER, &driven);
    // Colour material follows one face or both. Set to GL_FRONT, it leaves the back material's own
    // values in force.
    if (driven_face != GL_FRONT_AND_BACK && static_cast<GLenum>(driven_face) != face) return false;
    const auto mode = static_cast<GLenum>(driven);
    // GL_AMBIENT_AND_DIFFUSE is one mode that drives two parameters, so it must match either of
    // them.
    return mode == parameter ||
           (mode == GL_AMBIENT_AND_DIFFUSE && (parameter == GL_AMBIENT || parameter == GL_DIFFUSE));
}

// Called only with lighting on, since materials have no effect without it.
void AddMaterials(DrawState* state) {
    GLint two_sided = 0;
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &two_sided);
    for (const GLenum face : {GLenum{GL_FRONT}, GLenum{GL_BACK}}) {
        if (face == GL_BACK && two_sided == 0) continue;  // One-sided lighting lights back faces as front.
        for (const Parameter& parameter : kMaterialParameters) {
            if (DrivenByColour(face, parameter.name)) continue;
            // Four floats hold the longest parameter; shininess fills one, and parameter.count
            // cuts off the rest.
            std::array<GLfloat, 4> values{};
            glGetMaterialfv(face, parameter.name, values.data());
            AddSetting(MaterialName(face, parameter), "", {values.begin(), values.begin() + parameter.count},
                       state);
        }
    }
}

// Number 2 and "diffuse" give "light 2 diffuse", the key that LightSettings must also give.
std::string LightName(int number, const char* word) { return "light " + std::to_string(number) + " " + word; }

void AddLights(DrawState* state) {
    for (int number = 0; number < kLights; ++number) {
        // GL defines the lights' names as consecutive, so adding the number is valid.
        const auto light = static_cast<GLenum>(GL_LIGHT0 + number);
        const bool on = On(light);
        // Listed even when off, so that a light on in just one of two drawings shows as a
        // difference of this switch. Its parameters follow only when it is on.
        AddSetting("light " + std::to_string(number), on ? "on" : "off", {}, state);
        if (!on) continue;
        // Read ahead of the loop because these two values decide which other parameters matter.
        std::array<GLfloat, 4> position{};
        GLfloat cutoff = 0.0f;
        glGetLightfv(light, GL_POSITION, position.data());
        glGetLightfv(light, GL_SPOT_CUTOFF, &cutoff);
        for (const Parameter& parameter : kLightParameters) {
            const bool spot = parameter.name == GL_SPOT_DIRECTION || parameter.name == GL_SPOT_EXPONENT;
            const bool attenuation = parameter.name == GL_CONSTANT_ATTENUATION ||
                                     parameter.name == GL_LINEAR_ATTENUATION ||
                                     parameter.name == GL_QUADRATIC_ATTENUATION;
            // Without a cone, the spot's direction and exponent change nothing. The cutoff itself
            // is still listed, so a spot differs from a plain light there.
            if (spot && cutoff == kNoSpotCutoff) continue;
            if (attenuation && position[3] == 0.0f) continue;  // A light at infinity is not attenuated.
            std::array<GLfloat, 4> values{};
            // GL returns a position or spot direction in eye coordinates, as transformed by the
            // modelview matrix when it was set. Equal arguments given under different views
            // therefore read back as different values.
            glGetLightfv(light, parameter.name, values.data());
            AddSetting(LightName(number, parameter.word), "",
                       {values.begin(), values.begin() + parameter.count}, state);
        }
    }
}

// Whether every colour the drawing writes has alpha 1: no texture or smoothing changes it, and the
// colour (unlit) or the diffuse material of each face lit (lit) is opaque.
bool DrawsOpaque(unsigned int drawn, bool translucent_colours) {
    // Textures count as translucent without a look at their contents: when unsure the answer is
    // false, and blending is then treated as having an effect.
    if (translucent_colours || On(GL_TEXTURE_1D) || On(GL_TEXTURE_2D)) return false;
    // Each smoothing switch counts only if such a primitive is drawn: line smoothing does not
    // matter for filled faces.
    const bool smoothed = ((drawn & kFaces) != 0 && On(GL_POLYGON_SMOOTH)) ||
                          ((drawn & kLines) != 0 && On(GL_LINE_SMOOTH)) ||
                          ((drawn & kPoints) != 0 && On(GL_POINT_SMOOTH));
    if (smoothed) return false;  // Coverage goes into the alpha.
    std::array<GLfloat, 4> colour{};
    glGetFloatv(GL_CURRENT_COLOR, colour.data());
    // Without lighting the current colour is what gets drawn, so its alpha decides alone.
    if (!On(GL_LIGHTING)) return colour[3] >= 1.0f;
    GLint two_sided = 0;
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &two_sided);
    // With lighting, the alpha comes from the diffuse material and not from the lights or the
    // other parameters, so one value a face is enough.
    for (const GLenum face : {GLenum{GL_FRONT}, GLenum{GL_BACK}}) {
        if (face == GL_BACK && two_sided == 0) continue;
        std::array<GLfloat, 4> diffuse{};
        glGetMaterialfv(face, GL_DIFFUSE, diffuse.data());
        // Under colour material the diffuse value follows the current colour, so that colour's
        // alpha is the one to test.
        const GLfloat alpha = DrivenByColour(face, GL_DIFFUSE) ? colour[3] : diffuse[3];
        if (alpha < 1.0f) return false;
    }
    return true;
}

// Whether blending that is on can give a pixel another colour than the one drawn: not when the
// colour drawn is taken whole and what is there not at all.
bool BlendingChangesColours(unsigned int drawn, bool translucent_colours) {
    // Only the RGB equation and factors are asked for, since the question is about visible colour
    // and not about stored alpha.
    GLint equation = 0;
    GLint source = 0;
    GLint destination = 0;
    glGetIntegerv(GL_BLEND_EQUATION_RGB, &equation);
    glGetIntegerv(GL_BLEND_SRC_RGB, &source);
    glGetIntegerv(GL_BLEND_DST_RGB, &destination);
    // With the destination's factor at zero, adding and subtracting both leave the source's share
    // as it is. Other equations, such as reverse subtract, minimum and maximum, do not.
    if (equation != GL_FUNC_ADD && equation != GL_FUNC_SUBTRACT) return true;
    // The colour is taken whole whatever its alpha, so opacity need not be checked.
    if (source == GL_ONE && destination == GL_ZERO) return false;
    // At alpha 1, GL_SRC_ALPHA equals GL_ONE and GL_ONE_MINUS_SRC_ALPHA equals GL_ZERO. The usual
    // pair then gives 1 x colour + 0 x pixel, the colour itself, but only if all that is drawn is
    // opaque.
    const bool by_alpha = (source == GL_ONE || source == GL_SRC_ALPHA) &&
                          (destination == GL_ZERO || destination == GL_ONE_MINUS_SRC_ALPHA);
    return !by_alpha || !DrawsOpaque(drawn, translucent_colours);
}

// Gives the bits that choose rows of kSettings. Lines and points return at once, as the polygon
// mode does not touch them.
unsigned int DrawnBits(DrawnAs drawn_as) {
    switch (drawn_as) {
        case DrawnAs::kLines:
            return kLines;
        case DrawnAs::kPoints:
            return kPoints;
        case DrawnAs::kFaces:
            break;
    }
    // Faces drawn in GL_LINE or GL_POINT mode are lines or points to the rasteriser.
    std::array<GLint, 2> modes{};
    glGetIntegerv(GL_POLYGON_MODE, modes.data());
    // The faces' bit stays set even if both sides are drawn as lines, because culling and the
    // polygon modes still apply. Front filled and back in GL_LINE gives 1 | 2 = 3.
    unsigned int bits = kFaces;
    for (const GLint mode : modes) {
        if (mode == GL_LINE) bits |= kLines;
        if (mode == GL_POINT) bits |= kPoints;
    }
    return bits;
}

}  // namespace

// Needs a current context and must run outside glBegin and glEnd, where GL refuses these queries.
// It changes no GL state and does not clear the record of setters, so reading twice gives the same
// entries.
DrawState ReadDrawState(DrawnAs drawn_as, bool translucent_colours) {
    DrawState state;
    const unsigned int drawn = DrawnBits(drawn_as);
    // Worked out once before the loop: blending is on, yet pixels come out as if it were off.
    const bool blending_idle = On(GL_BLEND) && !BlendingChangesColours(drawn, translucent_colours);
    // A switch on without effect is compared as off: what it decides over is left out, as for one off.
    const auto in_effect = [&](GLenum cap) { return On(cap) && !(cap == GL_BLEND && blending_idle); };
    for (const Setting& setting : kSettings) {
        // A row is skipped when it is about other primitives or when a switch it depends on is not
        // in effect. With blending idle, both blend factors are left out here.
        if ((setting.drawn & drawn) == 0 || !in_effect(setting.only_when[0]) ||
            !in_effect(setting.only_when[1]))
            continue;
        AddTableSetting(setting, &state);
        // The blending row itself keeps the value "on" and is only marked, so the true state stays
        // visible beside the fact that it changes nothing.
        if (setting.reading == Reading::kSwitch && setting.query == GL_BLEND)
            state.back().no_effect = blending_idle;
    }
    if (On(GL_LIGHTING)) {
        AddMaterials(&state);
        AddLights(&state);
    }
    return state;
}

// "wire cube" gives lines, and any kind without that prefix gives faces. A kind shorter than five
// characters is fine, as substr just returns what there is.
DrawnAs SolidDrawnAs(std::string_view kind) {
    return kind.substr(0, 5) == "wire " ? DrawnAs::kLines : DrawnAs::kFaces;
}

// Takes the mode given to glBegin. Triangles, quads and polygons fall through to faces, and
// DrawnBits later allows for a polygon mode that turns them into lines or points.
DrawnAs BlockDrawnAs(unsigned int mode) {
    if (mode == GL_POINTS) return DrawnAs::kPoints;
    if (mode == GL_LINES || mode == GL_LINE_LOOP || mode == GL_LINE_STRIP) return DrawnAs::kLines;
    return DrawnAs::kFaces;
}

void NoteStateCall(const std::vector<std::string>& names, const std::string& call,
                   const void* return_address) {
    Setters& setters = KnownSetters();
    // The latest call replaces the earlier one for each name. One call may set several settings,
    // and an empty list, for a setting not compared, notes nothing.
    for (const std::string& name : names) setters.last[name] = {call, CallSite(return_address)};
}

void NoteStateRestored(std::string call, const void* return_address) {
    Setters& setters = KnownSetters();
    // After a restore the calls noted before may no longer explain the values in force, so all are
    // dropped. A setting is then put down to the restore until a new call sets it.
    setters.last.clear();
    setters.restored = {std::move(call), CallSite(return_address)};
}

void NoteColourAlpha(double alpha) {
    // Written as a negation so that a NaN alpha counts as translucent too. The mark stays set
    // through later opaque colours until it is taken.
    if (!(alpha >= 1.0)) KnownSetters().translucent_colour = true;
}

// Reads and clears in one step, so colours noted for one drawing do not count for the next. A
// second call straight after the first returns false.
bool TakeTranslucentColourNoted() {
    Setters& setters = KnownSetters();
    const bool noted = setters.translucent_colour;
    setters.translucent_colour = false;
    return noted;
}

std::vector<std::string> SwitchSettings(unsigned int cap) {
    // Lights are not in kSettings, so they are named from their number: GL_LIGHT3 gives "light 3",
    // as AddLights spells it.
    if (cap >= GL_LIGHT0 && cap < GL_LIGHT0 + kLights) return {"light " + std::to_string(cap - GL_LIGHT0)};
    for (const Setting& setting : kSettings) {
        if (setting.reading == Reading::kSwitch && setting.query == cap) return {setting.name};
    }
    // A capability that is not compared has no name, so there is nothing to note for it.
    return {};
}

std::vector<std::string> QueriedSettings(const std::vector<unsigned int>& queries) {
    std::vector<std::string> names;
    for (const unsigned int query : queries) {
        for (const Setting& setting : kSettings) {
            // Switches are left to SwitchSettings. There is no break, because one query can stand
            // for several rows: GL_POLYGON_MODE gives the front and the back name.
            if (setting.reading != Reading::kSwitch && setting.query == query)
                names.emplace_back(setting.name);
        }
    }
    return names;
}

// The names repeat those in kSettings and must change along with them. GL_FRONT_AND_BACK gives
// both, a value that is no face gives none.
std::vector<std::string> PolygonModeSettings(unsigned int face) {
    std::vector<std::string> names;
    if (face == GL_FRONT || face == GL_FRONT_AND_BACK) names.emplace_back("front polygon mode");
    if (face == GL_BACK || face == GL_FRONT_AND_BACK) names.emplace_back("back polygon mode");
    return names;
}

std::vector<std::string> LightSettings(unsigned int light, unsigned int parameter) {
    // Checked first, because the subtraction below is unsigned and would wrap for a smaller value.
    if (light < GL_LIGHT0 || light >= GL_LIGHT0 + kLights) return {};
    for (const Parameter& known : kLightParameters) {
        if (known.name == parameter) return {LightName(static_cast<int>(light - GL_LIGHT0), known.word)};
    }
    return {};
}

// One call can set up to four settings: GL_FRONT_AND_BACK with GL_AMBIENT_AND_DIFFUSE gives front
// ambient, front diffuse, back ambient and back diffuse.
std::vector<std::string> MaterialSettings(unsigned int face, unsigned int parameter) {
    std::vector<std::string> names;
    for (const GLenum side : {GLenum{GL_FRONT}, GLenum{GL_BACK}}) {
        if (face != side && face != GL_FRONT_AND_BACK) continue;
        for (const Parameter& known : kMaterialParameters) {
            const bool both =
                parameter == GL_AMBIENT_AND_DIFFUSE && (known.name == GL_AMBIENT || known.name == GL_DIFFUSE);
            if (known.name == parameter || both) names.push_back(MaterialName(side, known));
        }
    }
    return names;
}

// How many values a GL call takes for this parameter, so that an array passed to it is not read
// past its end. Anything not listed, such as shininess or fog density, counts as one value.
int ParameterValues(unsigned int parameter) {
    switch (parameter) {
        case GL_POSITION:
        case GL_AMBIENT:
        case GL_DIFFUSE:
        case GL_SPECULAR:
        case GL_EMISSION:
        case GL_AMBIENT_AND_DIFFUSE:
        case GL_LIGHT_MODEL_AMBIENT:
        case GL_FOG_COLOR:
            return 4;
        case GL_SPOT_DIRECTION:
        case GL_COLOR_INDEXES:
            return 3;
        default:
            return 1;
    }
}

std::string GlEnumName(unsigned int value) {
    // The lights are named by arithmetic and so are missing from kNames.
    if (value >= GL_LIGHT0 && value < GL_LIGHT0 + kLights)
        return "GL_LIGHT" + std::to_string(value - GL_LIGHT0);
    for (const NamedValue& named : kNames) {
        if (named.value == value) return named.name;
    }
    // Values without a name are shown in hexadecimal, at least four digits, as GL headers write
    // them: 0x84C0, say. The longest result, eight digits, takes 11 characters with the closing
    // null.
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", value);
    return text;
}
