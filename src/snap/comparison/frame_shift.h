// A scene one frame ahead of the one it is compared with, as when its animation's counters advance
// before it draws: each of its frames agrees with the frame after it there. Such a frame is named a
// finding of its own ("matches scene 6 one frame later"), or agrees when the comparison accepts it.
// Both tools' loops over frames ask this of each frame that differs. No GL, no files.
#pragma once

#include <optional>

#include "snap/comparison/frame_comparison.h"
#include "snap/image/image.h"
#include "snap/report/frame_report.h"

// The frame after a frame there, when it is known; its picture where pixels are compared, with the
// picture of the frame here.
struct FrameAfter {
    const FrameReport* report = nullptr;
    const Image* picture = nullptr;
    const Image* here_picture = nullptr;
};

// What a frame's difference becomes: the same, unless its figures agree with the frame after it
// there, in which case the frame shift, or with settings.options.accept_frame_shift what pixels differ from
// that frame's (nothing when none do).
std::optional<Difference> WithFrameShift(std::optional<Difference> difference, const FrameReport& here,
                                         const FrameAfter& after, const ComparisonSettings& settings,
                                         const PixelRule& pixels);
