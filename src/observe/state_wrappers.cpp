// Linker wrappers (-Wl,--wrap=NAME) around the calls that set the fixed-function state a drawing's
// pixels depend on: each notes the settings it sets, with its text and where it was called, then
// makes the real call. GL itself keeps the values; draw_state.cpp reads them where a solid or a block
// is drawn. A call compiled into a display list is taken as made. The wrapped names are listed in this
// folder's CMakeLists.txt; a name wrapped there must be defined here.
#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <type_traits>

#include "observe/draw_state.h"

namespace {

// %g keeps six significant digits and drops trailing zeros, so 0.1f, widened to 0.10000000149,
// reads 0.1 and 2.0 reads 2. Its longest results, such as -1.23457e-308, stay well inside the 32
// bytes.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// An argument as the scene wrote it: an integer in full, where %g would write 2147483647 as 2.14748e+09.
template <typename Value>
std::string Argument(Value value) {
    // The type decides, not the value: 1234567 passed as a GLint reads in full, while the same
    // number passed as a GLfloat reads 1.23457e+06.
    if constexpr (std::is_integral_v<Value>) {
        return std::to_string(value);
    } else {
        return Number(static_cast<double>(value));
    }
}

// GL takes any non-zero boolean as true, so the test is against GL_FALSE: a flag of 2 reads
// GL_TRUE.
std::string Flag(GLboolean flag) { return flag != GL_FALSE ? "GL_TRUE" : "GL_FALSE"; }

// A value that is a GL name where the parameter takes one: glFogi(GL_FOG_MODE, GL_EXP).
template <typename Value>
std::string FogValue(GLenum parameter, Value value) {
    // The cast lets the float forms share this: glFogf(GL_FOG_MODE, GL_EXP) passes 2048.0, which
    // turns back into exactly 2048 before the name is looked up.
    return parameter == GL_FOG_MODE ? GlEnumName(static_cast<unsigned int>(value)) : Argument(value);
}
// GL_LIGHT_MODEL_COLOR_CONTROL is the light model parameter whose value is itself a GL name;
// others, such as GL_LIGHT_MODEL_TWO_SIDE, are written as numbers.
std::string ModelValue(GLenum parameter, GLint value) {
    return parameter == GL_LIGHT_MODEL_COLOR_CONTROL ? GlEnumName(static_cast<unsigned int>(value))
                                                     : Argument(value);
}

// The array carries no length, so ParameterValues decides how many elements are read; a count
// larger than the caller's array would read past its end. Three values 1, 0.5 and 0 give {1, 0.5,
// 0}, and a count of zero reads nothing and gives {}.
template <typename Value>
std::string Values(const Value* values, GLenum parameter) {
    // Has to come before any element is touched. The wrappers still hand the null on to GL.
    if (values == nullptr) return "NULL";
    const int count = ParameterValues(parameter);
    // A lone value goes through FogValue so that glFogiv with GL_FOG_MODE shows a name; for other
    // parameters the text is the same as Argument gives.
    if (count == 1) return "{" + FogValue(parameter, values[0]) + "}";
    std::string text = "{";
    for (int i = 0; i < count; ++i) text += (i == 0 ? "" : ", ") + Argument(values[i]);
    return text + "}";
}

// With lighting on, a vertex takes its alpha from the diffuse material, so these are the
// parameters whose alpha is noted. Both take four values, which is what makes reading values[3]
// valid.
bool SetsDiffuse(GLenum parameter) { return parameter == GL_DIFFUSE || parameter == GL_AMBIENT_AND_DIFFUSE; }

// Joins arguments already turned into text: glScissor with "0", "0", "640" and "480" gives
// glScissor(0, 0, 640, 480). The result shows what was passed, before GL clamps, transforms or
// rejects it.
std::string CallText(const char* name, std::initializer_list<std::string> arguments) {
    std::string text = std::string(name) + "(";
    bool first = true;
    for (const std::string& argument : arguments) {
        text += (first ? "" : ", ") + argument;
        first = false;
    }
    return text + ")";
}

}  // namespace

// The linker fixes these names. The return address is read in each wrapper itself: it is where the
// scene called.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

// The linker binds the __real_ name to GL's own function. Calling glEnable by its plain name
// inside the wrapper would lead back to the wrapper and recurse. C linkage carries no parameter
// types, so a signature that differs from GL's would still link.
void __real_glEnable(GLenum cap);
void __wrap_glEnable(GLenum cap) {
    // glEnable and glDisable note against the same SwitchSettings(cap), being two ways to set one
    // switch. The note comes first, so GL still holds the old value while it is made.
    NoteStateCall(SwitchSettings(cap), CallText("glEnable", {GlEnumName(cap)}), __builtin_return_address(0));
    __real_glEnable(cap);
}
void __real_glDisable(GLenum cap);
void __wrap_glDisable(GLenum cap) {
    NoteStateCall(SwitchSettings(cap), CallText("glDisable", {GlEnumName(cap)}), __builtin_return_address(0));
    __real_glDisable(cap);
}
void __real_glPolygonMode(GLenum face, GLenum mode);
void __wrap_glPolygonMode(GLenum face, GLenum mode) {
    // Front and back faces keep separate polygon modes, so face decides which settings are noted,
    // and GL_FRONT_AND_BACK changes both in one call. The mode enters only the text.
    NoteStateCall(PolygonModeSettings(face), CallText("glPolygonMode", {GlEnumName(face), GlEnumName(mode)}),
                  __builtin_return_address(0));
    __real_glPolygonMode(face, mode);
}
void __real_glShadeModel(GLenum mode);
void __wrap_glShadeModel(GLenum mode) {
    // QueriedSettings is given the glGet name of the value being changed, which need not resemble
    // the call's name: glDepthMask, for one, changes GL_DEPTH_WRITEMASK. A new wrapper has to list
    // what its own call overwrites.
    NoteStateCall(QueriedSettings({GL_SHADE_MODEL}), CallText("glShadeModel", {GlEnumName(mode)}),
                  __builtin_return_address(0));
    __real_glShadeModel(mode);
}
void __real_glDepthFunc(GLenum function);
void __wrap_glDepthFunc(GLenum function) {
    // GL keeps the comparison even while GL_DEPTH_TEST is off, so the note does not depend on the
    // switch.
    NoteStateCall(QueriedSettings({GL_DEPTH_FUNC}), CallText("glDepthFunc", {GlEnumName(function)}),
                  __builtin_return_address(0));
    __real_glDepthFunc(function);
}
void __real_glDepthMask(GLboolean flag);
void __wrap_glDepthMask(GLboolean flag) {
    NoteStateCall(QueriedSettings({GL_DEPTH_WRITEMASK}), CallText("glDepthMask", {Flag(flag)}),
                  __builtin_return_address(0));
    __real_glDepthMask(flag);
}
void __real_glCullFace(GLenum face);
void __wrap_glCullFace(GLenum face) {
    NoteStateCall(QueriedSettings({GL_CULL_FACE_MODE}), CallText("glCullFace", {GlEnumName(face)}),
                  __builtin_return_address(0));
    __real_glCullFace(face);
}
void __real_glFrontFace(GLenum mode);
void __wrap_glFrontFace(GLenum mode) {
    // Winding decides which side counts as front, so this setting alters the effect of glCullFace
    // and of the per-face polygon modes without touching their own values.
    NoteStateCall(QueriedSettings({GL_FRONT_FACE}), CallText("glFrontFace", {GlEnumName(mode)}),
                  __builtin_return_address(0));
    __real_glFrontFace(mode);
}
void __real_glBlendFunc(GLenum source, GLenum destination);
void __wrap_glBlendFunc(GLenum source, GLenum destination) {
    // One call overwrites both factors, so both are listed under one text; leaving one out would
    // leave its change unnoted.
    NoteStateCall(QueriedSettings({GL_BLEND_SRC, GL_BLEND_DST}),
                  CallText("glBlendFunc", {GlEnumName(source), GlEnumName(destination)}),
                  __builtin_return_address(0));
    __real_glBlendFunc(source, destination);
}
void __real_glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha);
void __wrap_glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha) {
    // GL returns the four channel flags under a single query name, so one setting covers them.
    NoteStateCall(QueriedSettings({GL_COLOR_WRITEMASK}),
                  CallText("glColorMask", {Flag(red), Flag(green), Flag(blue), Flag(alpha)}),
                  __builtin_return_address(0));
    __real_glColorMask(red, green, blue, alpha);
}
void __real_glLineWidth(GLfloat width);
void __wrap_glLineWidth(GLfloat width) {
    // The text keeps the width asked for. GL draws with a width it supports, so the line on screen
    // may be thinner than the text says.
    NoteStateCall(QueriedSettings({GL_LINE_WIDTH}), CallText("glLineWidth", {Number(width)}),
                  __builtin_return_address(0));
    __real_glLineWidth(width);
}
void __real_glPointSize(GLfloat size);
void __wrap_glPointSize(GLfloat size) {
    NoteStateCall(QueriedSettings({GL_POINT_SIZE}), CallText("glPointSize", {Number(size)}),
                  __builtin_return_address(0));
    __real_glPointSize(size);
}
void __real_glColorMaterial(GLenum face, GLenum mode);
void __wrap_glColorMaterial(GLenum face, GLenum mode) {
    // While GL_COLOR_MATERIAL is enabled, the current colour overwrites the material parameter
    // chosen here, so these two values decide which material the glColor calls reach.
    NoteStateCall(QueriedSettings({GL_COLOR_MATERIAL_FACE, GL_COLOR_MATERIAL_PARAMETER}),
                  CallText("glColorMaterial", {GlEnumName(face), GlEnumName(mode)}),
                  __builtin_return_address(0));
    __real_glColorMaterial(face, mode);
}
void __real_glAlphaFunc(GLenum function, GLclampf reference);
void __wrap_glAlphaFunc(GLenum function, GLclampf reference) {
    // GL clamps the reference to 0 to 1, but the text keeps the argument: a reference of 2 reads 2
    // although GL compares against 1.
    NoteStateCall(QueriedSettings({GL_ALPHA_TEST_FUNC, GL_ALPHA_TEST_REF}),
                  CallText("glAlphaFunc", {GlEnumName(function), Number(reference)}),
                  __builtin_return_address(0));
    __real_glAlphaFunc(function, reference);
}
void __real_glScissor(GLint x, GLint y, GLsizei width, GLsizei height);
void __wrap_glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
    // The box is one four-number value to GL, hence one setting for four arguments. It can be set
    // while GL_SCISSOR_TEST is off and takes effect once that is enabled.
    NoteStateCall(QueriedSettings({GL_SCISSOR_BOX}),
                  CallText("glScissor", {Argument(x), Argument(y), Argument(width), Argument(height)}),
                  __builtin_return_address(0));
    __real_glScissor(x, y, width, height);
}
void __real_glPolygonOffset(GLfloat factor, GLfloat units);
void __wrap_glPolygonOffset(GLfloat factor, GLfloat units) {
    // GL forms the depth offset from both numbers, so both are listed. Whether it is applied at
    // all is a separate switch, which comes through glEnable.
    NoteStateCall(QueriedSettings({GL_POLYGON_OFFSET_FACTOR, GL_POLYGON_OFFSET_UNITS}),
                  CallText("glPolygonOffset", {Number(factor), Number(units)}), __builtin_return_address(0));
    __real_glPolygonOffset(factor, units);
}
void __real_glLogicOp(GLenum operation);
void __wrap_glLogicOp(GLenum operation) {
    NoteStateCall(QueriedSettings({GL_LOGIC_OP_MODE}), CallText("glLogicOp", {GlEnumName(operation)}),
                  __builtin_return_address(0));
    __real_glLogicOp(operation);
}
void __real_glLightf(GLenum light, GLenum parameter, GLfloat value);
void __wrap_glLightf(GLenum light, GLenum parameter, GLfloat value) {
    // Both arguments are needed to tell settings apart: the same parameter on GL_LIGHT0 and
    // GL_LIGHT1 is kept separately. The scalar forms suit one-value parameters such as
    // GL_SPOT_CUTOFF; colours and positions need the array forms.
    NoteStateCall(LightSettings(light, parameter),
                  CallText("glLightf", {GlEnumName(light), GlEnumName(parameter), Number(value)}),
                  __builtin_return_address(0));
    __real_glLightf(light, parameter, value);
}
void __real_glLighti(GLenum light, GLenum parameter, GLint value);
void __wrap_glLighti(GLenum light, GLenum parameter, GLint value) {
    NoteStateCall(LightSettings(light, parameter),
                  CallText("glLighti", {GlEnumName(light), GlEnumName(parameter), Argument(value)}),
                  __builtin_return_address(0));
    __real_glLighti(light, parameter, value);
}
void __real_glLightfv(GLenum light, GLenum parameter, const GLfloat* values);
void __wrap_glLightfv(GLenum light, GLenum parameter, const GLfloat* values) {
    // For GL_POSITION and GL_SPOT_DIRECTION the text holds the coordinates as passed, while GL
    // stores them transformed by the modelview current at the call. Two identical texts can
    // therefore stand for different stored lights.
    NoteStateCall(
        LightSettings(light, parameter),
        CallText("glLightfv", {GlEnumName(light), GlEnumName(parameter), Values(values, parameter)}),
        __builtin_return_address(0));
    __real_glLightfv(light, parameter, values);
}
void __real_glLightiv(GLenum light, GLenum parameter, const GLint* values);
void __wrap_glLightiv(GLenum light, GLenum parameter, const GLint* values) {
    // GL maps integer colours so that 2147483647 means 1.0, but takes integer positions as plain
    // numbers. The text shows the raw integers in both cases.
    NoteStateCall(
        LightSettings(light, parameter),
        CallText("glLightiv", {GlEnumName(light), GlEnumName(parameter), Values(values, parameter)}),
        __builtin_return_address(0));
    __real_glLightiv(light, parameter, values);
}
void __real_glMaterialf(GLenum face, GLenum parameter, GLfloat value);
void __wrap_glMaterialf(GLenum face, GLenum parameter, GLfloat value) {
    // No alpha is noted in the scalar forms: GL accepts only GL_SHININESS here, since a diffuse
    // colour needs four values.
    NoteStateCall(MaterialSettings(face, parameter),
                  CallText("glMaterialf", {GlEnumName(face), GlEnumName(parameter), Number(value)}),
                  __builtin_return_address(0));
    __real_glMaterialf(face, parameter, value);
}
void __real_glMateriali(GLenum face, GLenum parameter, GLint value);
void __wrap_glMateriali(GLenum face, GLenum parameter, GLint value) {
    NoteStateCall(MaterialSettings(face, parameter),
                  CallText("glMateriali", {GlEnumName(face), GlEnumName(parameter), Argument(value)}),
                  __builtin_return_address(0));
    __real_glMateriali(face, parameter, value);
}
void __real_glMaterialfv(GLenum face, GLenum parameter, const GLfloat* values);
void __wrap_glMaterialfv(GLenum face, GLenum parameter, const GLfloat* values) {
    // SetsDiffuse has to hold before values[3] is read: for GL_SHININESS the caller may pass a
    // single float, and index 3 would lie beyond it. A null skips this step but is still noted as
    // NULL and forwarded.
    if (values != nullptr && SetsDiffuse(parameter)) NoteColourAlpha(static_cast<double>(values[3]));
    NoteStateCall(
        MaterialSettings(face, parameter),
        CallText("glMaterialfv", {GlEnumName(face), GlEnumName(parameter), Values(values, parameter)}),
        __builtin_return_address(0));
    __real_glMaterialfv(face, parameter, values);
}
void __real_glMaterialiv(GLenum face, GLenum parameter, const GLint* values);
void __wrap_glMaterialiv(GLenum face, GLenum parameter, const GLint* values) {
    // Scaled in double, because a float cannot hold 2147483647: that value gives exactly 1.0, and
    // 1073741824 gives about 0.5.
    if (values != nullptr && SetsDiffuse(parameter))
        NoteColourAlpha(static_cast<double>(values[3]) / 2147483647.0);
    NoteStateCall(
        MaterialSettings(face, parameter),
        CallText("glMaterialiv", {GlEnumName(face), GlEnumName(parameter), Values(values, parameter)}),
        __builtin_return_address(0));
    __real_glMaterialiv(face, parameter, values);
}
void __real_glLightModelf(GLenum parameter, GLfloat value);
void __wrap_glLightModelf(GLenum parameter, GLfloat value) {
    // The parameter doubles as the query name, since glLightModel* and glGet* accept the same
    // GL_LIGHT_MODEL_* names. Lights and materials, also told apart by light or face, go through
    // their own settings functions.
    NoteStateCall(QueriedSettings({parameter}),
                  CallText("glLightModelf", {GlEnumName(parameter), Number(value)}),
                  __builtin_return_address(0));
    __real_glLightModelf(parameter, value);
}
void __real_glLightModeli(GLenum parameter, GLint value);
void __wrap_glLightModeli(GLenum parameter, GLint value) {
    NoteStateCall(QueriedSettings({parameter}),
                  CallText("glLightModeli", {GlEnumName(parameter), ModelValue(parameter, value)}),
                  __builtin_return_address(0));
    __real_glLightModeli(parameter, value);
}
void __real_glLightModelfv(GLenum parameter, const GLfloat* values);
void __wrap_glLightModelfv(GLenum parameter, const GLfloat* values) {
    // GL_LIGHT_MODEL_AMBIENT is a four-value colour, so it has to be set through an array form.
    NoteStateCall(QueriedSettings({parameter}),
                  CallText("glLightModelfv", {GlEnumName(parameter), Values(values, parameter)}),
                  __builtin_return_address(0));
    __real_glLightModelfv(parameter, values);
}
void __real_glLightModeliv(GLenum parameter, const GLint* values);
void __wrap_glLightModeliv(GLenum parameter, const GLint* values) {
    NoteStateCall(QueriedSettings({parameter}),
                  CallText("glLightModeliv", {GlEnumName(parameter), Values(values, parameter)}),
                  __builtin_return_address(0));
    __real_glLightModeliv(parameter, values);
}
void __real_glFogf(GLenum parameter, GLfloat value);
void __wrap_glFogf(GLenum parameter, GLfloat value) {
    // GL_FOG_* names also serve for both setting and querying. FogValue is used rather than Number
    // because GL_FOG_MODE may arrive as a float.
    NoteStateCall(QueriedSettings({parameter}),
                  CallText("glFogf", {GlEnumName(parameter), FogValue(parameter, value)}),
                  __builtin_return_address(0));
    __real_glFogf(parameter, value);
}
void __real_glFogi(GLenum parameter, GLint value);
void __wrap_glFogi(GLenum parameter, GLint value) {
    NoteStateCall(QueriedSettings({parameter}),
                  CallText("glFogi", {GlEnumName(parameter), FogValue(parameter, value)}),
                  __builtin_return_address(0));
    __real_glFogi(parameter, value);
}
void __real_glFogfv(GLenum parameter, const GLfloat* values);
void __wrap_glFogfv(GLenum parameter, const GLfloat* values) {
    // GL_FOG_COLOR needs an array form, but one-value parameters may come this way too and keep
    // their braces: a density of 0.05 reads {0.05}.
    NoteStateCall(QueriedSettings({parameter}),
                  CallText("glFogfv", {GlEnumName(parameter), Values(values, parameter)}),
                  __builtin_return_address(0));
    __real_glFogfv(parameter, values);
}
void __real_glFogiv(GLenum parameter, const GLint* values);
void __wrap_glFogiv(GLenum parameter, const GLint* values) {
    NoteStateCall(QueriedSettings({parameter}),
                  CallText("glFogiv", {GlEnumName(parameter), Values(values, parameter)}),
                  __builtin_return_address(0));
    __real_glFogiv(parameter, values);
}
// A colour's alpha is noted: blending by it changes nothing where every colour drawn is opaque.
void __real_glColor4b(GLbyte red, GLbyte green, GLbyte blue, GLbyte alpha);
// Notes a number only, with no setting or call text. The signed byte is scaled so that 127 gives
// 1.0 and 64 about 0.504; a negative alpha stays negative.
void __wrap_glColor4b(GLbyte red, GLbyte green, GLbyte blue, GLbyte alpha) {
    NoteColourAlpha(static_cast<double>(alpha) / 127.0);
    __real_glColor4b(red, green, blue, alpha);
}
void __real_glColor4bv(const GLbyte* colour);
void __wrap_glColor4bv(const GLbyte* colour) {
    // The null check guards only the read of the fourth component; the pointer goes on to the real
    // call either way.
    if (colour != nullptr) NoteColourAlpha(static_cast<double>(colour[3]) / 127.0);
    __real_glColor4bv(colour);
}
void __real_glColor4d(GLdouble red, GLdouble green, GLdouble blue, GLdouble alpha);
void __wrap_glColor4d(GLdouble red, GLdouble green, GLdouble blue, GLdouble alpha) {
    // Floating-point alphas are noted as passed, neither scaled nor clamped: 1.5 stays 1.5.
    NoteColourAlpha(static_cast<double>(alpha));
    __real_glColor4d(red, green, blue, alpha);
}
void __real_glColor4dv(const GLdouble* colour);
void __wrap_glColor4dv(const GLdouble* colour) {
    if (colour != nullptr) NoteColourAlpha(static_cast<double>(colour[3]));
    __real_glColor4dv(colour);
}
void __real_glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void __wrap_glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    NoteColourAlpha(static_cast<double>(alpha));
    __real_glColor4f(red, green, blue, alpha);
}
void __real_glColor4fv(const GLfloat* colour);
void __wrap_glColor4fv(const GLfloat* colour) {
    if (colour != nullptr) NoteColourAlpha(static_cast<double>(colour[3]));
    __real_glColor4fv(colour);
}
void __real_glColor4i(GLint red, GLint green, GLint blue, GLint alpha);
void __wrap_glColor4i(GLint red, GLint green, GLint blue, GLint alpha) {
    NoteColourAlpha(static_cast<double>(alpha) / 2147483647.0);
    __real_glColor4i(red, green, blue, alpha);
}
void __real_glColor4iv(const GLint* colour);
void __wrap_glColor4iv(const GLint* colour) {
    if (colour != nullptr) NoteColourAlpha(static_cast<double>(colour[3]) / 2147483647.0);
    __real_glColor4iv(colour);
}
void __real_glColor4s(GLshort red, GLshort green, GLshort blue, GLshort alpha);
void __wrap_glColor4s(GLshort red, GLshort green, GLshort blue, GLshort alpha) {
    // 32767 is the largest GLshort and gives 1.0; 16384 gives about 0.5.
    NoteColourAlpha(static_cast<double>(alpha) / 32767.0);
    __real_glColor4s(red, green, blue, alpha);
}
void __real_glColor4sv(const GLshort* colour);
void __wrap_glColor4sv(const GLshort* colour) {
    if (colour != nullptr) NoteColourAlpha(static_cast<double>(colour[3]) / 32767.0);
    __real_glColor4sv(colour);
}
void __real_glColor4ub(GLubyte red, GLubyte green, GLubyte blue, GLubyte alpha);
void __wrap_glColor4ub(GLubyte red, GLubyte green, GLubyte blue, GLubyte alpha) {
    // The divisor must follow the parameter's type: 255 gives 1.0 and 128 about 0.502, whereas the
    // signed form's 127 would turn 255 into about 2.008.
    NoteColourAlpha(static_cast<double>(alpha) / 255.0);
    __real_glColor4ub(red, green, blue, alpha);
}
void __real_glColor4ubv(const GLubyte* colour);
void __wrap_glColor4ubv(const GLubyte* colour) {
    if (colour != nullptr) NoteColourAlpha(static_cast<double>(colour[3]) / 255.0);
    __real_glColor4ubv(colour);
}
void __real_glColor4ui(GLuint red, GLuint green, GLuint blue, GLuint alpha);
void __wrap_glColor4ui(GLuint red, GLuint green, GLuint blue, GLuint alpha) {
    // The divisor is a double because a float would round it to 4294967296, and the largest alpha
    // would then come out just below 1.0.
    NoteColourAlpha(static_cast<double>(alpha) / 4294967295.0);
    __real_glColor4ui(red, green, blue, alpha);
}
void __real_glColor4uiv(const GLuint* colour);
void __wrap_glColor4uiv(const GLuint* colour) {
    if (colour != nullptr) NoteColourAlpha(static_cast<double>(colour[3]) / 4294967295.0);
    __real_glColor4uiv(colour);
}
void __real_glColor4us(GLushort red, GLushort green, GLushort blue, GLushort alpha);
void __wrap_glColor4us(GLushort red, GLushort green, GLushort blue, GLushort alpha) {
    // 65535 gives exactly 1.0, while 65534 gives about 0.99998, so even one step below opaque is
    // noted as less than 1.
    NoteColourAlpha(static_cast<double>(alpha) / 65535.0);
    __real_glColor4us(red, green, blue, alpha);
}
void __real_glColor4usv(const GLushort* colour);
void __wrap_glColor4usv(const GLushort* colour) {
    if (colour != nullptr) NoteColourAlpha(static_cast<double>(colour[3]) / 65535.0);
    __real_glColor4usv(colour);
}
void __real_glPopAttrib();
void __wrap_glPopAttrib() {
    // One pop can restore many values, and which ones depends on the mask given to the matching
    // glPushAttrib, so no settings are named here. The note is made before the real call, while GL
    // still holds the values about to be replaced.
    NoteStateRestored("glPopAttrib()", __builtin_return_address(0));
    __real_glPopAttrib();
}

}  // extern "C"
// NOLINTEND(readability-identifier-naming)
