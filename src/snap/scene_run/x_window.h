// The few X calls the capture makes behind GLUT's back, kept apart because Xlib's Display type and
// the default scene's Display() cannot share a file.
#pragma once

// From now on a lost X connection ends the tool through EmergencyExit with one line, status 4,
// instead of Xlib's message and exit.
void EndOnLostConnection();

// While on, a window GLUT creates is never mapped. freeglut maps each new window and waits for its
// MapNotify: this executable's XMapWindow, which GLUT's calls reach before Xlib's, then sends no map
// request and answers the wait with a MapNotify of its own making. Drawing into the window's back
// buffer goes on as in a shown window.
void KeepNewWindowsUnmapped(bool on);
