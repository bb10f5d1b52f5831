// The test number read from the command line: atoi's reading for every value that fits in an int, the
// default scene's 0 for no argument and for values that do not fit (where atoi would wrap, 4294967297
// to scene 1).
#include <string>

#include <gtest/gtest.h>

#include "case_name.h"
#include "tovrel.h"

namespace {

struct ArgCase {
    const char* name;
    const char* argument;
    int expected;
};
TOVREL_PRINT_CASE_AS_NAME(ArgCase)

const ArgCase kArgCases[] = {
    {"Zero", "0", 0},
    {"One", "1", 1},
    {"LastScene", "21", 21},
    {"AboveRange", "22", 22},
    {"Negative", "-3", -3},
    {"PlusSign", "+4", 4},
    {"Letters", "abc", 0},
    {"Empty", "", 0},
    {"DigitsThenText", "7x", 7},
    {"LeadingSpace", " 5", 5},
    {"LeadingSpacesBeforeZero", "  0", 0},
    {"LeadingTabsAndNewlines", "\t\n\v\f\r9", 9},
    {"SpaceAfterSign", "- 3", 0},
    {"SignOnly", "-", 0},
    {"DoubleSign", "--3", 0},
    {"LeadingZeros", "0009", 9},
    {"DecimalPoint", "3.9", 3},
    {"HexIsNotRead", "0x10", 0},
    {"IntMax", "2147483647", 2147483647},
    {"IntMin", "-2147483648", -2147483647 - 1},
    {"JustAboveIntMax", "2147483648", 0},
    {"JustBelowIntMin", "-2147483649", 0},
    {"WrapsToOneUnderAtoi", "4294967297", 0},
    {"ElevenDigits", "99999999999", 0},
    {"NegativeElevenDigits", "-99999999999", 0},
    {"ZerosBeforeIntMax", "0000000000002147483647", 2147483647},
};

class TestNumberTest : public testing::TestWithParam<ArgCase> {};

TEST_P(TestNumberTest, ReadsLikeAtoiWithinRange) {
    EXPECT_EQ(TestNumberFromArgument(GetParam().argument), GetParam().expected)
        << "argument \"" << GetParam().argument << "\"";
}

INSTANTIATE_TEST_SUITE_P(Arguments, TestNumberTest, testing::ValuesIn(kArgCases), CaseName());

TEST(TestNumberEdgeTest, NoArgumentGivesZero) { EXPECT_EQ(TestNumberFromArgument(nullptr), 0); }

TEST(TestNumberEdgeTest, ThousandDigitsGiveZero) {
    EXPECT_EQ(TestNumberFromArgument(std::string(1000, '9').c_str()), 0);
    EXPECT_EQ(TestNumberFromArgument(("-" + std::string(1000, '9')).c_str()), 0);
    EXPECT_EQ(TestNumberFromArgument(("1" + std::string(999, '0')).c_str()), 0);
}

}  // namespace
