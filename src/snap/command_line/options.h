// The snapshot tool's command line, turned into a request or into the one line that refuses it. No GL
// and no files here: the output folder is checked when the file is made.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "snap/command_line/frame_range.h"
#include "snap/command_line/compare_options.h"

// What to write: frame `frame` as a PNG, or the frames of `frames` as an animated GIF scaled by `scale`;
// or, with `explain`, the report of frame `frame` (and the PNG too when `output` is not empty), or of
// every frame of `frames` when `range` is set; or, with `html`, the report page of the frames of
// `frames`; or, with `compare`, the comparison of the frames of `frames` with another scene or with a
// file of saved figures.
struct SnapRequest {
    int test_number = 0;  // As tovrel converts its argument.
    bool gif = false;
    int frame = 1;
    FrameRange frames;
    double scale = 1.0;
    std::string output;  // The file to write.
    bool explain = false;
    bool json = false;   // The report as JSON instead of text.
    bool range = false;  // --frames with --explain or --against: every frame of `frames`.
    bool compare = false;
    ComparisonOptions comparison;
    bool every_saved_frame = false;  // Against a file with neither --frame nor --frames: all it holds.
    std::string diff;                // The picture of the frame where most pixels differ; empty for none.
    std::optional<int> diff_frame;   // --diff-frame F: the frame of the diff picture instead.
    std::string compare_page;        // --html with --against: the comparison page to write; empty for none.
    std::string pictures;            // --pictures DIR with --explain --frames: each frame as DIR/N.png.
    std::string hand_over;           // --hand-over DIR with --explain --frames: its fifos, for a grader.

    bool annotate = false;  // The PNG with each solid's rectangle, number and own axes drawn over it.
    bool html = false;      // The report page of `frames` (one frame for --frame) written to `output`.
    // No progress line on standard error, even on a terminal.
    bool quiet = false;

    // --steps: a GIF of solid `solid` of frame `frame` moved by its chain one call at a time, written
    // to `output`; read from the last call back in the world's axes when `world_reading` is set.
    bool steps = false;
    int solid = 1;
    bool world_reading = false;
    // --why CODE with --steps: the solid's chain as written, then as the mistake's correction has it.
    std::optional<std::string> corrected_mistake;
};

// A parsed command line: a request to carry out, or text to print and the exit status to end with.
struct CommandLine {
    std::optional<SnapRequest> request;
    int status = 0;
    std::string out;                 // For standard output: the help text.
    std::string error;               // For standard error: one line, without "tovrel-snap: " and newline.
    std::optional<std::string> why;  // --why CODE: the mistake whose explanation is asked for.
};

// The most frames a GIF or a report page may hold: 108 seconds at 3 hundredths of a second each.
constexpr int kMostGifFrames = 3600;

// `help_width`: the columns --help wraps its text to (the terminal's).
CommandLine ParseCommandLine(int argc, const char* const* argv, std::size_t help_width = 80);

// A scale factor: a decimal number as decimal_text.h writes it, with 0 < scale <= 1 exactly (however
// many digits). Nothing, with a one-line reason in *reason, for anything else.
std::optional<double> ParseScale(std::string_view text, std::string* reason);
