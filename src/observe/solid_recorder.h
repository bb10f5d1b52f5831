// The solids drawn since the last clear, in drawing order. Binaries that link tovrel_observe have
// GLUT's shape functions wrapped so every call lands here; nothing in the scenes changes.
#pragma once

#include <string>
#include <vector>

#include "observe/solid_call.h"

const std::vector<SolidCall>& RecordedSolids();
void ClearRecordedSolids();
// Whether calls are recorded at all; on from the start. A tool that watches only some frames turns it
// off for the others, which then cost no GL reads and keep nothing.
void SetSolidRecording(bool on);

// Appends one call with the GL state current now (modelview, stack depth, colour, lighting). Needs a
// current GL context; the shape wrappers call it just before drawing.
void RecordSolid(std::string kind, std::vector<SolidParameter> parameters);
