// What a comparison compares against and by which rules, one type for both tools and the comparison
// itself, and the comparison's own command-line values: what --against names, the two tolerances and
// the pixel specks. Pure text handling: no GL, no files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct ComparisonOptions {
    std::optional<int> against_scene;  // --against M; otherwise against_file names the saved figures.
    std::string against_file;
    double tolerance = 1e-4;  // Matrices, sizes and colours: the largest difference that agrees.
    int pixel_tolerance = 0;  // Per colour channel, 0 to 255; against a scene only, as pixel_specks.
    int pixel_specks = 10;    // Pixels standing alone that do not count (PixelRule).
    bool any_order = false;   // Solids matched as a set, not in drawing order.
    // A frame that matches the next one there agrees: a scene one frame ahead.
    bool accept_frame_shift = false;
    bool every_frame = false;     // The text report's line per differing frame, not per finding.
    bool hide_reference = false;  // No call, source line or check's detail of what is compared with.
};

// The scene --against names when its text is decimal digits only (read as tovrel reads a test
// number); nothing for any other text, which names a file of saved figures.
std::optional<int> AgainstScene(std::string_view text);

// A matrix tolerance: a decimal number as --scale takes one (decimal_text.h), so at least 0.
// Nothing, with a one-line reason in *reason, for anything else.
std::optional<double> ParseTolerance(std::string_view text, std::string* reason);

// A pixel tolerance: the colour difference per channel, decimal digits only, 0 to 255.
std::optional<int> ParsePixelTolerance(std::string_view text, std::string* reason);

// The pixels a frame may hold in specks without counting (PixelRule): decimal digits only, 0 to 999.
std::optional<int> ParsePixelSpecks(std::string_view text, std::string* reason);

// The texts a command line gives the comparison's rules: nothing for an option not given.
struct ComparisonRuleTexts {
    std::optional<std::string> tolerance;
    std::optional<std::string> pixel_tolerance;
    std::optional<std::string> pixel_specks;
};

// Both tools' reading of the rules into *options, whose against_scene is already set: the tolerance,
// then the pixel tolerance and the pixel specks, which need a scene to compare with. The one line that
// refuses them, or nothing; with `option_named` a refused value's reason follows the option and its
// text ("--tolerance -1: tolerance -1 is below 0").
std::optional<std::string> ReadComparisonRules(const ComparisonRuleTexts& texts, bool option_named,
                                               ComparisonOptions* options);
