// Linker wrappers (-Wl,--wrap=NAME) around GLUT's shape functions: each records the call with its
// parameters and the GL state, then draws through the real function. The list of wrapped names is in
// this folder's CMakeLists.txt; a name wrapped there must be defined here.
#include <GL/freeglut.h>

#include <initializer_list>

#include "observe/solid_recorder.h"

namespace {

// Counts are ints in GLUT's interface; the recorder keeps every parameter as a double.
double Count(int count) { return static_cast<double>(count); }

// Copies the braced list into a vector because RecordSolid takes its parameters by value. The
// empty default serves the shapes without arguments. Strings and vector are built even while
// recording is off, since RecordSolid tests the switch only once it has been called.
void Record(const char* kind, std::initializer_list<SolidParameter> parameters = {}) {
    RecordSolid(kind, std::vector<SolidParameter>(parameters));
}

}  // namespace

// The linker fixes these names.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

// With --wrap the linker binds each __real_ name to GLUT's own function, so these are declared but
// not defined here. Calling glutSolidCube itself from its wrapper would be redirected to the
// wrapper again and recurse without end. C linkage carries no parameter types, so a signature that
// disagrees with GLUT's would still link; keep them matched by hand.
void __real_glutSolidCube(double size);
void __real_glutWireCube(double size);
void __real_glutSolidSphere(double radius, GLint slices, GLint stacks);
void __real_glutWireSphere(double radius, GLint slices, GLint stacks);
void __real_glutSolidCone(double base, double height, GLint slices, GLint stacks);
void __real_glutWireCone(double base, double height, GLint slices, GLint stacks);
void __real_glutSolidTorus(double inner_radius, double outer_radius, GLint sides, GLint rings);
void __real_glutWireTorus(double inner_radius, double outer_radius, GLint sides, GLint rings);
void __real_glutSolidTeapot(double size);
void __real_glutWireTeapot(double size);
void __real_glutSolidTetrahedron();
void __real_glutWireTetrahedron();
void __real_glutSolidOctahedron();
void __real_glutWireOctahedron();
void __real_glutSolidDodecahedron();
void __real_glutWireDodecahedron();
void __real_glutSolidIcosahedron();
void __real_glutWireIcosahedron();
void __real_glutSolidRhombicDodecahedron();
void __real_glutWireRhombicDodecahedron();
void __real_glutSolidCylinder(double radius, double height, GLint slices, GLint stacks);
void __real_glutWireCylinder(double radius, double height, GLint slices, GLint stacks);
void __real_glutSolidTeacup(double size);
void __real_glutWireTeacup(double size);
void __real_glutSolidTeaspoon(double size);
void __real_glutWireTeaspoon(double size);
void __real_glutSolidSierpinskiSponge(int num_levels, double offset[3], double scale);
void __real_glutWireSierpinskiSponge(int num_levels, double offset[3], double scale);

// Recording comes first so that the saved matrix and colour are those the shape is about to be
// drawn with. It reads GL state, so the call must not sit between glBegin and glEnd. The size is
// the raw argument: DrawPillar's cube is recorded as size 2, and its height of 10 shows only
// through the scale of 5 in the recorded modelview.
void __wrap_glutSolidCube(double size) {
    Record("cube", {{"size", size}});
    __real_glutSolidCube(size);
}
// The "wire" prefix is what tells an outline from its solid twin in the record, since both carry
// the same parameter names.
void __wrap_glutWireCube(double size) {
    Record("wire cube", {{"size", size}});
    __real_glutWireCube(size);
}

void __wrap_glutSolidSphere(double radius, GLint slices, GLint stacks) {
    // Count is needed inside the braces: turning an int variable into a double is a narrowing
    // conversion, which list initialisation rejects. The walking figure's head,
    // glutSolidSphere(2.0, 10, 10), is kept as radius 2.0, slices 10.0 and stacks 10.0, while the
    // real call still gets the ints.
    Record("sphere", {{"radius", radius}, {"slices", Count(slices)}, {"stacks", Count(stacks)}});
    __real_glutSolidSphere(radius, slices, stacks);
}
void __wrap_glutWireSphere(double radius, GLint slices, GLint stacks) {
    Record("wire sphere", {{"radius", radius}, {"slices", Count(slices)}, {"stacks", Count(stacks)}});
    __real_glutWireSphere(radius, slices, stacks);
}

// The first length is stored as "base", so Parameter("radius") finds nothing on a cone.
void __wrap_glutSolidCone(double base, double height, GLint slices, GLint stacks) {
    Record("cone",
           {{"base", base}, {"height", height}, {"slices", Count(slices)}, {"stacks", Count(stacks)}});
    __real_glutSolidCone(base, height, slices, stacks);
}
void __wrap_glutWireCone(double base, double height, GLint slices, GLint stacks) {
    Record("wire cone",
           {{"base", base}, {"height", height}, {"slices", Count(slices)}, {"stacks", Count(stacks)}});
    __real_glutWireCone(base, height, slices, stacks);
}

// Lookups need the full name, space included: "inner radius" is found, plain "radius" is not.
// Sides and rings stand where other shapes have slices and stacks.
void __wrap_glutSolidTorus(double inner_radius, double outer_radius, GLint sides, GLint rings) {
    Record("torus", {{"inner radius", inner_radius},
                     {"outer radius", outer_radius},
                     {"sides", Count(sides)},
                     {"rings", Count(rings)}});
    __real_glutSolidTorus(inner_radius, outer_radius, sides, rings);
}
void __wrap_glutWireTorus(double inner_radius, double outer_radius, GLint sides, GLint rings) {
    Record("wire torus", {{"inner radius", inner_radius},
                          {"outer radius", outer_radius},
                          {"sides", Count(sides)},
                          {"rings", Count(rings)}});
    __real_glutWireTorus(inner_radius, outer_radius, sides, rings);
}

void __wrap_glutSolidTeapot(double size) {
    Record("teapot", {{"size", size}});
    __real_glutSolidTeapot(size);
}
void __wrap_glutWireTeapot(double size) {
    Record("wire teapot", {{"size", size}});
    __real_glutWireTeapot(size);
}

// With an empty list, Parameter returns nothing for every name; the drawn size can be worked out
// only from the recorded modelview.
void __wrap_glutSolidTetrahedron() {
    Record("tetrahedron");
    __real_glutSolidTetrahedron();
}
void __wrap_glutWireTetrahedron() {
    Record("wire tetrahedron");
    __real_glutWireTetrahedron();
}
void __wrap_glutSolidOctahedron() {
    Record("octahedron");
    __real_glutSolidOctahedron();
}
void __wrap_glutWireOctahedron() {
    Record("wire octahedron");
    __real_glutWireOctahedron();
}
void __wrap_glutSolidDodecahedron() {
    Record("dodecahedron");
    __real_glutSolidDodecahedron();
}
void __wrap_glutWireDodecahedron() {
    Record("wire dodecahedron");
    __real_glutWireDodecahedron();
}
void __wrap_glutSolidIcosahedron() {
    Record("icosahedron");
    __real_glutSolidIcosahedron();
}
void __wrap_glutWireIcosahedron() {
    Record("wire icosahedron");
    __real_glutWireIcosahedron();
}
// Compare kinds as whole strings: a substring search for "dodecahedron" would pick up this shape
// too.
void __wrap_glutSolidRhombicDodecahedron() {
    Record("rhombic dodecahedron");
    __real_glutSolidRhombicDodecahedron();
}
void __wrap_glutWireRhombicDodecahedron() {
    Record("wire rhombic dodecahedron");
    __real_glutWireRhombicDodecahedron();
}

// Here the first length is "radius", where the cone has "base".
void __wrap_glutSolidCylinder(double radius, double height, GLint slices, GLint stacks) {
    Record("cylinder",
           {{"radius", radius}, {"height", height}, {"slices", Count(slices)}, {"stacks", Count(stacks)}});
    __real_glutSolidCylinder(radius, height, slices, stacks);
}
void __wrap_glutWireCylinder(double radius, double height, GLint slices, GLint stacks) {
    Record("wire cylinder",
           {{"radius", radius}, {"height", height}, {"slices", Count(slices)}, {"stacks", Count(stacks)}});
    __real_glutWireCylinder(radius, height, slices, stacks);
}

void __wrap_glutSolidTeacup(double size) {
    Record("teacup", {{"size", size}});
    __real_glutSolidTeacup(size);
}
void __wrap_glutWireTeacup(double size) {
    Record("wire teacup", {{"size", size}});
    __real_glutWireTeacup(size);
}
void __wrap_glutSolidTeaspoon(double size) {
    Record("teaspoon", {{"size", size}});
    __real_glutSolidTeaspoon(size);
}
void __wrap_glutWireTeaspoon(double size) {
    Record("wire teaspoon", {{"size", size}});
    __real_glutWireTeaspoon(size);
}

// Each entry holds a single double, so the offset is split into x, y and z. The array parameter is
// really a pointer whose three elements are read here even while recording is off, so it must
// point to at least three doubles on every call.
void __wrap_glutSolidSierpinskiSponge(int num_levels, double offset[3], double scale) {
    Record("sierpinski sponge", {{"levels", Count(num_levels)},
                                 {"offset x", offset[0]},
                                 {"offset y", offset[1]},
                                 {"offset z", offset[2]},
                                 {"scale", scale}});
    __real_glutSolidSierpinskiSponge(num_levels, offset, scale);
}
void __wrap_glutWireSierpinskiSponge(int num_levels, double offset[3], double scale) {
    Record("wire sierpinski sponge", {{"levels", Count(num_levels)},
                                      {"offset x", offset[0]},
                                      {"offset y", offset[1]},
                                      {"offset z", offset[2]},
                                      {"scale", scale}});
    __real_glutWireSierpinskiSponge(num_levels, offset, scale);
}

}  // extern "C"
// NOLINTEND(readability-identifier-naming)
