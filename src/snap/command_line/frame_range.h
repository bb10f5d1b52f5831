// Frame numbers and frame ranges as the snapshot tool's command line writes them. Pure text handling:
// no GL, no I/O.
//
// A frame number is one or more decimal digits 0-9 and nothing else: no sign (not even +), no white
// space, no base prefix; leading zeros are allowed. Its value lies in 1 to 2147483647 (INT_MAX), the
// range of the frame counter. A frame range is FIRST:LAST or FIRST:LAST:STEP, three frame numbers
// joined by single colons, with FIRST <= LAST; STEP (default 1) is a frame number too, so at least 1.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The frames FIRST, FIRST + STEP, ... up to and including LAST at most.
struct FrameRange {
    int first = 1;
    int last = 1;
    int step = 1;

    // How many frames the range holds: at least 1.
    int Count() const { return (last - first) / step + 1; }
    // The frame at a place in the range, 0 for the first; index < Count().
    int At(int index) const { return first + index * step; }
};

// The frame number the text names, or nothing with a one-line reason in *reason ("what" names the
// number in that reason, e.g. "frame" or "FIRST").
std::optional<int> ParseFrameNumber(std::string_view text, std::string_view what, std::string* reason);

// The frame range the text names, or nothing with a one-line reason in *reason.
std::optional<FrameRange> ParseFrameRange(std::string_view text, std::string* reason);
