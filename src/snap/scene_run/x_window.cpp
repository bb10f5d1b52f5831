/*
 * Changes two Xlib behaviours for the whole process: what a lost connection does, and, while
 * keep_unmapped is set, what mapping a window does.
 */
#include "snap/scene_run/x_window.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

#include "exit_status.h"
#include "snap/output/cleanup.h"
#include "snap/output/snap_error.h"

namespace {

bool keep_unmapped = false;

int OnInputOutputError(Display* /*display*/) {
    EmergencyExit("lost the connection to the X display", kCannotRunStatus);
}

}  // namespace

void EndOnLostConnection() { XSetIOErrorHandler(OnInputOutputError); }

void KeepNewWindowsUnmapped(bool on) { keep_unmapped = on; }

// Defined in the executable, this takes the place of Xlib's XMapWindow for every library it loads.
extern "C" int XMapWindow(Display* display, Window window) {
    using MapWindow = int (*)(Display*, Window);
    // RTLD_NEXT looks past this executable's own definition, so the call reaches Xlib's function
    // instead of coming back here.
    static const auto xlib_map = reinterpret_cast<MapWindow>(dlsym(RTLD_NEXT, "XMapWindow"));
    if (!keep_unmapped) return xlib_map(display, window);
    XEvent mapped{};
    mapped.xmap.type = MapNotify;
    mapped.xmap.display = display;
    mapped.xmap.event = window;
    mapped.xmap.window = window;
    // Goes to the head of the event queue, where a wait for this window's MapNotify finds it.
    XPutBackEvent(display, &mapped);
    return 1;
}
