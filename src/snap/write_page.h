// The --html run: the scene driven through the request's frames, each kept frame watched as --explain
// watches it and read back, and the report page of them all written as one file.
#pragma once

#include "snap/command_line/options.h"

// Writes the page and returns 0. Throws SnapError for a scene whose first frame draws nothing
// ("scene 10 draws nothing", status 1) and for what stops a snapshot, leaving no file behind.
int WriteReportPage(const SnapRequest& request);
