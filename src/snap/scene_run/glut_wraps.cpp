// The linker wrappers of tovrel-snap, which links with --wrap for glutSwapBuffers, glutPostRedisplay,
// glFlush, exit, quick_exit, _exit and _Exit: the scenes' calls land here, so their code stays
// untouched. Only an executable linked with those flags can hold this file, so it is not part of the
// tovrel_snap library. The tool's own ends of the process go through EndProcess, never through these.
#include "snap/scene_run/frame_capture.h"
#include "snap/scene_run/scene_guard.h"

// The linker fixes these names.
extern "C" void __real_glutSwapBuffers();   // NOLINT(readability-identifier-naming)
extern "C" void __wrap_glutSwapBuffers() {  // NOLINT(readability-identifier-naming)
    OnSceneSwap(__real_glutSwapBuffers);
}
// The scenes' redisplay requests are only counted: no GLUT event loop runs here.
extern "C" void __wrap_glutPostRedisplay() {  // NOLINT(readability-identifier-naming)
    OnScenePostRedisplay();
}
extern "C" void __real_glFlush();   // NOLINT(readability-identifier-naming)
extern "C" void __wrap_glFlush() {  // NOLINT(readability-identifier-naming)
    OnSceneFlush(__real_glFlush);
}
// A scene that ends the program ends the run with a line that says so, not with its own status.
extern "C" [[noreturn]] void __real_exit(int status);   // NOLINT(readability-identifier-naming)
extern "C" [[noreturn]] void __wrap_exit(int status) {  // NOLINT(readability-identifier-naming)
    OnExitCall(status, __real_exit);
}
extern "C" [[noreturn]] void __real_quick_exit(int status);   // NOLINT(readability-identifier-naming)
extern "C" [[noreturn]] void __wrap_quick_exit(int status) {  // NOLINT(readability-identifier-naming)
    OnExitCall(status, __real_quick_exit);
}
extern "C" [[noreturn]] void __real__exit(int status);   // NOLINT(readability-identifier-naming)
extern "C" [[noreturn]] void __wrap__exit(int status) {  // NOLINT(readability-identifier-naming)
    OnExitCall(status, __real__exit);
}
extern "C" [[noreturn]] void __real__Exit(int status);   // NOLINT(readability-identifier-naming)
extern "C" [[noreturn]] void __wrap__Exit(int status) {  // NOLINT(readability-identifier-naming)
    OnExitCall(status, __real__Exit);
}
