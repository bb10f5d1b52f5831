// A frame's camera as the matrix it is, however it was made: gluLookAt's, or the glLoadMatrix or
// glMultMatrix every solid's chain begins with. A frame with neither is compared in eye space, where
// the solids land. Pure arithmetic on reports: no GL, no wording.
#pragma once

#include <optional>

#include "snap/report/frame_report.h"

// The call that sets a frame's camera without gluLookAt: the first call, after any glLoadIdentity,
// of every solid's chain, when it loads or multiplies by a matrix and is the same call in each.
// Nothing for a frame with a gluLookAt, with no solids, or whose solids begin otherwise.
std::optional<ChainEntry> CameraLoad(const FrameReport& report);

// The frame as a gluLookAt of `load`'s matrix would have reported it: that matrix its camera, its
// solids' models and chains' matrices in the world, each chain from the camera on, its lights in the
// world.
FrameReport PlacedByCamera(const FrameReport& report, const ChainEntry& load);

// The frame in eye space: its camera folded into its solids' models and chains' matrices and into its
// lights, and no camera left. A frame without a camera is there already.
FrameReport InEyeSpace(const FrameReport& report);
