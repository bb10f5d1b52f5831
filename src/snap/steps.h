// The --steps run: the scene driven to frame N, then one solid's chain shown call by call as a
// looping GIF that ends where the frame has the solid, in front of the rest of the frame, faded. With
// --why projection-mode, the chain as written and then as corrected: the calls made with the projection
// current moved to the modelview, ending where the solid would be.
#pragma once

#include "snap/command_line/options.h"

// Writes the steps GIF the request asks for and returns 0. Throws SnapError with the line to show and
// the exit status: 2 for a frame that draws no solid or not the one asked for (or, with --why, a
// mistake it cannot correct there), 1 for a scene that draws
// nothing, 4 when it cannot be written.
int WriteSteps(const SnapRequest& request);
