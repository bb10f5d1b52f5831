// The one 800 x 600 GLUT window that the benchmark and the frame driver draw into, with the render
// state the program sets up, and the name of the renderer behind it.
#pragma once

#include <string>

// Opens the window, waits until the X server has shown it and calls Init(); returns GLUT's window id.
// Scenes are then drawn by calling their callbacks directly, never through GLUT's event loop.
int OpenBenchWindow(const char* title);

// glGetString(GL_RENDERER) of the current context.
std::string RendererName();
