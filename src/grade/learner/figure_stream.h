// The frames a learner's run reported, kept up to the last whole one: `tovrel-snap --explain --frames
// --json` writes a head line, then one frame report a line, and is cut off where the run ended (a crash,
// a time limit, a file size limit). Pure text: each line is checked as JSON without being built, so
// that a learner's output costs no more than its size; deeper or larger than a saved frame may be, a
// line ends the frames.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct StreamedFigures {
    std::vector<int> frames;  // The frames whole and in order, rising.
    std::string document;     // {"frames":[...]} of them, as saved figures are read.
};

StreamedFigures WholeFrames(std::string_view output);
