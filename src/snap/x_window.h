// The few X calls the capture makes behind GLUT's back, kept apart because Xlib's Display type and
// the default scene's Display() cannot share a file.
#pragma once

// From now on a lost X connection ends the tool through EmergencyExit with one line, status 4,
// instead of Xlib's message and exit.
void EndOnLostConnection();

// Unmaps the window of the current GL context; drawing into its back buffer goes on.
void HideCurrentWindow();
