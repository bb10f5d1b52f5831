// Carries out a snapshot request: the output file, the display, the scene's frames, the picture.
#pragma once

#include "snap/command_line/options.h"

// Writes the picture the request asks for and returns 0. Throws SnapError with the line to show and
// the exit status when it cannot, leaving no file behind.
int WriteSnapshot(const SnapRequest& request);
