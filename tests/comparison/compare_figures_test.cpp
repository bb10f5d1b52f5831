// The comparison's first difference on figures made up here: the solid count, then each solid's kind,
// size, colour, lighting and model matrix in that order, matrices within the tolerance, numbers given
// with as many decimals as it takes to tell them apart, and the first chain entry that differs; pixels
// counted and the first one found in reading order; then the rest of a frame in its order (camera,
// projection, viewport, lights, clear colour, screen rectangles within a pixel, checks), solids
// matched as a set, what saved figures lack left out, calls in another order said so, and the
// report's findings grouped over consecutive frames with their largest value. Catches a comparison
// that stops at the wrong field, ignores the tolerance, numbers rows or columns from 0, reads the
// matrix column by column, prints two different numbers alike, compares what is not there, or splits
// and merges findings wrongly.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "arm_frame.h"
#include "case_name.h"
#include "snap/comparison/compare_report.h"
#include "snap/comparison/frame_comparison.h"
#include "snap/output/run_ending.h"

namespace {

// A comparison with `there_name` ("in scene 6"), its solids matched as a set when `any_order`.
ComparisonSettings SettingsAgainst(const std::string& there_name, bool any_order = false) {
    // Settings not assigned here keep their defaults. The name goes into the sentences as it is
    // given, so it carries its own preposition ("in scene 6", "in old.json"), while
    // ComparisonReport below is given the bare "scene 6".
    ComparisonSettings settings;
    settings.options.any_order = any_order;
    settings.there_name = there_name;
    return settings;
}

// A chain entry with address 0 and no matrix after it, so two of these can differ only in their
// height and their source line. The arguments are doubles, yet the expected sentences print them
// without decimals: 4 comes out as glTranslatef(0, 4, 0).
ChainEntry Translation(double y, const char* source) {
    return {"glTranslatef", {0.0, y, 0.0}, 0, source, std::nullopt};
}

// One change to scene 6's arm and the first difference it must lead to. A case that makes two
// changes at once pins which of the two is named.
struct DifferenceCase {
    const char* name;
    std::function<void(FrameReport&)> change;  // Made to "here"; "there" stays scene 6.
    // Set for each case because both sides of the limit are tried: 7.33009 against 7.33 is 0.00009
    // apart and agrees at 1e-4, while 7.330001 is only 0.000001 apart and still differs at 0.
    double tolerance;
    const char* what;
    const char* sentence;  // Empty: the frames agree.
};
TOVREL_PRINT_CASE_AS_NAME(DifferenceCase)

const DifferenceCase kDifferenceCases[] = {
    {"ExtraSolid", [](FrameReport& f) { f.solids.push_back(f.solids[0]); }, 1e-4, "solid count",
     "3 solids here, 2 in scene 6"},
    {"OtherKind", [](FrameReport& f) { f.solids[1].kind = "sphere"; }, 1e-4, "kind",
     "solid 2 is a sphere here and a cube in scene 6"},
    {"OtherEdge", [](FrameReport& f) { f.solids[1].parameters[0].value = 3.0; }, 1e-4, "size",
     "solid 2 (cube, edge 3): edge is 3.00 here and 2.00 in scene 6"},
    {"OtherColour",
     [](FrameReport& f) {
         // Blue with the alpha left at 1, as in scene 6, so the sentence gives three numbers for
         // each side. The fourth is printed only when the alphas differ, as in OtherAlpha below.
         f.solids[0].colour = {{0.0f, 0.0f, 1.0f, 1.0f}};
     },
     1e-4, "colour",
     "solid 1 (cube, edge 2): colour is (0.00, 0.00, 1.00) here and (1.00, 0.00, 0.00) in scene 6"},
    {"Unlit", [](FrameReport& f) { f.solids[0].lit = false; }, 1e-4, "lighting",
     "solid 1 (cube, edge 2): lighting is off here and on in scene 6"},
    {"KindBeforeMatrix",
     [](FrameReport& f) {
         f.solids[1].kind = "wire cube";
         // The index counts the matrix row by row from 0: row is index / 4 + 1 and column is index
         // % 4 + 1, so 3 is row 1, column 4, and 7 is row 2, column 4. This element is far outside
         // the tolerance, yet the kind must be the difference named.
         At(f.solids[1].model, 3) = 9.0;
     },
     1e-4, "kind", "solid 2 is a wire cube here and a cube in scene 6"},
    {"PivotTooHigh", [](FrameReport& f) { At(f.solids[1].model, 7) = 8.33; }, 1e-4, "model matrix",
     "solid 2 (cube, edge 2): model matrix row 2, column 4 is 8.33 here and 7.33 in scene 6"},
    {"FirstElementRowByRow",
     [](FrameReport& f) {
         // Index 4 is row 2, column 1, and 13 is row 4, column 2. Both differ from scene 6, and
         // only the earlier one may be named, with its row and column counted from 1.
         At(f.solids[1].model, 4) = 0.6;  // Row 2, column 1 comes before row 4, column 2 ...
         At(f.solids[1].model, 13) = 1.0;
         At(f.solids[1].model, 1) = -2.5;  // ... and an equal element before both is no difference.
     },
     1e-4, "model matrix",
     "solid 2 (cube, edge 2): model matrix row 2, column 1 is 0.60 here and 0.50 in scene 6"},
    {"DecimalsToTellApart", [](FrameReport& f) { At(f.solids[1].model, 7) = 7.3302; }, 1e-5, "model matrix",
     "solid 2 (cube, edge 2): model matrix row 2, column 4 is 7.3302 here and 7.3300 in scene 6"},
    {"OtherAlpha", [](FrameReport& f) { f.solids[0].colour[3] = 0.5f; }, 1e-4, "colour",
     "solid 1 (cube, edge 2): colour is (1.00, 0.00, 0.00, 0.50) here and (1.00, 0.00, 0.00, 1.00) in "
     "scene 6"},
    {"EdgeNotGiven", [](FrameReport& f) { f.solids[1].parameters.clear(); }, 1e-4, "size",
     "solid 2 (cube): edge is not given here and 2.00 in scene 6"},
    {"WithinTolerance", [](FrameReport& f) { At(f.solids[1].model, 7) = 7.33009; }, 1e-4, "", ""},
    {"ZeroToleranceSeesAnything", [](FrameReport& f) { At(f.solids[1].model, 7) = 7.330001; }, 0.0,
     "model matrix",
     "solid 2 (cube, edge 2): model matrix row 2, column 4 is 7.330001 here and 7.330000 in scene 6"},
};

class FirstDifferenceTest : public testing::TestWithParam<DifferenceCase> {};

// Both sides start as the same arm, and only "here" is changed, so whatever is found comes from
// the case's change. The whole sentence is compared, which also fixes the number of decimals and
// the order of "here" and "there".
TEST_P(FirstDifferenceTest, NamesTheFirstFieldThatDiffers) {
    const DifferenceCase& row = GetParam();
    FrameReport here = ArmOnBase();
    row.change(here);
    const std::optional<Difference> difference =
        FirstSolidDifference(here, ArmOnBase(), row.tolerance, "in scene 6");
    if (std::string(row.sentence).empty()) {
        // The message is evaluated only when the expectation fails, which is when the optional
        // holds a difference, so the dereference never meets an empty one.
        EXPECT_FALSE(difference) << difference->sentence;
        return;
    }
    // An ASSERT rather than an EXPECT: it leaves the test when there is no difference, before the
    // lines below dereference the optional.
    ASSERT_TRUE(difference);
    EXPECT_EQ(difference->what, row.what);
    EXPECT_EQ(difference->sentence, row.sentence);
}

INSTANTIATE_TEST_SUITE_P(Figures, FirstDifferenceTest, testing::ValuesIn(kDifferenceCases), CaseName());

struct ChainCase {
    const char* name;
    std::vector<ChainEntry> here;
    std::vector<ChainEntry> there;
    const char* sentence_ends;  // Empty: the sentence names no chain entry.
};
TOVREL_PRINT_CASE_AS_NAME(ChainCase)

const ChainCase kChainCases[] = {
    {"SameLineOtherArguments",
     {Translation(4, "src/scenes/display.cpp:301")},
     {Translation(3, "src/scenes/display.cpp:301")},
     "7.33 in scene 6; here glTranslatef(0, 4, 0) at src/scenes/display.cpp:301, there glTranslatef(0, 3, "
     "0)"},
    {"OtherLine",
     {{"glRotatef", {30, 0, 0, 1}, 0, "a.cpp:2", std::nullopt}, Translation(4, "a.cpp:3")},
     {{"glRotatef", {30, 0, 0, 1}, 0, "b.cpp:7", std::nullopt}, Translation(3, "b.cpp:8")},
     "; here glTranslatef(0, 4, 0) at a.cpp:3, there glTranslatef(0, 3, 0) at b.cpp:8"},
    {"OneCallMore",
     {Translation(3, "a.cpp:3"), Translation(1, "a.cpp:4")},
     {Translation(3, "a.cpp:3")},
     "extra calls here: glTranslatef(0, 1, 0) at a.cpp:4 is not in the chain in scene 6 [extra-calls]"},
    {"UnknownSource",
     {{"glRotatef", {30, 0, 0, 1}, 0, std::nullopt, std::nullopt}},
     {Translation(3, "a.cpp:3")},
     "; here glRotatef(30, 0, 0, 1), there glTranslatef(0, 3, 0) at a.cpp:3"},
    {"OnlyOneSideKnown", {Translation(4, "a.cpp:3")}, {}, "8.33 here and 7.33 in scene 6"},
};

class ChainDifferenceTest : public testing::TestWithParam<ChainCase> {};

// The chains do not make the difference here, they explain it: the sentence about a matrix that
// differs goes on to name the calls behind it. When one side has no chain, as in OnlyOneSideKnown,
// the sentence stops after the two numbers.
TEST_P(ChainDifferenceTest, NamesTheFirstEntryThatDiffers) {
    const ChainCase& row = GetParam();
    FrameReport here = ArmOnBase();
    FrameReport there = ArmOnBase();
    // The same matrix difference for every case, 8.33 against 7.33 in row 2, column 4. Without it
    // the figures would agree and there would be no sentence for the chains to appear in.
    At(here.solids[1].model, 7) = 8.33;
    here.solids[1].chain = row.here;
    there.solids[1].chain = row.there;
    const std::optional<Difference> difference = FirstSolidDifference(here, there, 1e-4, "in scene 6");
    ASSERT_TRUE(difference);
    const std::string& sentence = difference->sentence;
    const std::string ending = row.sentence_ends;
    // Must come before the subtraction below. Sizes are unsigned, so a sentence shorter than the
    // expected ending would wrap round to a huge position, and substr would throw instead of the
    // test failing with the sentence shown.
    ASSERT_GE(sentence.size(), ending.size()) << sentence;
    EXPECT_EQ(sentence.substr(sentence.size() - ending.size()), ending) << sentence;
}

INSTANTIATE_TEST_SUITE_P(Chains, ChainDifferenceTest, testing::ValuesIn(kChainCases), CaseName());

// The four changed pixels are off white by 5, 15, 255 and 6, each in a single channel, so every
// tolerance tried below leaves a known number of them. They are not set in reading order within
// row 2, so the first one found cannot simply be the first one set.
TEST(ComparePixelsTest, CountsPixelsBeyondTheToleranceAndFindsTheFirstRowByRow) {
    const Image there = White(5, 4);
    Image here = there;
    const auto set = [&](std::size_t x, std::size_t y, std::size_t channel, int value) {
        // Three bytes a pixel, five pixels a row: x 3, y 2, channel 1 is byte (2 * 5 + 3) * 3 + 1
        // = 40.
        here.rgb[(y * 5 + x) * 3 + channel] = static_cast<std::uint8_t>(value);
    };
    set(4, 1, 2, 250);  // Within a tolerance of 5.
    set(3, 2, 1, 240);
    set(1, 3, 0, 0);
    set(0, 2, 2, 249);
    const PixelComparison exact = ComparePixels(here, there, {0, 0});
    EXPECT_EQ(exact.differing, 4);
    // (4, 1) comes before (0, 2) although its x is larger: rows are read before columns.
    EXPECT_EQ(exact.first_x, 4);
    EXPECT_EQ(exact.first_y, 1);
    // The pixel that is off by exactly 5 no longer counts, so the tolerance includes its own
    // limit. Three remain, and of the two in row 2 the one at x 0 comes before the one at x 3.
    const PixelComparison tolerant = ComparePixels(here, there, {5, 0});
    EXPECT_EQ(tolerant.differing, 3);
    EXPECT_EQ(tolerant.first_x, 0);
    EXPECT_EQ(tolerant.first_y, 2);
    // One channel went from 255 to 0, the largest step a byte can take, and even that is not
    // beyond a tolerance of 255.
    EXPECT_EQ(ComparePixels(here, there, {255, 0}).differing, 0);
    EXPECT_EQ(PixelDifference(tolerant)->sentence, "solids agree; 3 pixels differ, the first at (0, 2)");
    // A tolerance of 15 drops the pixels that are off by 5, 6 and 15 and leaves only (1, 3), which
    // brings out the singular wording.
    EXPECT_EQ(PixelDifference(ComparePixels(here, there, {15, 0}))->sentence,
              "solids agree; 1 pixel differs, at (1, 3)");
    // With no pixel differing there is no difference at all, not a sentence that counts 0 pixels.
    EXPECT_FALSE(PixelDifference(ComparePixels(there, there, {0, 0})));
}

// A 10 x 10 picture, rows from the top as the rectangles are, compared with a white one: black where
// `differing` says, with cubes of edge 2 on the given rectangles (none: a solid off the screen).
struct PixelsInSolidCase {
    const char* name;
    // Blocks of pixels to change. Right and bottom are exclusive, so {1, 1, 4, 4} is 3 x 3 = 9
    // pixels.
    std::vector<ScreenRect> differing;
    std::vector<std::optional<ScreenRect>> solids;
    int solid;             // The solid named, 0 for none.
    const char* sentence;  // After "solids agree; ".
};
TOVREL_PRINT_CASE_AS_NAME(PixelsInSolidCase)

const PixelsInSolidCase kPixelsInSolidCases[] = {
    {"AllInTheFirst",
     {{1, 1, 4, 4}},
     {ScreenRect{0, 0, 5, 5}, ScreenRect{6, 6, 10, 10}},
     1,
     "9 pixels differ, the first at (1, 1); all of them in the rectangle of solid 1 (cube, edge 2)"},
    {"MostInTheSecond",
     {{0, 0, 3, 1}, {7, 7, 10, 9}},
     {ScreenRect{0, 0, 5, 5}, ScreenRect{6, 6, 10, 10}},
     2,
     "9 pixels differ, the first at (0, 0); 6 of them in the rectangle of solid 2 (cube, edge 2)"},
    // Rows count from the top: the rectangle over rows 0 to 2 holds them, not the one over rows 7 to 9.
    {"TopRowsInTheTopRectangle",
     {{2, 0, 5, 2}},
     {ScreenRect{0, 7, 10, 10}, ScreenRect{0, 0, 10, 3}},
     2,
     "6 pixels differ, the first at (2, 0); all of them in the rectangle of solid 2 (cube, edge 2)"},
    {"ExactlyHalf",
     {{0, 0, 4, 1}, {6, 9, 10, 10}},
     {ScreenRect{0, 0, 5, 5}},
     1,
     "8 pixels differ, the first at (0, 0); 4 of them in the rectangle of solid 1 (cube, edge 2)"},
    {"UnderHalf",
     {{0, 0, 4, 1}, {5, 9, 10, 10}},
     {ScreenRect{0, 0, 5, 5}},
     0,
     "9 pixels differ, the first at (0, 0)"},
    {"SpreadOverTwoAndBeyond",
     {{0, 0, 4, 1}, {6, 6, 10, 7}, {0, 9, 1, 10}},
     {ScreenRect{0, 0, 5, 5}, ScreenRect{6, 6, 10, 10}},
     0,
     "9 pixels differ, the first at (0, 0)"},
    {"TieToTheFirstDrawn",
     {{3, 3, 6, 6}},
     {ScreenRect{0, 0, 8, 8}, ScreenRect{2, 2, 10, 10}},
     1,
     "9 pixels differ, the first at (3, 3); all of them in the rectangle of solid 1 (cube, edge 2)"},
    {"LargerRectangleHoldingMore",
     {{0, 0, 3, 3}, {4, 4, 6, 6}},
     {ScreenRect{0, 0, 3, 3}, ScreenRect{0, 0, 10, 10}},
     2,
     "13 pixels differ, the first at (0, 0); all of them in the rectangle of solid 2 (cube, edge 2)"},
    // A rectangle of a window larger than the picture is cut to it.
    {"RectangleBeyondThePicture",
     {{7, 7, 10, 10}},
     {ScreenRect{-5, -5, 3, 3}, ScreenRect{7, 8, 20, 20}},
     2,
     "9 pixels differ, the first at (7, 7); 6 of them in the rectangle of solid 2 (cube, edge 2)"},
    {"SolidOffTheScreen", {{1, 1, 4, 4}}, {std::nullopt}, 0, "9 pixels differ, the first at (1, 1)"},
    {"OnePixel",
     {{2, 3, 3, 4}},
     {ScreenRect{0, 0, 5, 5}},
     1,
     "1 pixel differs, at (2, 3), in the rectangle of solid 1 (cube, edge 2)"},
};

class PixelsInSolidTest : public testing::TestWithParam<PixelsInSolidCase> {};

// The solid named is the one whose rectangle holds the most differing pixels, provided that is at
// least half of them: 4 of 8 names it, 4 of 9 does not. Of two rectangles that hold equally many
// the first drawn wins. A larger count beats an earlier place: in LargerRectangleHoldingMore solid
// 1 holds 9 of 13, but solid 2 holds all 13 and is named.
TEST_P(PixelsInSolidTest, NamesTheSolidWhoseRectangleHoldsAtLeastHalf) {
    const PixelsInSolidCase& row = GetParam();
    const Image there = White(10, 10);
    Image here = there;
    for (const ScreenRect& block : row.differing) {
        // The loops stop before bottom and right, matching the exclusive edges. Only the first
        // channel of each pixel is set to 0, which is enough: a pixel counts once, whichever of
        // its channels differs.
        for (int y = block.top; y < block.bottom; ++y) {
            for (int x = block.left; x < block.right; ++x)
                here.rgb[static_cast<std::size_t>(y * 10 + x) * 3] = 0;
        }
    }
    std::vector<SolidReport> solids;
    for (const std::optional<ScreenRect>& screen : row.solids) {
        // Each solid is a copy of the same red cube, so the sentences all say "cube, edge 2" and
        // only the solid's number and rectangle tell them apart.
        SolidReport solid = ArmOnBase().solids[0];
        solid.screen = screen;
        solids.push_back(solid);
    }
    const std::optional<Difference> difference = PixelDifference(ComparePixels(here, there, {0, 0}, solids));
    ASSERT_TRUE(difference);
    EXPECT_EQ(difference->sentence, std::string("solids agree; ") + row.sentence);
    EXPECT_EQ(difference->solid, row.solid);
    // The second picture is one row shorter, so there is still a difference to look at, but it
    // must carry solid 0, the value for no solid.
    EXPECT_EQ(PixelDifference(ComparePixels(here, White(10, 9), {0, 0}, solids))->solid, 0)
        << "pictures of two sizes differ on no solid";
}

INSTANTIATE_TEST_SUITE_P(Pictures, PixelsInSolidTest, testing::ValuesIn(kPixelsInSolidCases), CaseName());

// Frames 1, 3 and 4 differ by 30 pixels that lie off the solid, frames 2 and 5 by 10 pixels that
// lie on it. All five make one finding, although the solid named changes from frame to frame. The
// finding takes its details from the largest frame, and frame 1 is the first of the three with 30,
// so no solid is named.
TEST(ComparisonFindingsTest, PixelsOverFramesAreOneFindingNamingItsLargestFramesSolid) {
    const std::vector<SolidReport> solids = {ArmOnBase().solids[0]};
    std::vector<SolidReport> on_screen = solids;
    // Columns 0 and 1 over the full height: the narrow picture's column 0 falls inside it, the
    // wide one's columns 5 to 7 outside.
    on_screen[0].screen = ScreenRect{0, 0, 2, 10};
    const Image there = White(10, 10);
    Image narrow = there;  // A column, on the solid.
    Image wide = there;    // Three columns, beyond it.
    for (std::size_t y = 0; y < 10; ++y) {
        // Ten pixels of three bytes make 30 bytes a row, so this is the first channel of column 0.
        narrow.rgb[y * 30] = 0;
        for (std::size_t x = 5; x < 8; ++x) wide.rgb[(y * 10 + x) * 3] = 0;
    }
    std::ostringstream out;
    ComparisonOptions options;
    options.against_scene = 6;
    ComparisonReport report(out, options, 10, false, "scene 6");
    report.Add(1, PixelDifference(ComparePixels(wide, there, {0, 0}, on_screen)));
    report.Add(2, PixelDifference(ComparePixels(narrow, there, {0, 0}, on_screen)));
    report.Add(3, PixelDifference(ComparePixels(wide, there, {0, 0}, on_screen)));
    report.Add(4, PixelDifference(ComparePixels(wide, there, {0, 0}, solids)));
    report.Add(5, PixelDifference(ComparePixels(narrow, there, {0, 0}, on_screen)));
    // The text is read only after this call, when the finding that runs up to the last frame and
    // the closing summary are both in it.
    report.Finish(std::nullopt);
    EXPECT_EQ(out.str(),
              "frames 1 to 5 (5 frames): solids agree; pixels differ, most at frame 1: 30 pixels\n"
              "Scene 10 against scene 6: 5 frames compared, 0 agree; the first that differs is frame 1.\n");
    std::ostringstream narrow_out;
    // The same options, this time written as JSON. Both frames differ by 10 pixels, but only the
    // first comes with a rectangle for its solid, so the tie decides whether the finding names
    // one.
    ComparisonReport narrow_report(narrow_out, options, 10, true, "scene 6");
    narrow_report.Add(1, PixelDifference(ComparePixels(narrow, there, {0, 0}, on_screen)));
    narrow_report.Add(2, PixelDifference(ComparePixels(narrow, there, {0, 0}, solids)));
    narrow_report.Finish(std::nullopt);
    const nlohmann::json document = nlohmann::json::parse(narrow_out.str());
    // 0 is what value() returns when the key is missing. It cannot be mistaken for a solid, since
    // solids are numbered from 1.
    EXPECT_EQ(document["differences"][0].value("solid", 0), 1);
    EXPECT_FALSE(document["differences"][1].contains("solid"));
    ASSERT_EQ(document["findings"].size(), 1U);
    EXPECT_EQ(document["findings"][0].value("solid", 0), 1) << "its largest frame's, the first of a tie";
    EXPECT_EQ(document["findings"][0].value("detail", ""),
              "frames 1 to 2 (2 frames): solids agree; pixels differ, most at frame 1: 10 pixels; all of "
              "them in the rectangle of solid 1 (cube, edge 2)");
}

// One change to a whole frame and the first difference CompareReports must name, the solids' own
// figures coming before those of the frame around them.
struct FrameCase {
    const char* name;
    std::function<void(FrameReport&)> change;  // Made to "here"; "there" stays WholeFrame().
    // Whether solids are paired as a set instead of by their place in the drawing order. The same
    // swap of two solids is a difference without it and none with it.
    bool any_order;
    const char* what;
    const char* sentence;  // Empty: the frames agree.
};
TOVREL_PRINT_CASE_AS_NAME(FrameCase)

const FrameCase kFrameCases[] = {
    {"ScreenWithinAPixel",
     [](FrameReport& f) {
         // Scene 6 has (363, 200) to (435, 307) here, so all four edges are off by exactly one
         // pixel and the frames still agree. The cases that follow move one edge at a time by two
         // pixels, which is a difference.
         f.solids[0].screen = ScreenRect{364, 199, 434, 308};
     },
     false, "", ""},
    {"ScreenTwoPixelsOff", [](FrameReport& f) { f.solids[1].screen->left = 301; }, false, "screen",
     "solid 2 (cube, edge 2): screen rectangle is (301, 98) to (415, 262) here and (299, 98) to (415, 262) "
     "in "
     "scene 6"},
    {"ScreenBottomTwoPixelsOff", [](FrameReport& f) { f.solids[1].screen->bottom = 264; }, false, "screen",
     "solid 2 (cube, edge 2): screen rectangle is (299, 98) to (415, 264) here and (299, 98) to (415, 262) "
     "in scene 6"},
    {"ScreenTopTwoPixelsOff", [](FrameReport& f) { f.solids[1].screen->top = 96; }, false, "screen",
     "solid 2 (cube, edge 2): screen rectangle is (299, 96) to (415, 262) here and (299, 98) to (415, 262) "
     "in scene 6"},
    {"ScreenRightTwoPixelsOff", [](FrameReport& f) { f.solids[1].screen->right = 417; }, false, "screen",
     "solid 2 (cube, edge 2): screen rectangle is (299, 98) to (417, 262) here and (299, 98) to (415, 262) "
     "in scene 6"},
    {"OffScreen", [](FrameReport& f) { f.solids[0].screen.reset(); }, false, "screen",
     "solid 1 (cube, edge 2): screen rectangle is off screen here and (363, 200) to (435, 307) in scene 6"},
    {"CameraMoved", [](FrameReport& f) { At(*f.camera, 11) = -52.0; }, false, "camera",
     "camera row 3, column 4 is -52.00 here and -50.00 in scene 6"},
    {"NoCamera", [](FrameReport& f) { f.camera.reset(); }, false, "camera",
     "no camera here (no gluLookAt); there is one in scene 6"},
    {"ProjectionMoved", [](FrameReport& f) { At(*f.projection, 11) = 18.0; }, false, "projection",
     "projection row 3, column 4 is 18.00 here and -2.00 in scene 6"},
    {"CameraBeforeProjection",
     [](FrameReport& f) {
         // The projection is changed first and the camera second, but the camera is the one named:
         // the order of comparison decides, not the order of the changes.
         At(*f.projection, 0) = 1.0;
         At(*f.camera, 3) = 1.0;
     },
     false, "camera", "camera row 1, column 4 is 1.00 here and 0.00 in scene 6"},
    {"SolidsBeforeCamera",
     [](FrameReport& f) {
         At(*f.camera, 3) = 1.0;
         // A solid's lighting is reported ahead of the camera that was moved as well, because the
         // solids are compared first.
         f.solids[1].lit = false;
     },
     false, "lighting", "solid 2 (cube, edge 2): lighting is off here and on in scene 6"},
    {"Viewport",
     [](FrameReport& f) {
         // The corner x and y, then width and height, as the sentence shows: (0, 0), 400 x 300.
         f.viewport = std::array<int, 4>{0, 0, 400, 300};
     },
     false, "viewport", "viewport is (0, 0), 400 x 300 here and (0, 0), 800 x 600 in scene 6"},
    {"LightOff", [](FrameReport& f) { f.lights->clear(); }, false, "light",
     "light 0 is off here and on in scene 6"},
    {"OtherLightOn",
     [](FrameReport& f) {
         // The light is named by the number it carries, 3. Being on at one side only is the whole
         // difference, so its position is not mentioned.
         f.lights->push_back({3, {0, 0, 1, 0}});
     },
     false, "light", "light 3 is on here and off in scene 6"},
    {"LightMoved", [](FrameReport& f) { (*f.lights)[0].position.z = 200.0; }, false, "light",
     "light 0 position z is 200.00 here and 300.00 in scene 6"},
    {"ClearColour",
     [](FrameReport& f) {
         // Unlike a solid's colour, the clear colour is printed with all four numbers even though
         // the alpha is 1 on both sides.
         f.clear_colour = std::array<float, 4>{0, 0, 0, 1};
     },
     false, "clear colour",
     "clear colour is (0.00, 0.00, 0.00, 1.00) here and (1.00, 1.00, 1.00, 1.00) in scene 6"},
    {"CheckFailsHere",
     [](FrameReport& f) {
         f.checks[0] = {"stacks balanced", false, "modelview depth 1 at start, 2 at end"};
     },
     false, "check",
     "check \"stacks balanced\" fails here: modelview depth 1 at start, 2 at end; it passes in scene 6"},
    {"CheckUnknownThere",
     [](FrameReport& f) {
         // A check that the other side does not have is left out even when it fails, so figures
         // saved before a check was added can still be compared. It is not listed as not compared
         // either, which the test below asserts for every case.
         f.checks.push_back({"new check", false, "it fails"});
     },
     false, "", ""},
    {"ScreenAfterEverythingElse",
     [](FrameReport& f) {
         f.solids[1].screen->left = 200;
         // Only the result and the detail change, the check keeps its name. The difference is
         // still "screen": the failed check adds its explanation and advice in front of that
         // sentence and does not replace it.
         f.checks[1].ok = false;
         f.checks[1].detail = "glTranslatef(1, 0, 0) with GL_PROJECTION current";
     },
     false, "screen",
     // The check that fails here only leads: it is what moved the picture.
     "modelling calls made with the projection current: glTranslatef(1, 0, 0) with GL_PROJECTION current, so "
     "it moves the whole picture, not the solid; call glMatrixMode(GL_MODELVIEW) after setting the "
     "projection [projection-mode]; solid 2 (cube, edge 2): screen rectangle is (200, 98) to (415, 262) here "
     "and (299, 98) to (415, 262) in scene 6"},
    {"OtherOrder", [](FrameReport& f) { std::swap(f.solids[0], f.solids[1]); }, false, "drawing order",
     "solid 1 (cube, edge 2) here is solid 2 in scene 6: the same solids, drawn in another order; draw them "
     "in the order they are drawn in scene 6, or compare with --any-order [drawing-order]"},
    {"OtherOrderAsASet", [](FrameReport& f) { std::swap(f.solids[0], f.solids[1]); }, true, "", ""},
    {"UnmatchedInAnyOrder",
     [](FrameReport& f) {
         std::swap(f.solids[0], f.solids[1]);
         // After the swap, solid 1 here is scene 6's solid 2, now lifted from 7.33 to 8.33. The
         // other solid finds its equal, which leaves this one unmatched with solid 2 there as the
         // nearest.
         At(f.solids[0].model, 7) = 8.33;
     },
     true, "unmatched solid",
     "solid 1 here (cube, edge 2) matches nothing in scene 6; nearest: solid 2 there, model matrix row 2, "
     "column 4 is 8.33 here and 7.33 there"},
    {"ExtraSolidThereInAnyOrder", [](FrameReport& f) { f.solids.pop_back(); }, true, "unmatched solid",
     "solid 2 in scene 6 (cube, edge 2) matches nothing here"},
    {"ScreenOfTheMatchedSolid",
     [](FrameReport& f) {
         std::swap(f.solids[0], f.solids[1]);
         // After the swap this is scene 6's solid 1, so its rectangle is compared with (363, 200)
         // to (435, 307), its match's, and not with that of solid 2 there. The sentence still uses
         // its number here, 2.
         f.solids[1].screen->top = 250;
     },
     true, "screen",
     "solid 2 (cube, edge 2): screen rectangle is (363, 250) to (435, 307) here and (363, 200) to (435, 307) "
     "in "
     "scene 6"},
};

class FrameDifferenceTest : public testing::TestWithParam<FrameCase> {};

TEST_P(FrameDifferenceTest, NamesTheFirstFigureThatDiffers) {
    const FrameCase& row = GetParam();
    FrameReport here = WholeFrame();
    row.change(here);
    const FrameVerdict verdict =
        CompareReports(here, WholeFrame(), SettingsAgainst("in scene 6", row.any_order));
    // Holds for every row, also where the change takes away the camera or a solid's rectangle:
    // those are reported as differences, not passed over as figures that were never saved.
    EXPECT_TRUE(verdict.not_compared.empty());
    if (std::string(row.sentence).empty()) {
        EXPECT_FALSE(verdict.difference) << verdict.difference->sentence;
        return;
    }
    ASSERT_TRUE(verdict.difference);
    EXPECT_EQ(verdict.difference->what, row.what);
    EXPECT_EQ(verdict.difference->sentence, row.sentence);
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameDifferenceTest, testing::ValuesIn(kFrameCases), CaseName());

TEST(FrameDifferenceTest, WhatSavedFiguresLackIsNotCompared) {
    FrameReport here = WholeFrame();
    // This viewport and the projection element below differ from scene 6's, so the frames can
    // agree only if both figures are really left out.
    here.viewport = std::array<int, 4>{0, 0, 1, 1};
    At(*here.projection, 0) = 9.0;
    FrameReport older = WholeFrame();
    older.projection.reset();
    older.viewport.reset();
    // An absent list of lights means they were not saved. An empty list, as in LightOff above,
    // means that every light is off, and that is compared.
    older.lights.reset();
    older.clear_colour.reset();
    const FrameVerdict verdict = CompareReports(here, older, SettingsAgainst("in old.json"));
    EXPECT_FALSE(verdict.difference) << verdict.difference->sentence;
    // Compared as a vector, so the order of the names is fixed as well as the names themselves.
    EXPECT_EQ(verdict.not_compared,
              (std::vector<std::string>{"projection", "viewport", "lights", "clear colour"}));
}

// Each OpenGL call multiplies the current matrix on the right, so the call made last acts on the
// solid first. Scaling by 5 and then moving by 1 shifts the solid by 5, while moving and then
// scaling shifts it by 1, which are the two distances the sentence gives.
TEST(FrameDifferenceTest, SameCallsInAnotherOrderAreSaidToBeSo) {
    FrameReport here = WholeFrame();
    FrameReport there = WholeFrame();
    // Gives the two frames a matrix difference, which the chains then explain. The matrices are
    // not computed from the chains, so this number need not follow from them.
    At(here.solids[1].model, 3) = -0.5;
    const ChainEntry lift{"glTranslatef", {0, 1, 0}, 0, "a.cpp:4", std::nullopt};
    const ChainEntry stretch{"glScalef", {1, 5, 1}, 0, "a.cpp:5", std::nullopt};
    const ChainEntry turn{"glRotatef", {30, 0, 0, 1}, 0, "a.cpp:3", std::nullopt};
    here.solids[1].chain = {turn, lift, stretch};
    there.solids[1].chain = {turn, stretch, lift};
    const FrameVerdict verdict = CompareReports(here, there, SettingsAgainst("in scene 6"));
    ASSERT_TRUE(verdict.difference);
    EXPECT_TRUE(verdict.difference->reordered);
    EXPECT_EQ(verdict.difference->sentence,
              "solid 2 (cube, edge 2): the translation is not multiplied by the scale as it is in scene 6: "
              "glTranslatef(0, 1, 0) at a.cpp:4 comes before glScalef(1, 5, 1) at a.cpp:5, so the solid is "
              "moved 1, "
              "not 5; scale first [move-then-scale]");
    EXPECT_EQ(verdict.difference->mistake, Mistake::kMoveThenScale);
    // Now the translation there is by 2 and here by 1. The chains no longer hold the same calls in
    // another order, so the difference must not be marked as reordered.
    there.solids[1].chain = {turn, stretch, {"glTranslatef", {0, 2, 0}, 0, "a.cpp:4", std::nullopt}};
    const FrameVerdict other = CompareReports(here, there, SettingsAgainst("in scene 6"));
    ASSERT_TRUE(other.difference);
    EXPECT_FALSE(other.difference->reordered) << "other arguments: not the same calls";
}

// A report fed frames whose differences are made here: the arm's pivot off by `gap` (0: it agrees),
// or the light moved.
struct FedFrame {
    // Frame numbers are passed on to the report as they are.
    int frame;
    double gap;
    bool light = false;
};

// Runs a whole report over made-up frames and returns its complete output, as text or as JSON.
// Each frame starts again from WholeFrame(), so no change carries over to the next one.
std::string Fed(const std::vector<FedFrame>& frames, bool json, bool every_frame = false) {
    ComparisonOptions options;
    options.against_scene = 6;
    options.every_frame = every_frame;
    std::ostringstream out;
    ComparisonReport report(out, options, 10, json, "scene 6");
    for (const FedFrame& fed : frames) {
        FrameReport here = WholeFrame();
        // A gap of 0 leaves the element exactly as it was, which is how a frame that agrees is
        // made. A gap of 3 gives 7.33 + 3 = 10.33.
        At(here.solids[1].model, 7) += fed.gap;
        if (fed.light) (*here.lights)[0].position.x = 0.0;
        report.Add(fed.frame, CompareReports(here, WholeFrame(), SettingsAgainst("in scene 6")).difference);
    }
    report.Finish(std::nullopt);
    return out.str();
}

// Frames 2 to 4 differ in one element with gaps of 1, 3 and 2, so frame 3 is the largest. The
// agreeing frame 5 cuts frame 6 off from them. Frame 7 follows 6 directly but differs in the
// light, which also starts a new finding, and frames 7 and 8 are equally far off, so the first
// stands for both.
const std::vector<FedFrame> kFedFrames = {{1, 0.0}, {2, 1.0}, {3, 3.0},       {4, 2.0},
                                          {5, 0.0}, {6, 1.0}, {7, 0.0, true}, {8, 0.0, true}};

TEST(ComparisonFindingsTest, GroupConsecutiveFramesOfOneDifferenceWithItsLargest) {
    EXPECT_EQ(
        Fed(kFedFrames, false),
        "frames 2 to 4 (3 frames): solid 2 (cube, edge 2): model matrix row 2, column 4 differs, most at "
        "frame 3: 10.33 here and 7.33 in scene 6\n"
        "frame 6: solid 2 (cube, edge 2): model matrix row 2, column 4 is 8.33 here and 7.33 in scene 6\n"
        "frames 7 to 8 (2 frames): light 0 position x differs, most at frame 7: 0.00 here and -150.00 in "
        "scene 6\n"
        "Scene 10 against scene 6: 8 frames compared, 2 agree; the first that differs is frame 2.\n");
    // With every_frame set, each frame that differs has a line of its own, so frames 2 and 3 are
    // no longer merged. Cutting the text at "frame 4" keeps just those two lines.
    const std::string every = Fed(kFedFrames, false, true);
    EXPECT_EQ(
        every.substr(0, every.find("frame 4")),
        "frame 2: solid 2 (cube, edge 2): model matrix row 2, column 4 is 8.33 here and 7.33 in scene 6\n"
        "frame 3: solid 2 (cube, edge 2): model matrix row 2, column 4 is 10.33 here and 7.33 in scene 6\n");

    const nlohmann::json document = nlohmann::json::parse(Fed(kFedFrames, true));
    // The JSON document keeps all the single differences, six for the eight frames less the two
    // that agree, beside the three findings made from them.
    EXPECT_EQ(document.value("differences", nlohmann::json::array()).size(), 6U);
    const nlohmann::json findings = document.value("findings", nlohmann::json::array());
    ASSERT_EQ(findings.size(), 3U);
    EXPECT_EQ(findings[0].value("first", 0), 2);
    EXPECT_EQ(findings[0].value("last", 0), 4);
    EXPECT_EQ(findings[0].value("frames", 0), 3);
    EXPECT_EQ(findings[0]["largest"].value("frame", 0), 3);
    EXPECT_NEAR(findings[0]["largest"].value("here", 0.0), 10.33, 1e-9);
    EXPECT_EQ(findings[2].value("what", ""), "light");
    // The default is -1 here because 0 is the number of a real light and would hide a missing key.
    EXPECT_EQ(findings[2].value("light", -1), 0);
}

// The first differing element changes from row 2 to row 1 and back, yet the three frames form one
// finding, since they concern the matrix of the same solid. It names the element of its largest
// frame: frame 2, where -2.50 + 2.0 gives -0.50.
TEST(ComparisonFindingsTest, OneMatrixFindingWhicheverElementDiffersFirst) {
    ComparisonOptions options;
    options.against_scene = 6;
    std::ostringstream out;
    ComparisonReport report(out, options, 10, false, "scene 6");
    const std::pair<int, double> elements[] = {{7, 0.5}, {3, 2.0}, {7, 1.0}};  // Row 2 or row 1, column 4.
    for (std::size_t i = 0; i < 3; ++i) {
        FrameReport here = WholeFrame();
        At(here.solids[1].model, elements[i].first) += elements[i].second;
        report.Add(static_cast<int>(i + 1),
                   CompareReports(here, WholeFrame(), SettingsAgainst("in scene 6")).difference);
    }
    // A frame that agrees ends the finding at frame 3 and is counted in the summary: 4 compared, 1
    // agrees.
    report.Add(4, CompareReports(WholeFrame(), WholeFrame(), SettingsAgainst("in scene 6")).difference);
    report.Finish(std::nullopt);
    EXPECT_EQ(
        out.str(),
        "frames 1 to 3 (3 frames): solid 2 (cube, edge 2): model matrix row 1, column 4 differs, most at "
        "frame 2: -0.50 here and -2.50 in scene 6\n"
        "Scene 10 against scene 6: 4 frames compared, 1 agree; the first that differs is frame 1.\n");
}

// A run that crashes closes its report with End instead of Finish. The JSON must still parse, and
// it must hold the frames compared so far as well as how the run ended.
TEST(ComparisonFindingsTest, EndedRunStillFinishesItsDocument) {
    ComparisonOptions options;
    options.against_scene = 6;
    std::ostringstream out;
    ComparisonReport report(out, options, 10, true, "scene 6");
    // An empty optional is a frame that was compared and agrees, so it counts as compared.
    report.Add(1, std::nullopt);
    report.End(RunEnding::Crashed(10, 2, "segmentation fault"), true);
    const nlohmann::json document = nlohmann::json::parse(out.str());
    EXPECT_EQ(document.value("compared", 0), 1);
    // The object is compared whole, so a missing key or an additional one fails the test. Frame 2
    // is where the run broke off and is not among the frames compared, which stay at 1.
    EXPECT_EQ(document["ended"],
              nlohmann::json({{"scene", 10},
                              {"frame", 2},
                              {"how", "segmentation fault"},
                              {"detail", "scene 10 crashed during frame 2 (segmentation fault)"}}));

    std::ostringstream text;
    ComparisonReport text_report(text, options, 10, false, "scene 6");
    text_report.Add(1, std::nullopt);
    text_report.End(RunEnding::Crashed(10, 2, "segmentation fault"), true);
    // In the text report the ending takes its place in the summary line, after the counts.
    EXPECT_EQ(text.str(),
              "Scene 10 against scene 6: 1 frame compared, 1 agree; scene 10 crashed during frame 2 "
              "(segmentation fault).\n");
}

}  // namespace
