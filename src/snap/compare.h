// The --against run: scene N compared frame by frame with scene M, or with figures saved earlier by
// --explain --json. Each scene runs in a child process of its own; the frames are compared as they
// come and never all kept.
#pragma once

#include <ostream>

#include "exit_status.h"
#include "snap/command_line/options.h"

// Writes the comparison's report to `out`. Returns 0 when every compared frame agrees,
// kFoundFaultStatus when one differs. Throws SnapError for a scene that draws nothing (status 1),
// a file of saved figures that does not read or lacks a frame asked for (2), and what stops a
// snapshot (4).
int CompareFrames(const SnapRequest& request, std::ostream& out);
