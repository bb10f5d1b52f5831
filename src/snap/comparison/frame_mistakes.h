// The classic mistakes a frame shows by itself, without a reference to compare with: modelling calls
// made with the projection current, which move solids where their modelview does not say, and a
// glPushMatrix never popped, whose calls leak into the solids drawn after. Named by the catalogue's
// codes; wording only, from the report's own findings.
#pragma once

#include "snap/report/frame_report.h"

// Fills the report's mistakes from its solids and unpopped pushes.
void FindFrameMistakes(FrameReport* report);
