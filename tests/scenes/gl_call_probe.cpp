// A probe linked into a test build of tovrel-snap: its definitions of glClear, glFlush, glFinish,
// glReadPixels and glutSwapBuffers take the place of GL's and GLUT's for the tool (whose linker
// wrappers forward to these names), note each call that reaches the driver, and pass it on. Scene 3
// is wrapped too, to mark where each of its frames begins and ends. With $TOVREL_GL_PROBE_LOG naming
// a file, one line per event is appended to it: "begin", "end", "clear discard" or "clear draw" (the
// state of rasterizer discard at the clear), "flush", "finish", "read", and "swap" ... "swapped" around
// GLUT's own swap (which flushes), so that a test can tell those flushes from the scene's.
#include <GL/freeglut.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

void Note(const char* event) {
    static const int log = [] {
        const char* path = std::getenv("TOVREL_GL_PROBE_LOG");
        return path == nullptr ? -1 : open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    }();
    if (log < 0) return;
    const std::string line = std::string(event) + "\n";
    [[maybe_unused]] const ssize_t written = write(log, line.data(), line.size());
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

}  // namespace

// The linker and GL fix these names.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

void glClear(GLbitfield mask) {
    static const auto next = Next<void (*)(GLbitfield)>("glClear");
    Note(glIsEnabled(GL_RASTERIZER_DISCARD) == GL_TRUE ? "clear discard" : "clear draw");
    next(mask);
}

void glFlush() {
    static const auto next = Next<void (*)()>("glFlush");
    Note("flush");
    next();
}

void glFinish() {
    static const auto next = Next<void (*)()>("glFinish");
    Note("finish");
    next();
}

void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void* pixels) {
    static const auto next =
        Next<void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*)>("glReadPixels");
    Note("read");
    next(x, y, width, height, format, type, pixels);
}

void glutSwapBuffers() {
    static const auto next = Next<void (*)()>("glutSwapBuffers");
    Note("swap");
    next();
    Note("swapped");
}

void __real__Z8Display3v();
void __wrap__Z8Display3v() {
    Note("begin");
    __real__Z8Display3v();
    Note("end");
}

}  // extern "C"
// NOLINTEND(readability-identifier-naming)
