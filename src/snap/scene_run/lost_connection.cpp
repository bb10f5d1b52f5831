#include "snap/scene_run/lost_connection.h"

#include <X11/Xlib.h>
#include <unistd.h>

namespace {

void (*lost_handler)() = nullptr;

int OnInputOutputError(Display* /*display*/) {
    lost_handler();
    _exit(1);  // Not reached: the handler ends the process.
}

}  // namespace

void OnLostConnection(void (*handler)()) {
    lost_handler = handler;
    XSetIOErrorHandler(OnInputOutputError);
}
