/*
 * Replaces Xlib's handler for a lost connection and unmaps the window the current GL context draws
 * to.
 */
#include "snap/x_window.h"

#include <GL/glx.h>
#include <X11/Xlib.h>

#include "snap/cleanup.h"
#include "snap/snap_error.h"

namespace {

int OnInputOutputError(Display* /*display*/) {
    // Xlib exits the process itself if this handler returns.
    EmergencyExit("lost the connection to the X display", kCannotRenderStatus);
}

}  // namespace

void EndOnLostConnection() { XSetIOErrorHandler(OnInputOutputError); }

void HideCurrentWindow() {
    Display* display = glXGetCurrentDisplay();
    XUnmapWindow(display, glXGetCurrentDrawable());
    // Waits until the server has processed the unmap request, which could otherwise sit in Xlib's
    // buffer.
    XSync(display, False);
}
