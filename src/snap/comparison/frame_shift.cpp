#include "snap/comparison/frame_shift.h"

#include <string>
#include <utility>

namespace {

Difference FrameShift(const FrameReport& here, const ComparisonSettings& settings) {
    Difference difference;
    difference.what = "frame shift";
    difference.here_number = here.frame;  // The frame here, and the one there it matches.
    difference.there_number = here.frame + 1;
    difference.here = "frame " + std::to_string(here.frame);
    difference.there = "frame " + std::to_string(here.frame + 1);
    const std::string& there = settings.there_title.empty() ? settings.there_name : settings.there_title;
    difference.sentence = "matches " + there +
                          " one frame later: each frame here is the next one there, as when an "
                          "animation's counter is advanced before it draws; accept it with "
                          "--accept-frame-shift";
    return difference;
}

}  // namespace

std::optional<Difference> WithFrameShift(std::optional<Difference> difference, const FrameReport& here,
                                         const FrameAfter& after, const ComparisonSettings& settings,
                                         const PixelRule& pixels) {
    if (!difference || after.report == nullptr) return difference;
    if (CompareReports(here, *after.report, settings).difference) return difference;
    const bool with_pictures = after.picture != nullptr && after.here_picture != nullptr;
    std::optional<Difference> from_next;
    if (with_pictures)
        from_next = PixelDifference(ComparePixels(*after.here_picture, *after.picture, pixels, here.solids));
    // Figures that agree with this frame and the next alike say nothing of a shift: only the next
    // frame's pixels agreeing where this frame's differ do.
    if (difference->what == "pixels" && (!with_pictures || from_next)) return difference;
    if (!settings.options.accept_frame_shift) return FrameShift(here, settings);
    return from_next;
}
