// Two frames compared on what they draw beside their solids' figures: their glBegin/glEnd blocks
// (how many, each one's mode and vertices) and the fixed-function state each solid and block was
// drawn with, setting by setting, each difference named with the calls that set the two values.
// Pure arithmetic and wording: no GL, no files.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "snap/comparison/frame_comparison.h"

// The first difference in the blocks, then in the state of each pair of solids (here, there, both
// counted from 1), then in the state of each block; nothing when they agree or "there" recorded no
// state (its blocks are still compared).
std::optional<Difference> DrawingDifference(const FrameReport& here, const FrameReport& there,
                                            const std::vector<std::pair<int, int>>& solid_pairs,
                                            const ComparisonSettings& settings);

// Whether "there" holds no state to compare while "here" does: a report saved before it was recorded.
bool DrawingStateNotCompared(const FrameReport& here, const FrameReport& there);

// Names, in a difference of a solid's lighting or of a light, the calls that set the two values.
void AddSettingCalls(const FrameReport& here, const FrameReport& there, Difference* difference);
