// The --explain run: the scene driven to frame N as for a picture, with frame 1 and frame N watched
// by the observers, and the report of frame N printed instead of (or beside) the picture.
#pragma once

#include <ostream>

#include "snap/scene_run/frame_capture.h"
#include "snap/report/frame_report.h"
#include "snap/command_line/options.h"
#include "snap/output/snap_error.h"

// Writes the report of the request's frame to `out`, as JSON when the request asks, and the frame as
// a PNG when it names an output. Returns 0 when every check passed, kFoundFaultStatus when one
// failed. Throws SnapError for a scene whose first frame draws nothing ("scene 10 draws nothing",
// status 1) and for what stops a snapshot. A request with a range goes to ExplainFrames (explain_range.h).
// As JSON, a run the scene or a failure stops before its frame still writes one document, with an
// "ended" object (report_format.h), before the SnapError goes on.
int ExplainFrame(const SnapRequest& request, std::ostream& out);
