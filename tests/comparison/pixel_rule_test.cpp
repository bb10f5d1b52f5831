// Which differing pixels count, on small made-up pictures of a red square on white: lone pixels and
// pairs along its edge (two rasterisations rounding apart) leave the frame agreeing up to the bound;
// three touching pixels, a blob off the edge, a whole edge moved by a pixel or one speck past the
// bound make every differing pixel count, and the sentence and the diff picture say so.
// Catches specks that count, real differences taken for specks (a blob, diagonal neighbours, a moved
// edge), a bound off by one, a tolerance ignored while grouping, a group wrapping from one row's end
// to the next row's start, and a picture marking specks as differences.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "case_name.h"
#include "snap/comparison/frame_comparison.h"
#include "snap/comparison/pixel_rule.h"

namespace {

constexpr int kSide = 24;
constexpr int kSquareFirst = 6;  // The square covers 6 to 17 on both axes.
constexpr int kSquareLast = 17;

using Pixels = std::vector<std::pair<int, int>>;

Image Square() {
    Image image;
    image.width = kSide;
    image.height = kSide;
    image.rgb.assign(static_cast<std::size_t>(kSide) * kSide * 3, 255);
    for (int y = kSquareFirst; y <= kSquareLast; ++y) {
        for (int x = kSquareFirst; x <= kSquareLast; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * kSide + static_cast<std::size_t>(x)) * 3;
            image.rgb[at + 1] = 0;
            image.rgb[at + 2] = 0;
        }
    }
    return image;
}

// The square with the pixels given turned the other way: red ones white, white ones red.
Image Flipped(const Pixels& pixels) {
    Image image = Square();
    for (const auto& [x, y] : pixels) {
        const std::size_t at = (static_cast<std::size_t>(y) * kSide + static_cast<std::size_t>(x)) * 3;
        image.rgb[at + 1] = static_cast<std::uint8_t>(255 - image.rgb[at + 1]);
        image.rgb[at + 2] = static_cast<std::uint8_t>(255 - image.rgb[at + 2]);
    }
    return image;
}

// Every other pixel of the square's left edge from its top, then of its right edge: lone pixels, none
// touching another (at most 12).
Pixels LoneOnTheEdge(int count) {
    Pixels pixels;
    for (int i = 0; i < count; ++i)
        pixels.emplace_back(i < 6 ? kSquareFirst : kSquareLast, kSquareFirst + (i % 6) * 2);
    return pixels;
}

Pixels WholeLeftEdge() {
    Pixels pixels;
    for (int y = kSquareFirst; y <= kSquareLast; ++y) pixels.emplace_back(kSquareFirst - 1, y);
    return pixels;
}

struct SpeckCase {
    const char* name;
    Pixels flipped;
    int specks;         // The rule's bound.
    long long counts;   // Differing pixels that count.
    long long ignored;  // Differing pixels left as specks.
};
TOVREL_PRINT_CASE_AS_NAME(SpeckCase)

const SpeckCase kSpeckCases[] = {
    {"OneLonePixelOnAnEdge", {{kSquareFirst, 9}}, 10, 0, 1},
    {"TwoTouchingOnAnEdge", {{kSquareFirst, 9}, {kSquareFirst, 10}}, 10, 0, 2},
    {"TwoTouchingDiagonally", {{kSquareFirst, 9}, {kSquareFirst + 1, 10}}, 10, 0, 2},
    {"PairsAndLonesUpToTheBound", {{6, 6}, {6, 7}, {6, 12}, {17, 8}, {18, 9}, {17, 15}, {10, 17}}, 7, 0, 7},
    {"TenLoneAtTheDefaultBound", LoneOnTheEdge(10), 10, 0, 10},
    {"ElevenLonePastTheDefaultBound", LoneOnTheEdge(11), 10, 11, 0},
    {"ThreeTouchingInARow", {{kSquareFirst, 9}, {kSquareFirst, 10}, {kSquareFirst, 11}}, 10, 3, 0},
    {"ThreeTouchingDiagonally", {{5, 8}, {6, 9}, {7, 10}}, 10, 3, 0},
    {"BlobOffTheEdge", {{1, 1}, {2, 1}, {1, 2}, {2, 2}}, 10, 4, 0},
    {"BlobWithALoneSpeckCountsBoth", {{1, 1}, {2, 1}, {1, 2}, {6, 9}}, 10, 4, 0},
    {"WholeEdgeMovedByAPixel", WholeLeftEdge(), 10, 12, 0},
    {"LonePixelWithoutSpecks", {{kSquareFirst, 9}}, 0, 1, 0},
    {"LonePixelAwayFromEdgesIsASpeckToo", {{20, 2}}, 10, 0, 1},
    // A row's last pixel and the next row's first are far apart, however near they lie in memory.
    {"PairOnTheRightBorderAndALoneOnTheLeft", {{kSide - 1, 0}, {kSide - 1, 1}, {0, 2}}, 10, 0, 3},
};

class SpeckTest : public testing::TestWithParam<SpeckCase> {};

TEST_P(SpeckTest, CountsGroupsLargerThanASpeckAndSpecksPastTheBound) {
    const SpeckCase& row = GetParam();
    const PixelComparison pixels = ComparePixels(Flipped(row.flipped), Square(), {0, row.specks});
    EXPECT_EQ(pixels.differing, row.counts);
    EXPECT_EQ(pixels.specks, row.ignored);
    EXPECT_EQ(PixelDifference(pixels).has_value(), row.counts > 0);
    // The rule is the same whichever side is "here".
    const PixelComparison swapped = ComparePixels(Square(), Flipped(row.flipped), {0, row.specks});
    EXPECT_EQ(swapped.differing, row.counts);
    EXPECT_EQ(swapped.specks, row.ignored);
}

INSTANTIATE_TEST_SUITE_P(Pictures, SpeckTest, testing::ValuesIn(kSpeckCases), CaseName());

// A pixel of the square, another shade of red: `red` in place of 255.
Image ShadedAt(const Pixels& pixels, int red) {
    Image image = Square();
    for (const auto& [x, y] : pixels)
        image.rgb[(static_cast<std::size_t>(y) * kSide + static_cast<std::size_t>(x)) * 3] =
            static_cast<std::uint8_t>(red);
    return image;
}

TEST(PixelRuleTest, GroupsOnlyPixelsBeyondTheTolerance) {
    // Three touching pixels: two shaded far off, the one between them within a tolerance of 20.
    const Pixels row = {{9, 9}, {10, 9}, {11, 9}};
    Image here = ShadedAt(row, 100);
    here.rgb[(std::size_t{9} * kSide + 10) * 3] = 240;
    EXPECT_EQ(ComparePixels(here, Square(), {0, 10}).differing, 3);
    const PixelComparison tolerant = ComparePixels(here, Square(), {20, 10});
    EXPECT_EQ(tolerant.differing, 0) << "the two left apart are lone specks";
    EXPECT_EQ(tolerant.specks, 2);
    EXPECT_EQ(ComparePixels(here, Square(), {160, 10}).specks, 0);
}

TEST(PixelRuleTest, PixelsAtThePicturesCornersGroupWithoutReachingOutside) {
    const Pixels corners = {{0, 0}, {kSide - 1, 0}, {0, kSide - 1}, {kSide - 1, kSide - 1}};
    const PixelComparison lone = ComparePixels(Flipped(corners), Square(), {0, 10});
    EXPECT_EQ(lone.differing, 0);
    EXPECT_EQ(lone.specks, 4);
    const Pixels corner_blob = {{kSide - 1, kSide - 1}, {kSide - 2, kSide - 1}, {kSide - 1, kSide - 2}};
    EXPECT_EQ(ComparePixels(Flipped(corner_blob), Square(), {0, 10}).differing, 3);
}

std::array<std::uint8_t, 3> At(const Image& image, int x, int y) {
    const std::size_t at = (static_cast<std::size_t>(y) * kSide + static_cast<std::size_t>(x)) * 3;
    return {image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
}

TEST(PixelRuleTest, DiffPictureMarksSpecksGreyAndCountingPixelsByWhoDrawsThem) {
    const std::array<std::uint8_t, 3> white{255, 255, 255};
    const std::array<std::uint8_t, 3> grey{kSpeckMark[0], kSpeckMark[1], kSpeckMark[2]};
    const std::array<std::uint8_t, 3> magenta{kOnlyHereMark[0], kOnlyHereMark[1], kOnlyHereMark[2]};
    const std::array<std::uint8_t, 3> azure{kOnlyThereMark[0], kOnlyThereMark[1], kOnlyThereMark[2]};
    const std::array<std::uint8_t, 3> faded_red{255, 192, 192};  // 255 - 255 / 4.
    const Image specks = DiffPicture(Flipped({{6, 9}, {5, 12}}), Square(), {0, 10}, white, white);
    EXPECT_EQ(At(specks, 6, 9), grey);
    EXPECT_EQ(At(specks, 5, 12), grey);
    EXPECT_EQ(At(specks, 10, 10), faded_red);
    const Image counting = DiffPicture(Flipped(WholeLeftEdge()), Square(), {0, 10}, white, white);
    EXPECT_EQ(At(counting, 5, 9), magenta) << "only here draws the square one pixel wider";
    const Image lacking = DiffPicture(Square(), Flipped(WholeLeftEdge()), {0, 10}, white, white);
    EXPECT_EQ(At(lacking, 5, 9), azure);
}

TEST(PixelRuleTest, SentenceCountsEveryDifferingPixelOfAFrameThatDiffers) {
    const std::optional<Difference> edge =
        PixelDifference(ComparePixels(Flipped(WholeLeftEdge()), Square(), {0, 10}));
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->sentence, "solids agree; 12 pixels differ, the first at (5, 6)");
    EXPECT_EQ(edge->pixels, 12);
    EXPECT_FALSE(PixelDifference(ComparePixels(Flipped({{6, 9}}), Square(), {0, 10})));
}

}  // namespace
