// Linker wrappers (-Wl,--wrap=NAME) around the calls that change a matrix or choose which one changes,
// beside glPushMatrix, glPopMatrix and gluLookAt in frame_wrappers.cpp. Each runs the real call and,
// while a frame is logged, files it with its arguments and where it was called. GLU's own calls to GL
// inside gluPerspective are not seen (they are inside libGLU), so each GLU call is seen once, as
// itself. The wrapped names are listed in this folder's CMakeLists.txt.
#include <GL/gl.h>

#include <vector>

#include "observe/frame_log.h"

namespace {

// A matrix as GL takes it, column by column, turned into its 16 numbers row by row.
template <typename Number>
std::vector<double> RowsOfColumnMajor(const Number* m) {
    std::vector<double> rows;
    rows.reserve(16);
    for (int row = 0; row < 4; ++row) {
        // The number at a given row and column sits at column * 4 + row. A translation, which GL
        // keeps in m[12], m[13] and m[14], therefore lands at places 3, 7 and 11 of the result,
        // the ends of the first three rows.
        for (int column = 0; column < 4; ++column) rows.push_back(static_cast<double>(m[column * 4 + row]));
    }
    return rows;
}

// The transpose forms already pass their numbers row by row, so a plain copy is enough. The same
// matrix given to glLoadMatrixf and, transposed, to glLoadTransposeMatrixf is logged with the same
// 16 numbers.
template <typename Number>
std::vector<double> RowsOfRowMajor(const Number* m) {
    return std::vector<double>(m, m + 16);
}

}  // namespace

// The linker fixes these names. The return address is read in each wrapper itself: it is where the
// scene called.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

void __real_glMatrixMode(GLenum mode);
// Every wrapper here keeps one order: StartMatrixCall files older errors and reads the mode, the
// real call runs, and FinishMatrixCall files the errors it raised. With the real call moved out of
// the middle, errors would be filed under the wrong call.
void __wrap_glMatrixMode(GLenum mode) {
    const MatrixCallStart start = StartMatrixCall("glMatrixMode");
    __real_glMatrixMode(mode);
    // Going from modelview to projection logs mode 5888 (GL_MODELVIEW) with the argument 5889
    // (GL_PROJECTION). The cast is needed because braces refuse an implicit conversion from
    // integer to double.
    if (start.observed)
        FinishMatrixCall(start, "glMatrixMode", {static_cast<double>(mode)}, __builtin_return_address(0));
}

void __real_glLoadIdentity();
void __wrap_glLoadIdentity() {
    const MatrixCallStart start = StartMatrixCall("glLoadIdentity");
    __real_glLoadIdentity();
    // The empty list is what gets logged; the identity itself isn't written out, the name says it.
    if (start.observed) FinishMatrixCall(start, "glLoadIdentity", {}, __builtin_return_address(0));
}

void __real_glLoadMatrixf(const GLfloat* m);
// The real call gets the caller's pointer, not the reordered copy, which is for the log alone. The
// copy is made after the call, which is sound because GL only reads the matrix.
void __wrap_glLoadMatrixf(const GLfloat* m) {
    const MatrixCallStart start = StartMatrixCall("glLoadMatrixf");
    __real_glLoadMatrixf(m);
    if (start.observed)
        FinishMatrixCall(start, "glLoadMatrixf", RowsOfColumnMajor(m), __builtin_return_address(0));
}
void __real_glLoadMatrixd(const GLdouble* m);
// Float and double forms are logged under their own names, so a reader of the log that looks for a
// loaded matrix must check both, and the transpose forms too.
void __wrap_glLoadMatrixd(const GLdouble* m) {
    const MatrixCallStart start = StartMatrixCall("glLoadMatrixd");
    __real_glLoadMatrixd(m);
    if (start.observed)
        FinishMatrixCall(start, "glLoadMatrixd", RowsOfColumnMajor(m), __builtin_return_address(0));
}
void __real_glMultMatrixf(const GLfloat* m);
// What is logged is the factor passed in, not the product that GL then holds. To get the current
// matrix, the calls have to be replayed in order.
void __wrap_glMultMatrixf(const GLfloat* m) {
    const MatrixCallStart start = StartMatrixCall("glMultMatrixf");
    __real_glMultMatrixf(m);
    if (start.observed)
        FinishMatrixCall(start, "glMultMatrixf", RowsOfColumnMajor(m), __builtin_return_address(0));
}
void __real_glMultMatrixd(const GLdouble* m);
void __wrap_glMultMatrixd(const GLdouble* m) {
    const MatrixCallStart start = StartMatrixCall("glMultMatrixd");
    __real_glMultMatrixd(m);
    if (start.observed)
        FinishMatrixCall(start, "glMultMatrixd", RowsOfColumnMajor(m), __builtin_return_address(0));
}

void __real_glLoadTransposeMatrixf(const GLfloat* m);
// Here the layout differs, so the helper must be RowsOfRowMajor. The other one would compile just
// as well and log the matrix transposed.
void __wrap_glLoadTransposeMatrixf(const GLfloat* m) {
    const MatrixCallStart start = StartMatrixCall("glLoadTransposeMatrixf");
    __real_glLoadTransposeMatrixf(m);
    if (start.observed)
        FinishMatrixCall(start, "glLoadTransposeMatrixf", RowsOfRowMajor(m), __builtin_return_address(0));
}
void __real_glLoadTransposeMatrixd(const GLdouble* m);
void __wrap_glLoadTransposeMatrixd(const GLdouble* m) {
    const MatrixCallStart start = StartMatrixCall("glLoadTransposeMatrixd");
    __real_glLoadTransposeMatrixd(m);
    if (start.observed)
        FinishMatrixCall(start, "glLoadTransposeMatrixd", RowsOfRowMajor(m), __builtin_return_address(0));
}
void __real_glMultTransposeMatrixf(const GLfloat* m);
void __wrap_glMultTransposeMatrixf(const GLfloat* m) {
    const MatrixCallStart start = StartMatrixCall("glMultTransposeMatrixf");
    __real_glMultTransposeMatrixf(m);
    if (start.observed)
        FinishMatrixCall(start, "glMultTransposeMatrixf", RowsOfRowMajor(m), __builtin_return_address(0));
}
void __real_glMultTransposeMatrixd(const GLdouble* m);
void __wrap_glMultTransposeMatrixd(const GLdouble* m) {
    const MatrixCallStart start = StartMatrixCall("glMultTransposeMatrixd");
    __real_glMultTransposeMatrixd(m);
    if (start.observed)
        FinishMatrixCall(start, "glMultTransposeMatrixd", RowsOfRowMajor(m), __builtin_return_address(0));
}

void __real_glTranslatef(GLfloat x, GLfloat y, GLfloat z);
// Widening a float to double is exact, so the log shows the value GL was given: 0.1f appears as
// about 0.100000001, not 0.1.
void __wrap_glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    const MatrixCallStart start = StartMatrixCall("glTranslatef");
    __real_glTranslatef(x, y, z);
    if (start.observed) FinishMatrixCall(start, "glTranslatef", {x, y, z}, __builtin_return_address(0));
}
void __real_glTranslated(GLdouble x, GLdouble y, GLdouble z);
void __wrap_glTranslated(GLdouble x, GLdouble y, GLdouble z) {
    const MatrixCallStart start = StartMatrixCall("glTranslated");
    __real_glTranslated(x, y, z);
    if (start.observed) FinishMatrixCall(start, "glTranslated", {x, y, z}, __builtin_return_address(0));
}
void __real_glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
// The angle comes first and is in degrees. The axis is logged as passed, though GL normalizes it:
// glRotatef(90, 0, 0, 2) keeps its 2 but turns the same as an axis of length 1.
void __wrap_glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
    const MatrixCallStart start = StartMatrixCall("glRotatef");
    __real_glRotatef(angle, x, y, z);
    if (start.observed) FinishMatrixCall(start, "glRotatef", {angle, x, y, z}, __builtin_return_address(0));
}
void __real_glRotated(GLdouble angle, GLdouble x, GLdouble y, GLdouble z);
void __wrap_glRotated(GLdouble angle, GLdouble x, GLdouble y, GLdouble z) {
    const MatrixCallStart start = StartMatrixCall("glRotated");
    __real_glRotated(angle, x, y, z);
    if (start.observed) FinishMatrixCall(start, "glRotated", {angle, x, y, z}, __builtin_return_address(0));
}
void __real_glScalef(GLfloat x, GLfloat y, GLfloat z);
// A factor of 0 raises no GL error, so a scale that flattens everything is logged like any other
// call, with raised_error false.
void __wrap_glScalef(GLfloat x, GLfloat y, GLfloat z) {
    const MatrixCallStart start = StartMatrixCall("glScalef");
    __real_glScalef(x, y, z);
    if (start.observed) FinishMatrixCall(start, "glScalef", {x, y, z}, __builtin_return_address(0));
}
void __real_glScaled(GLdouble x, GLdouble y, GLdouble z);
void __wrap_glScaled(GLdouble x, GLdouble y, GLdouble z) {
    const MatrixCallStart start = StartMatrixCall("glScaled");
    __real_glScaled(x, y, z);
    if (start.observed) FinishMatrixCall(start, "glScaled", {x, y, z}, __builtin_return_address(0));
}

void __real_glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_plane,
                    GLdouble far_plane);
// Equal planes, such as left and right both 1, make GL raise GL_INVALID_VALUE and leave the matrix
// alone. The call is still logged, with raised_error true, and a replay has to skip it.
void __wrap_glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_plane,
                    GLdouble far_plane) {
    const MatrixCallStart start = StartMatrixCall("glOrtho");
    __real_glOrtho(left, right, bottom, top, near_plane, far_plane);
    if (start.observed)
        FinishMatrixCall(start, "glOrtho", {left, right, bottom, top, near_plane, far_plane},
                         __builtin_return_address(0));
}
void __real_glFrustum(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_plane,
                      GLdouble far_plane);
// Takes the same six numbers as glOrtho, but GL also refuses a near or far distance that isn't
// positive.
void __wrap_glFrustum(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble near_plane,
                      GLdouble far_plane) {
    const MatrixCallStart start = StartMatrixCall("glFrustum");
    __real_glFrustum(left, right, bottom, top, near_plane, far_plane);
    if (start.observed)
        FinishMatrixCall(start, "glFrustum", {left, right, bottom, top, near_plane, far_plane},
                         __builtin_return_address(0));
}
void __real_gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble near_plane, GLdouble far_plane);
// Logged as its four arguments, with the vertical angle in degrees, and not as the frustum GLU
// works out from them. The logged mode tells whether it was applied to the projection matrix or,
// say, to the modelview.
void __wrap_gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble near_plane, GLdouble far_plane) {
    const MatrixCallStart start = StartMatrixCall("gluPerspective");
    __real_gluPerspective(fovy, aspect, near_plane, far_plane);
    if (start.observed)
        FinishMatrixCall(start, "gluPerspective", {fovy, aspect, near_plane, far_plane},
                         __builtin_return_address(0));
}

}  // extern "C"
// NOLINTEND(readability-identifier-naming)
