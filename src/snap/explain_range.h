// --explain over a range of frames: each frame's report as it comes, never all kept. As text, the
// reports one after the other, a blank line between; as JSON, one document {"scene": N, "frames": [...]}
// whose frames are the one-frame documents, one a line; a run that stops early (a scene that ends it,
// draws nothing, a lost display) still finishes it, with an "ended" object after the frames.
#pragma once

#include <ostream>

#include "snap/command_line/options.h"
#include "snap/output/snap_error.h"

// Writes the report of every frame of the request's range to `out`. Returns 0 when every check of
// every frame passed, kFoundFaultStatus when one failed. Throws SnapError as ExplainFrame does.
int ExplainFrames(const SnapRequest& request, std::ostream& out);

// How a run of --explain that stopped early ended, as its "ended" object says: one that names its scene
// but no frame is about frame 1 when the scene draws nothing (frame 1 decides it).
RunEnding ExplainEnding(const SnapError& error);
