// Two frames compared: first their solids (how many; then, solid by solid in drawing order, kind,
// size, colour, lighting and model matrix, element by element within a tolerance), then their pixels.
// Only the first difference is named, in words a learner can act on. Pure arithmetic and wording:
// no GL, no files.
#pragma once

#include <optional>
#include <string>

#include "snap/image/image.h"
#include "snap/report/frame_report.h"

// The first way two frames differ. "Here" is the scene under test, "there" what it is compared with.
struct Difference {
    std::string what;  // "solid count", "kind", a parameter ("size", ...), "colour", "lighting",
                       // "model matrix" or "pixels".
    int solid = 0;     // Counted from 1; 0 when the difference is not one solid's.
    int row = 0;       // The model matrix element, from 1.
    int column = 0;
    std::optional<double> here_number;  // The two values, when they are numbers,
    std::optional<double> there_number;
    std::string here;  // and as the sentence gives them.
    std::string there;
    std::string here_step;   // The first chain entry that differs, when both solids have chains:
    std::string there_step;  // "glTranslatef(0, 4, 0) at src/scenes/display.cpp:301", or "nothing".
    long long pixels = 0;    // Pixels that differ, when pictures are compared.
    int first_x = 0;         // The first of them, from the top left, row by row.
    int first_y = 0;
    // The whole sentence, without its frame: "solid 2 (cube, edge 2): model matrix row 2, column 4 is
    // 7.33 here and 7.00 in scene 6".
    std::string sentence;
};

// The first difference between the solids of two frames, or nothing when they agree. `there_name`
// ends the sentence: "in scene 6", "in expected.json".
std::optional<Difference> FirstSolidDifference(const FrameReport& here, const FrameReport& there,
                                               double tolerance, const std::string& there_name);

struct PixelComparison {
    long long differing = 0;
    int first_x = 0;  // From the top left; meaningful when differing > 0.
    int first_y = 0;
};

// Pixels differ when a channel differs by more than the tolerance; pictures of different sizes differ
// everywhere.
PixelComparison ComparePixels(const Image& here, const Image& there, int tolerance);

// The difference a frame whose solids agree has in its pixels, or nothing when they agree too.
std::optional<Difference> PixelDifference(const PixelComparison& pixels);

// The picture of the pixels that differ: each marked in kDiffMark, magenta, over a faded copy of
// `here`, whose channels keep a quarter of their distance from white: 255 - (255 - value) / 4.
Image DiffPicture(const Image& here, const Image& there, int tolerance);
inline constexpr std::uint8_t kDiffMark[3] = {255, 0, 255};
