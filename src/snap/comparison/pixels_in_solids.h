// Which solid a frame's differing pixels lie on: the solid whose screen rectangle holds the most of
// the pixels that count. Only solids have rectangles; a glBegin/glEnd block (the axes) has none, and
// pixels that differ on one belong to no solid.
#pragma once

#include <optional>
#include <vector>

#include "snap/comparison/pixel_rule.h"
#include "snap/report/frame_report.h"

struct PixelsInSolid {
    int solid = 0;         // Counted from 1.
    long long pixels = 0;  // The counting pixels inside its rectangle.
};

// The solid, of those drawn here, whose screen rectangle holds the most pixels that count among
// `verdicts` (JudgePixels' of a picture `width` x `height`, rows from the top, as the rectangles
// are), the first drawn on a tie; nothing when none holds at least half of the `differing` pixels.
std::optional<PixelsInSolid> SolidHoldingMost(const std::vector<PixelVerdict>& verdicts, int width,
                                              int height, const std::vector<SolidReport>& solids,
                                              long long differing);
