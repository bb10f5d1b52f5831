// Linker wrappers (-Wl,--wrap=NAME) around the GL and GLU calls a frame log follows: the camera,
// glBegin/glEnd and every glVertex form, the matrix stack and the clear. Each forwards to the real
// call and logs it through frame_log.cpp. The wrapped names are listed in this folder's
// CMakeLists.txt; a name wrapped there must be defined here.
#include <GL/gl.h>

#include "observe/frame_log.h"

// The linker fixes these names.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

// Declared but defined nowhere in the sources: with --wrap the linker binds __real_gluLookAt to
// the library's gluLookAt. Calling gluLookAt by its plain name from here would lead back into the
// wrapper and recurse without end.
void __real_gluLookAt(GLdouble eye_x, GLdouble eye_y, GLdouble eye_z, GLdouble centre_x, GLdouble centre_y,
                      GLdouble centre_z, GLdouble up_x, GLdouble up_y, GLdouble up_z);
void __wrap_gluLookAt(GLdouble eye_x, GLdouble eye_y, GLdouble eye_z, GLdouble centre_x, GLdouble centre_y,
                      GLdouble centre_z, GLdouble up_x, GLdouble up_y, GLdouble up_z) {
    // The braces fill the array in gluLookAt's own order: eye, centre, up. The return address has
    // to be taken in this function; taken one level deeper, it would point into this wrapper and
    // not at the scene's line.
    ObserveLookAt(__real_gluLookAt, {eye_x, eye_y, eye_z, centre_x, centre_y, centre_z, up_x, up_y, up_z},
                  __builtin_return_address(0));
}

void __real_glBegin(GLenum mode);
// Blocks are logged without a call address, so none is passed on.
void __wrap_glBegin(GLenum mode) { ObserveBegin(__real_glBegin, mode); }
void __real_glEnd();
void __wrap_glEnd() { ObserveEnd(__real_glEnd); }

void __real_glPushMatrix();
// The flag tells the shared function which of the two it is running, and with that the name it
// logs and the stack error it looks for.
void __wrap_glPushMatrix() { ObserveMatrixStack(__real_glPushMatrix, true, __builtin_return_address(0)); }
void __real_glPopMatrix();
void __wrap_glPopMatrix() { ObserveMatrixStack(__real_glPopMatrix, false, __builtin_return_address(0)); }

void __real_glClear(GLbitfield mask);
void __wrap_glClear(GLbitfield mask) { ObserveClear(__real_glClear, mask); }

void __real_glVertex2d(GLdouble x, GLdouble y);
// Each glVertex wrapper counts first and then forwards its arguments untouched. One call is one
// vertex whatever its form, so a glBegin(GL_TRIANGLES) block with three calls ends with vertices
// at 3. A call outside a block is forwarded but not counted.
void __wrap_glVertex2d(GLdouble x, GLdouble y) {
    ObserveVertex();
    __real_glVertex2d(x, y);
}
void __real_glVertex2dv(const GLdouble* v);
// The pointer forms hand the pointer on without reading it, so how many numbers it must hold is
// between the caller and GL: two here, three or four in the forms below.
void __wrap_glVertex2dv(const GLdouble* v) {
    ObserveVertex();
    __real_glVertex2dv(v);
}
// C linkage carries no parameter types, so the linker can't notice a wrong one. Each pair must
// match GL's declaration exactly: GLdouble here in place of GLfloat would still link and pass
// garbage coordinates.
void __real_glVertex2f(GLfloat x, GLfloat y);
void __wrap_glVertex2f(GLfloat x, GLfloat y) {
    ObserveVertex();
    __real_glVertex2f(x, y);
}
void __real_glVertex2fv(const GLfloat* v);
void __wrap_glVertex2fv(const GLfloat* v) {
    ObserveVertex();
    __real_glVertex2fv(v);
}
void __real_glVertex2i(GLint x, GLint y);
void __wrap_glVertex2i(GLint x, GLint y) {
    ObserveVertex();
    __real_glVertex2i(x, y);
}
void __real_glVertex2iv(const GLint* v);
void __wrap_glVertex2iv(const GLint* v) {
    ObserveVertex();
    __real_glVertex2iv(v);
}
void __real_glVertex2s(GLshort x, GLshort y);
// Short and integer coordinates go on in their own type; GL converts them itself, so nothing is
// rounded on the way.
void __wrap_glVertex2s(GLshort x, GLshort y) {
    ObserveVertex();
    __real_glVertex2s(x, y);
}
void __real_glVertex2sv(const GLshort* v);
void __wrap_glVertex2sv(const GLshort* v) {
    ObserveVertex();
    __real_glVertex2sv(v);
}
void __real_glVertex3d(GLdouble x, GLdouble y, GLdouble z);
void __wrap_glVertex3d(GLdouble x, GLdouble y, GLdouble z) {
    ObserveVertex();
    __real_glVertex3d(x, y, z);
}
void __real_glVertex3dv(const GLdouble* v);
void __wrap_glVertex3dv(const GLdouble* v) {
    ObserveVertex();
    __real_glVertex3dv(v);
}
// A form left unwrapped would still draw but go uncounted, and its block would seem to have fewer
// vertices than it has.
void __real_glVertex3f(GLfloat x, GLfloat y, GLfloat z);
void __wrap_glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    ObserveVertex();
    __real_glVertex3f(x, y, z);
}
void __real_glVertex3fv(const GLfloat* v);
void __wrap_glVertex3fv(const GLfloat* v) {
    ObserveVertex();
    __real_glVertex3fv(v);
}
void __real_glVertex3i(GLint x, GLint y, GLint z);
void __wrap_glVertex3i(GLint x, GLint y, GLint z) {
    ObserveVertex();
    __real_glVertex3i(x, y, z);
}
void __real_glVertex3iv(const GLint* v);
void __wrap_glVertex3iv(const GLint* v) {
    ObserveVertex();
    __real_glVertex3iv(v);
}
void __real_glVertex3s(GLshort x, GLshort y, GLshort z);
void __wrap_glVertex3s(GLshort x, GLshort y, GLshort z) {
    ObserveVertex();
    __real_glVertex3s(x, y, z);
}
void __real_glVertex3sv(const GLshort* v);
void __wrap_glVertex3sv(const GLshort* v) {
    ObserveVertex();
    __real_glVertex3sv(v);
}
void __real_glVertex4d(GLdouble x, GLdouble y, GLdouble z, GLdouble w);
// The fourth coordinate doesn't affect the count: glVertex4d(2, 4, 6, 2) is the point (1, 2, 3)
// and still one vertex.
void __wrap_glVertex4d(GLdouble x, GLdouble y, GLdouble z, GLdouble w) {
    ObserveVertex();
    __real_glVertex4d(x, y, z, w);
}
void __real_glVertex4dv(const GLdouble* v);
void __wrap_glVertex4dv(const GLdouble* v) {
    ObserveVertex();
    __real_glVertex4dv(v);
}
void __real_glVertex4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w);
void __wrap_glVertex4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
    ObserveVertex();
    __real_glVertex4f(x, y, z, w);
}
void __real_glVertex4fv(const GLfloat* v);
void __wrap_glVertex4fv(const GLfloat* v) {
    ObserveVertex();
    __real_glVertex4fv(v);
}
void __real_glVertex4i(GLint x, GLint y, GLint z, GLint w);
void __wrap_glVertex4i(GLint x, GLint y, GLint z, GLint w) {
    ObserveVertex();
    __real_glVertex4i(x, y, z, w);
}
void __real_glVertex4iv(const GLint* v);
void __wrap_glVertex4iv(const GLint* v) {
    ObserveVertex();
    __real_glVertex4iv(v);
}
void __real_glVertex4s(GLshort x, GLshort y, GLshort z, GLshort w);
void __wrap_glVertex4s(GLshort x, GLshort y, GLshort z, GLshort w) {
    ObserveVertex();
    __real_glVertex4s(x, y, z, w);
}
void __real_glVertex4sv(const GLshort* v);
// A new glVertex form needs the same three parts as this one: the __real_ declaration, the
// wrapper, and its name in the wrapped list.
void __wrap_glVertex4sv(const GLshort* v) {
    ObserveVertex();
    __real_glVertex4sv(v);
}

}  // extern "C"
// NOLINTEND(readability-identifier-naming)
