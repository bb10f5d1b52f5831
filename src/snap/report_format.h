// A frame report written out: as a short text a learner can read (a table of the solids, each
// matrix row by row with 4 decimals, the other drawing, the checks), or as one JSON document for
// scripts. Only formatting here; the figures come from frame_report.cpp.
#pragma once

#include <string>

#include "snap/frame_report.h"

std::string ReportText(const FrameReport& report);
// One JSON document on one line, ending in a newline: scene, frame, camera, solids, primitives, checks.
std::string ReportJson(const FrameReport& report);
