// Two frames compared on everything that decides what the learner sees, in this order: their solids
// (how many; then, solid by solid in drawing order or matched as a set, kind, size, colour, lighting
// and model matrix, element by element within a tolerance), the camera, the projection, the
// viewport, the lights, the clear colour, each solid's screen rectangle (within a pixel) and the
// checks; then, against a scene, their pixels. Only the first difference is named, in words a learner
// can act on. Pure arithmetic and wording: no GL, no files.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "snap/comparison/chain_mistakes.h"
#include "snap/command_line/compare_options.h"
#include "snap/comparison/pixel_rule.h"
#include "snap/comparison/pixels_in_solids.h"
#include "snap/image/image.h"
#include "snap/report/frame_report.h"

// The first way two frames differ. "Here" is the scene under test, "there" what it is compared with.
struct Difference {
    std::string what;     // "solid count", "unmatched solid", "kind", a parameter ("size", ...), "colour",
                          // "lighting", "model matrix", "camera", "projection", "viewport", "light",
                          // "clear colour", "blocks", "block", "drawing state", "screen", "check",
                          // "pixels" or "frame shift".
    int solid = 0;        // Counted from 1; 0 when the difference is not one solid's. For pixels, the
                          // solid whose screen rectangle holds most of them, when one holds half.
    int there_solid = 0;  // With solids matched as a set: the solid there it was compared with.
    int light = -1;       // The light, 0 for GL_LIGHT0, when the difference is a light's.
    std::string check;    // The check's name, when the difference is a check's.
    std::string state;    // The setting's name, when the difference is a "drawing state".
    int block = 0;        // The glBegin/glEnd block, from 1, when the difference is one block's.
    int row = 0;          // The model matrix element, from 1.
    int column = 0;
    std::optional<double> here_number;  // The two values, when they are numbers,
    std::optional<double> there_number;
    std::string here;  // and as the sentence gives them.
    std::string there;
    std::string here_step;   // The first chain entry that differs, when both solids have chains:
    std::string there_step;  // "glTranslatef(0, 4, 0) at src/scenes/display.cpp:301", or "nothing".
    std::optional<ChainEntry> here_entry;  // The same two entries whole; nothing for "nothing".
    std::optional<ChainEntry> there_entry;
    bool reordered = false;          // The two chains hold the same calls in another order.
    std::optional<Mistake> mistake;  // The classic mistake the chains show, when one explains them.
    long long pixels = 0;            // Pixels that differ, when pictures are compared.
    int first_x = 0;                 // The first of them, from the top left, row by row.
    int first_y = 0;
    // The whole sentence, without its frame: "solid 2 (cube, edge 2): model matrix row 2, column 4 is
    // 7.33 here and 7.00 in scene 6", then what the chains say.
    std::string sentence;
    // For a difference of numbers, the sentence in its parts, so that a finding over frames can give
    // its largest: the subject ("solid 2 (cube, edge 2): model matrix row 2, column 4") and what
    // follows the numbers ("; here glTranslatef(0, 4, 0) at ..., there ..."); for pixels, the solid
    // most of them lie on ("; 4000 of them in the rectangle of solid 2 (cube, edge 2)").
    std::string subject;
    std::string tail;
};

// Whether two differences are the same one, in other frames: the same field of the same thing, any
// element of a matrix or axis of a light's position.
bool SameFinding(const Difference& a, const Difference& b);

// What a frame's difference (nothing: the frame agrees) does to the finding still open, given by its
// first difference (nullptr: none is open): it goes on with it; it passes over it, leaving it open
// without being part of it (a mistake's frames that happen to agree, or whose pixels alone round an
// edge apart); or it ends it.
enum class FindingStep { kGoesOn, kPassesOver, kEnds };
FindingStep NextFindingStep(const Difference* open, const std::optional<Difference>& difference);

// How far apart a difference's two numbers are (its pixels, for pixels); -1 when it has none. A
// finding's largest difference is the frame where this is greatest, the first of them on a tie.
double DifferenceGap(const Difference& difference);

// The options, with what they are compared with named as the sentences need it.
struct ComparisonSettings {
    ComparisonOptions options;
    std::string there_name;  // Ends a sentence: "in scene 6", "in expected.json".
    // What it is compared with, as a sentence begins with it: "scene 6", "expected.json".
    std::string there_title{};
};

// What two frames' comparison found: the first difference, and the figures "there" lacks, which are
// not compared ("projection", "viewport", "lights", "clear colour": a report saved before they were).
struct FrameVerdict {
    std::optional<Difference> difference;
    std::vector<std::string> not_compared;
};

// The first difference between two frames' reports on everything but pixels.
FrameVerdict CompareReports(const FrameReport& here, const FrameReport& there,
                            const ComparisonSettings& settings);

// The first difference between the solids of two frames, or nothing when they agree. `there_name`
// ends the sentence: "in scene 6", "in expected.json".
std::optional<Difference> FirstSolidDifference(const FrameReport& here, const FrameReport& there,
                                               double tolerance, const std::string& there_name);

struct PixelComparison {
    long long differing = 0;  // The pixels that differ, when they count (JudgePixels).
    long long specks = 0;     // The pixels that differ, when they are specks that do not count.
    int first_x = 0;          // The first that counts, from the top left; meaningful when differing > 0.
    int first_y = 0;
    // The solid here whose screen rectangle holds at least half of those that count (SolidHoldingMost),
    // with its summary: "sphere, radius 1".
    std::optional<PixelsInSolid> most_in_solid;
    std::string solid_summary;
};

// The pixels that differ, as counting or as specks (JudgePixels), and the solid of `here_solids` (the
// solids drawn in `here`) that most of those that count lie on; pictures of different sizes differ
// everywhere, on no solid.
PixelComparison ComparePixels(const Image& here, const Image& there, const PixelRule& rule,
                              const std::vector<SolidReport>& here_solids = {});

// The difference a frame whose solids agree has in its pixels, or nothing when they agree too; about
// the solid most of them lie on, when one holds at least half.
std::optional<Difference> PixelDifference(const PixelComparison& pixels);

// The picture of the pixels that differ, over a faded copy of `here`, whose channels keep a quarter
// of their distance from white: 255 - (255 - value) / 4. A differing pixel is marked in one of three
// colours: kOnlyHereMark where "there" shows its background (its clear colour) and "here" does not,
// kOnlyThereMark the other way round, kBothDifferMark where both draw, differently. A pixel shows a
// background when each channel is within the tolerance of it. Specks that do not count are marked
// kSpeckMark instead.
Image DiffPicture(const Image& here, const Image& there, const PixelRule& rule,
                  const std::array<std::uint8_t, 3>& here_background,
                  const std::array<std::uint8_t, 3>& there_background);
inline constexpr std::uint8_t kOnlyHereMark[3] = {255, 0, 255};    // Magenta.
inline constexpr std::uint8_t kOnlyThereMark[3] = {0, 160, 255};   // Azure.
inline constexpr std::uint8_t kBothDifferMark[3] = {255, 160, 0};  // Amber.
inline constexpr std::uint8_t kSpeckMark[3] = {96, 96, 96};        // Dark grey.

// A clear colour as picture channels; white, the tool's own, when it is not known.
std::array<std::uint8_t, 3> BackgroundOf(const FrameReport& report);
