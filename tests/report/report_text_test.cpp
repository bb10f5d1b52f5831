// How numbers, points, rectangles, colours and counts are written, for every report, page and table
// that shows them: a minus sign only where the number shows one, NaN as nan whatever its sign bit,
// short numbers that keep the zeros before their point, and a count's noun that agrees with it.
// Catches "-0.00" in a table, "1" written for 100, "(1, 2) to (3, 4" and "1 vertices".
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "case_name.h"
#include "snap/report/report_text.h"

namespace {

struct TextCase {
    const char* name;
    std::string written;
    const char* expected;
};
TOVREL_PRINT_CASE_AS_NAME(TextCase)

constexpr double kInfinity = std::numeric_limits<double>::infinity();
const double kNegativeNan = -std::numeric_limits<double>::quiet_NaN();

const TextCase kTextCases[] = {
    {"FixedRoundsToItsDecimals", FixedNumber(2.0 / 3.0, 4), "0.6667"},
    {"FixedNegativeKeepsItsSign", FixedNumber(-1.25, 2), "-1.25"},
    {"FixedNegativeZeroHasNoSign", FixedNumber(-0.0, 2), "0.00"},
    {"FixedRoundedToZeroHasNoSign", FixedNumber(-0.004, 2), "0.00"},
    {"FixedNanWithItsSignBitIsNan", FixedNumber(kNegativeNan, 2), "nan"},
    {"FixedInfinities", FixedNumber(kInfinity, 2) + " " + FixedNumber(-kInfinity, 2), "inf -inf"},
    {"ShortWholeNumber", ShortNumber(2.0), "2"},
    {"ShortKeepsZerosBeforeThePoint", ShortNumber(100.0), "100"},
    {"ShortDropsTrailingZeros", ShortNumber(0.5), "0.5"},
    {"ShortToFourDecimals", ShortNumber(std::sqrt(2.0)), "1.4142"},
    {"ShortTinyNegativeIsZero", ShortNumber(-0.00001), "0"},
    {"SignificantSmall", SignificantNumber(0.00012207), "0.0001221"},
    {"SignificantTinyWithExponent", SignificantNumber(3.0517578125e-05), "3.052e-05"},
    {"BracketedNothing", Bracketed({}), "()"},
    {"ShortNumbers", ShortNumbers({0.0, 1.0, 0.5}), "(0, 1, 0.5)"},
    {"FixedNumbers", FixedNumbers({1.0, -0.5, 0.0, 1.0}, 4), "(1.0000, -0.5000, 0.0000, 1.0000)"},
    {"Point", PointText({1.5, -2.0, -0.001}, 2), "(1.50, -2.00, 0.00)"},
    {"ColourWithoutAlpha", ColourText({1.0f, 0.5f, 0.0f, 0.25f}, false), "(1.00, 0.50, 0.00)"},
    {"ColourWithAlpha", ColourText({1.0f, 0.5f, 0.0f, 0.25f}, true), "(1.00, 0.50, 0.00, 0.25)"},
    {"Pixel", PixelText(12, 40), "(12, 40)"},
    {"ScreenRectangle", ScreenText(ScreenRect{100, 50, 180, 130}), "(100, 50) to (180, 130)"},
    {"OffScreen", ScreenText(std::nullopt), "off screen"},
    {"Viewport", ViewportText({0, 0, 800, 600}), "(0, 0), 800 x 600"},
    {"PluralOfOne", Plural(1, "vertex", "vertices"), "1 vertex"},
    {"PluralOfNone", Plural(std::size_t{0}, "solid", "solids"), "0 solids"},
    {"PluralOfMany", Plural(12LL, "pixel", "pixels"), "12 pixels"},
};

class ReportTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(ReportTextTest, WritesAsShown) { EXPECT_EQ(GetParam().written, GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(Texts, ReportTextTest, testing::ValuesIn(kTextCases), CaseName());

}  // namespace
