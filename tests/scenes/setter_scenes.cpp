// Scenes that call each of the state setters the snapshot tool wraps, put into the open slots 10 to 15
// of a copy of tovrel-snap that links with -Wl,--wrap for Display10 ... Display15 (their mangled
// names): colours and diffuse materials of alphas on either side of 1 given inside glBegin/glEnd
// blocks drawn with blending on, a setting restored by glPopAttrib, and the fog, light, material and
// rasterising settings each set by a call of its own. Every call sits on a line of its own, found there
// by its text.
#include <climits>

#include "slot_scenes.h"

namespace {

void Start() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAt(5.0, 10.0, 50.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
}

// Each colour call with its type's largest alpha, then with the one just below it.
constexpr GLbyte kByteColour[2][4] = {{0, 0, 0, 127}, {0, 0, 0, 126}};
constexpr GLshort kShortColour[2][4] = {{0, 0, 0, 32767}, {0, 0, 0, 32766}};
constexpr GLint kIntColour[2][4] = {{0, 0, 0, INT_MAX}, {0, 0, 0, INT_MAX - 1}};
constexpr GLubyte kUnsignedByteColour[2][4] = {{0, 0, 0, 255}, {0, 0, 0, 254}};
constexpr GLushort kUnsignedShortColour[2][4] = {{0, 0, 0, 65535}, {0, 0, 0, 65534}};
constexpr GLuint kUnsignedIntColour[2][4] = {{0, 0, 0, UINT_MAX}, {0, 0, 0, UINT_MAX - 1}};
constexpr GLfloat kFloatColour[2][4] = {{0.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f, 0.99f}};
constexpr GLdouble kDoubleColour[2][4] = {{0.0, 0.0, 0.0, 1.0}, {0.0, 0.0, 0.0, 0.99}};

using Call = void (*)();
const Call kColourCalls[] = {
    [] { glColor4b(0, 0, 0, 127); },
    [] { glColor4b(0, 0, 0, 126); },
    [] { glColor4bv(kByteColour[0]); },
    [] { glColor4bv(kByteColour[1]); },
    [] { glColor4s(0, 0, 0, 32767); },
    [] { glColor4s(0, 0, 0, 32766); },
    [] { glColor4sv(kShortColour[0]); },
    [] { glColor4sv(kShortColour[1]); },
    [] { glColor4i(0, 0, 0, INT_MAX); },
    [] { glColor4i(0, 0, 0, INT_MAX - 1); },
    [] { glColor4iv(kIntColour[0]); },
    [] { glColor4iv(kIntColour[1]); },
    [] { glColor4ub(0, 0, 0, 255); },
    [] { glColor4ub(0, 0, 0, 254); },
    [] { glColor4ubv(kUnsignedByteColour[0]); },
    [] { glColor4ubv(kUnsignedByteColour[1]); },
    [] { glColor4us(0, 0, 0, 65535); },
    [] { glColor4us(0, 0, 0, 65534); },
    [] { glColor4usv(kUnsignedShortColour[0]); },
    [] { glColor4usv(kUnsignedShortColour[1]); },
    [] { glColor4ui(0, 0, 0, UINT_MAX); },
    [] { glColor4ui(0, 0, 0, UINT_MAX - 1); },
    [] { glColor4uiv(kUnsignedIntColour[0]); },
    [] { glColor4uiv(kUnsignedIntColour[1]); },
    [] { glColor4f(0.0f, 0.0f, 0.0f, 1.0f); },
    [] { glColor4f(0.0f, 0.0f, 0.0f, 0.99f); },
    [] { glColor4fv(kFloatColour[0]); },
    [] { glColor4fv(kFloatColour[1]); },
    [] { glColor4d(0.0, 0.0, 0.0, 1.0); },
    [] { glColor4d(0.0, 0.0, 0.0, 0.99); },
    [] { glColor4dv(kDoubleColour[0]); },
    [] { glColor4dv(kDoubleColour[1]); },
};

constexpr GLfloat kOpaqueWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
constexpr GLfloat kHalfWhite[4] = {1.0f, 1.0f, 1.0f, 0.5f};
constexpr GLint kIntWhite[2][4] = {{INT_MAX, INT_MAX, INT_MAX, INT_MAX},
                                   {INT_MAX, INT_MAX, INT_MAX, INT_MAX - 1}};
const Call kMaterialCalls[] = {
    [] { glMaterialfv(GL_FRONT, GL_DIFFUSE, kHalfWhite); },
    [] { glMaterialfv(GL_FRONT, GL_DIFFUSE, kOpaqueWhite); },
    [] { glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, kHalfWhite); },
    [] { glMaterialfv(GL_FRONT, GL_AMBIENT, kHalfWhite); },
    [] { glMaterialfv(GL_FRONT, GL_SPECULAR, kHalfWhite); },
    [] { glMaterialiv(GL_FRONT, GL_DIFFUSE, kIntWhite[0]); },
    [] { glMaterialiv(GL_FRONT, GL_DIFFUSE, kIntWhite[1]); },
    [] { glMaterialiv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, kIntWhite[1]); },
};

constexpr GLint kLinearFog = GL_LINEAR;
constexpr GLfloat kFogEnd = 80.0f;
constexpr GLfloat kFogColour[4] = {0.5f, 0.25f, 0.0f, 1.0f};
constexpr GLfloat kExpSquaredFog = GL_EXP2;

constexpr GLfloat kLightPlace[4] = {0.0f, 10.0f, 0.0f, 1.0f};
constexpr GLfloat kSpotDirection[3] = {0.0f, -1.0f, 0.0f};
constexpr GLfloat kConstantAttenuation = 2.0f;
constexpr GLint kLinearAttenuation = 1;
constexpr GLint kRedLight[4] = {INT_MAX, 0, 0, INT_MAX};
constexpr GLfloat kModelAmbient[4] = {0.125f, 0.25f, 0.5f, 1.0f};
constexpr GLint kTwoSided = GL_TRUE;
constexpr GLfloat kOrange[4] = {1.0f, 0.5f, 0.25f, 1.0f};
constexpr GLfloat kBackShininess = 10.0f;
constexpr GLint kBackEmission[4] = {0, 0, 0, INT_MAX};

}  // namespace

// The linker fixes these names: __wrap_ and the mangled name of the slot's callback.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

// Unlit lines drawn with blending by alpha, one block a colour call: the call's colour, then an
// opaque one, which GL holds at glEnd.
void __wrap__Z9Display10v() {
    Start();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    for (const Call colour : kColourCalls) {
        glBegin(GL_LINES);
        colour();
        glVertex3f(0.0f, 0.0f, 0.0f);
        glVertex3f(10.0f, 0.0f, 0.0f);
        glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
        glVertex3f(0.0f, 0.0f, 0.0f);
        glVertex3f(0.0f, 10.0f, 0.0f);
        glEnd();
    }
    glDisable(GL_BLEND);
    Finish();
}

// Lit triangles drawn with blending by alpha, one block a material call: the call's material, then
// an opaque diffuse one, which GL holds at glEnd.
void __wrap__Z9Display11v() {
    Start();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    for (const Call material : kMaterialCalls) {
        glBegin(GL_TRIANGLES);
        material();
        glNormal3f(0.0f, 0.0f, 1.0f);
        glVertex3f(0.0f, 0.0f, 0.0f);
        glVertex3f(10.0f, 0.0f, 0.0f);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, kOpaqueWhite);
        glVertex3f(0.0f, 10.0f, 0.0f);
        glEnd();
    }
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    Finish();
}

// An outline mode set and taken back by glPopAttrib, then the shade model, the back faces' mode and
// the line width set after it.
void __wrap__Z9Display12v() {
    Start();
    glPushAttrib(GL_POLYGON_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glPopAttrib();
    glutSolidCube(2.0);
    glShadeModel(GL_FLAT);
    glPolygonMode(GL_BACK, GL_LINE);
    glLineWidth(3.0f);
    glutSolidCube(2.0);
    glShadeModel(GL_SMOOTH);
    glPolygonMode(GL_BACK, GL_FILL);
    Finish();
}

// Fog set by each of the fog calls, its mode three times over.
void __wrap__Z9Display13v() {
    Start();
    glEnable(GL_FOG);
    glFogiv(GL_FOG_MODE, &kLinearFog);
    glFogf(GL_FOG_START, 10.0f);
    glFogfv(GL_FOG_END, &kFogEnd);
    glFogi(GL_FOG_DENSITY, 2);
    glFogfv(GL_FOG_COLOR, kFogColour);
    glutSolidCube(2.0);
    glFogi(GL_FOG_MODE, GL_EXP);
    glutSolidCube(2.0);
    glFogfv(GL_FOG_MODE, &kExpSquaredFog);
    glutSolidCube(2.0);
    glFogf(GL_FOG_MODE, GL_LINEAR);
    glutSolidCube(2.0);
    glDisable(GL_FOG);
    Finish();
}

// A spot light and two-sided materials set by each of the light, light model and material calls,
// placed before the camera so that GL holds their places and directions as given.
void __wrap__Z9Display14v() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_POSITION, kLightPlace);
    glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 45.0f);
    glLighti(GL_LIGHT0, GL_SPOT_EXPONENT, 2);
    glLightfv(GL_LIGHT0, GL_SPOT_DIRECTION, kSpotDirection);
    glLightfv(GL_LIGHT0, GL_CONSTANT_ATTENUATION, &kConstantAttenuation);
    glLightiv(GL_LIGHT0, GL_LINEAR_ATTENUATION, &kLinearAttenuation);
    glLightiv(GL_LIGHT0, GL_DIFFUSE, kRedLight);
    glLightModelf(GL_LIGHT_MODEL_LOCAL_VIEWER, 1.0f);
    glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, kModelAmbient);
    glLightModeliv(GL_LIGHT_MODEL_TWO_SIDE, &kTwoSided);
    glMaterialf(GL_FRONT, GL_SHININESS, 20.0f);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, kOrange);
    glMaterialfv(GL_BACK, GL_SHININESS, &kBackShininess);
    glMaterialiv(GL_BACK, GL_EMISSION, kBackEmission);
    gluLookAt(5.0, 10.0, 50.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    glutSolidCube(2.0);
    glMateriali(GL_FRONT, GL_SHININESS, 5);
    glutSolidCube(2.0);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_FALSE);
    glDisable(GL_LIGHTING);
    Finish();
}

// Culling, offset, scissor, alpha, depth, blending, logic op, colour mask and colour material each set
// by its call, for a lit cube; then points of a size.
void __wrap__Z9Display15v() {
    Start();
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);
    glFrontFace(GL_CW);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 2.0f);
    glEnable(GL_SCISSOR_TEST);
    glScissor(10, 20, 300, 200);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.25f);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_COLOR_LOGIC_OP);
    glLogicOp(GL_XOR);
    glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_FALSE);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT, GL_DIFFUSE);
    glutSolidCube(2.0);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glPointSize(3.0f);
    glBegin(GL_POINTS);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glEnd();
    Finish();
}
}
// NOLINTEND(readability-identifier-naming)
