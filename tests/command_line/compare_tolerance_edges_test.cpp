// The comparison's two tolerances at their edges, as the command line reads them: a pixel tolerance
// of 0 to 255 in digits only (leading zeros allowed; 256, and any other character, refused), a matrix
// tolerance below 0 refused as such, and one too large for a double kept finite. Catches a limit off
// by one, a character test that lets some punctuation through, a negative number called "not a
// number", and an infinite tolerance, which the JSON report cannot write as a number.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "case_name.h"
#include "snap/command_line/compare_options.h"

namespace {

struct PixelToleranceCase {
    const char* name;
    const char* text;
    std::optional<int> value;
    const char* reason_holds;  // When it is refused.
};
TOVREL_PRINT_CASE_AS_NAME(PixelToleranceCase)

const PixelToleranceCase kPixelToleranceCases[] = {
    {"Zero", "0", 0, ""},
    {"Largest", "255", 255, ""},
    {"ThreeDigits", "100", 100, ""},
    {"LeadingZeros", "000255", 255, ""},
    {"OnePastTheLargest", "256", std::nullopt, "is beyond 255"},
    {"FourDigits", "1000", std::nullopt, "is beyond 255"},
    {"SlashAfterDigits", "12/", std::nullopt, "is not a number: digits 0-9 only"},
    {"ColonAfterDigits", "12:", std::nullopt, "is not a number: digits 0-9 only"},
    {"Sign", "+5", std::nullopt, "is not a number: digits 0-9 only"},
    {"Empty", "", std::nullopt, "is not a number: digits 0-9 only"},
};

class PixelToleranceTest : public testing::TestWithParam<PixelToleranceCase> {};

TEST_P(PixelToleranceTest, IsReadOrRefusedWithItsReason) {
    const PixelToleranceCase& row = GetParam();
    std::string reason;
    EXPECT_EQ(ParsePixelTolerance(row.text, &reason), row.value) << reason;
    if (!row.value) {
        EXPECT_NE(reason.find(row.reason_holds), std::string::npos) << reason;
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, PixelToleranceTest, testing::ValuesIn(kPixelToleranceCases), CaseName());

TEST(ToleranceTest, BelowZeroIsSaidSoAndTooLargeStaysFinite) {
    std::string reason;
    EXPECT_FALSE(ParseTolerance("-0.5", &reason));
    EXPECT_NE(reason.find("is below 0"), std::string::npos) << reason;
    const std::optional<double> huge = ParseTolerance("1e999", &reason);
    ASSERT_TRUE(huge) << reason;
    EXPECT_TRUE(std::isfinite(*huge));
    EXPECT_EQ(*huge, std::numeric_limits<double>::max());
}

}  // namespace
