// What a scene's child process does when its X connection is lost. Apart from x_window.h because
// Xlib's Display type clashes with the default scene's Display() in tovrel.h.
#pragma once

// From now on a lost connection calls `handler`, which must end the process.
void OnLostConnection(void (*handler)());
