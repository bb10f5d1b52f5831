// The snapshot tool's command line, turned into a request or into the one line that refuses it. No GL
// and no files here: the output folder is checked when the file is made.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "snap/command_line/frame_range.h"
#include "snap/command_line/compare_options.h"

// What the tool is asked to do; the command line names exactly one.
enum class SnapMode {
    kPicture,       // Frame `frame` as a PNG, with `annotate` drawn over it when set.
    kGif,           // The frames of `frames` as an animated GIF scaled by `scale`.
    kExplain,       // The report of frame `frame`, and its PNG too when `output` is not empty.
    kExplainRange,  // The report of every frame of `frames`.
    kCompare,       // The frames of `frames` compared with another scene or with saved figures.
    kPage,          // The report page of the frames of `frames` (one frame for --frame).
    kSteps,         // One solid of frame `frame` moved by its chain, call by call, as a GIF.
};

// What to write, and the values its mode reads.
struct SnapRequest {
    SnapMode mode = SnapMode::kPicture;
    int test_number = 0;  // As tovrel converts its argument.
    int frame = 1;
    FrameRange frames;
    double scale = 1.0;
    std::string output;  // The file to write.
    bool json = false;   // The report as JSON instead of text.
    ComparisonOptions comparison;
    bool every_saved_frame = false;  // Against a file with neither --frame nor --frames: all it holds.
    std::string diff;                // The picture of the frame where most pixels differ; empty for none.
    std::optional<int> diff_frame;   // --diff-frame F: the frame of the diff picture instead.
    std::string compare_page;        // --html with --against: the comparison page to write; empty for none.
    std::string pictures;            // --pictures DIR with --explain --frames: each frame as DIR/N.png.
    std::string hand_over;           // --hand-over DIR with --explain --frames: its fifos, for a grader.

    bool annotate = false;  // The PNG with each solid's rectangle, number and own axes drawn over it.
    // No progress line on standard error, even on a terminal.
    bool quiet = false;

    // The steps GIF shows solid `solid`, read from the last call back in the world's axes when
    // `world_reading` is set.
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
