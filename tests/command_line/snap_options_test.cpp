// The snapshot tool's command line without running it: which frame numbers, frame ranges and scales
// are accepted and what they mean, which combinations are refused, and the default file name. Catches a
// parser that accepts a sign, white space, hexadecimal or an overflowing number, rounds a scale into
// range, misreads STEP, or names the file after the argument as typed instead of the scene number
// tovrel converts it to.
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "case_name.h"
#include "snap/command_line/frame_range.h"
#include "snap/command_line/options.h"
#include "snap_command_line.h"

namespace {

// Checks how tovrel-snap reads its command line, using tables of texts and argument lists paired
// with the result each must give. The first suites call ParseFrameRange, ParseFrameNumber and
// ParseScale directly, so a failure there points at one number's grammar or limits. The later ones
// pass whole argument lists through Parse and look at the CommandLine it returns: a request with
// its mode, frames, scale and output, or no request, an exit status and a one-line error. Rows
// name the boundary they probe, and std::nullopt as the expected value means the text must be
// refused.
constexpr int kIntMax = std::numeric_limits<int>::max();

// One text for ParseFrameRange with its outcome. A row that expects a range has all three numbers
// compared; a row with std::nullopt must be refused and may say which words the reason has to
// contain.
struct RangeCase {
    const char* name;
    const char* text;
    std::optional<FrameRange> expected;  // Nothing: refused.
    // The empty default is found at position 0 of whatever reason comes back, so a refused row
    // that leaves this out checks only that the refusal happens and that its reason is one line.
    const char* reason_holds = "";       // A part of the refusal's reason.
};
TOVREL_PRINT_CASE_AS_NAME(RangeCase)

class SnapFrameRangeTest : public testing::TestWithParam<RangeCase> {};

// Splits on the row's expectation first, so an accepted and a refused row share one body. The
// early return keeps the comparisons at the end away from an expected value that is empty.
TEST_P(SnapFrameRangeTest, ReadsOrRefusesWithAReason) {
    const RangeCase& row = GetParam();
    std::string reason;
    const std::optional<FrameRange> range = ParseFrameRange(row.text, &reason);
    if (!row.expected) {
        // The streamed message is evaluated only when the expectation fails, which is when range
        // holds a value; that is why it may dereference range here.
        EXPECT_FALSE(range) << "accepted as " << range->first << ":" << range->last << ":" << range->step;
        EXPECT_NE(reason.find(row.reason_holds), std::string::npos) << "reason: " << reason;
        EXPECT_EQ(reason.find('\n'), std::string::npos) << "the reason is one line";
        return;
    }
    // ASSERT rather than EXPECT: a refused range would leave the lines below dereferencing an
    // empty optional, so the test must stop here.
    ASSERT_TRUE(range) << "refused: " << reason;
    EXPECT_EQ(range->first, row.expected->first);
    EXPECT_EQ(range->last, row.expected->last);
    EXPECT_EQ(range->step, row.expected->step);
}

// STEP defaults to 1 when left out and may exceed the range, as in 1:5:100. The limits come in
// pairs: 2147483647 is accepted as LAST and 2147483648 is refused, FIRST and STEP accept 1 and
// refuse 0. Leading zeros stay decimal, so 010 is 10 and not octal 8. A text without a colon is
// answered with the FIRST:LAST form, while a faulty part is answered with that part's own name;
// the extra colon in 1:5:1:2 is blamed on STEP.
INSTANTIATE_TEST_SUITE_P(
    Texts, SnapFrameRangeTest,
    testing::Values(RangeCase{"FirstAndLast", "1:360", FrameRange{1, 360, 1}},
                    RangeCase{"WithStep", "61:300:3", FrameRange{61, 300, 3}},
                    RangeCase{"OneFrame", "7:7", FrameRange{7, 7, 1}},
                    RangeCase{"StepBeyondTheRange", "1:5:100", FrameRange{1, 5, 100}},
                    RangeCase{"LeadingZeros", "01:010:02", FrameRange{1, 10, 2}},
                    RangeCase{"WholeCounter", "1:2147483647:2147483647", FrameRange{1, kIntMax, kIntMax}},
                    RangeCase{"FirstAfterLast", "5:3", std::nullopt, "FIRST 5 is after LAST 3"},
                    RangeCase{"StepZero", "1:5:0", std::nullopt, "STEP 0 is below 1"},
                    RangeCase{"FirstZero", "0:5", std::nullopt, "FIRST 0 is below 1"},
                    RangeCase{"NegativeStep", "1:5:-1", std::nullopt, "STEP"},
                    RangeCase{"PlusSign", "+1:5", std::nullopt, "FIRST"},
                    RangeCase{"Space", "1: 5", std::nullopt, "LAST"},
                    RangeCase{"NoColon", "15", std::nullopt, "FIRST:LAST"},
                    RangeCase{"Dash", "1-5", std::nullopt, "FIRST:LAST"},
                    RangeCase{"Empty", "", std::nullopt, "FIRST:LAST"},
                    RangeCase{"EmptyLast", "1:", std::nullopt, "LAST is empty"},
                    RangeCase{"EmptyStep", "1:5:", std::nullopt, "STEP is empty"},
                    RangeCase{"FourParts", "1:5:1:2", std::nullopt, "STEP"},
                    RangeCase{"LastBeyondIntMax", "1:2147483648", std::nullopt, "beyond the last frame"},
                    RangeCase{"TwentyDigits", "1:99999999999999999999", std::nullopt, "beyond"},
                    RangeCase{"Hex", "0x1:5", std::nullopt, "FIRST"},
                    RangeCase{"Decimal", "1.5:5", std::nullopt, "FIRST"}),
    CaseName());

// Frames are counted as (last - first) / step + 1 in whole numbers. For the first range that is
// (kIntMax - 1) / kIntMax + 1 = 1; a loop that added the step to frame 1 to see whether it was
// done would overflow int. The plain TEST shares only the suite's name with the parameterized rows
// and takes no parameter.
TEST(SnapFrameRangeTest, CountsAndPlacesItsFramesWithoutOverflow) {
    const FrameRange whole{1, kIntMax, kIntMax};
    EXPECT_EQ(whole.Count(), 1);
    // The second frame lands exactly on the largest int: 2 + 1 * (kIntMax - 2) = kIntMax. Both the
    // count and the position must be reached without a larger value in between.
    const FrameRange wide{2, kIntMax, kIntMax - 2};
    EXPECT_EQ(wide.Count(), 2);
    EXPECT_EQ(wide.At(1), kIntMax);
    // The last frame need not be hit: 300 - 61 = 239, 239 / 3 = 79 with 2 left over, so there are
    // 80 frames. At counts from 0, hence At(79) = 61 + 79 * 3 = 298, and the next step, 301, would
    // lie past the end.
    const FrameRange stepped{61, 300, 3};
    EXPECT_EQ(stepped.Count(), 80);
    EXPECT_EQ(stepped.At(79), 298);
}

struct NumberCase {
    const char* name;
    const char* text;
    // Empty when the text must be refused; the test compares the two optionals directly, so two
    // empty ones count as equal.
    std::optional<int> expected;
};
TOVREL_PRINT_CASE_AS_NAME(NumberCase)

class SnapFrameNumberTest : public testing::TestWithParam<NumberCase> {};

// The second argument is the name ParseFrameNumber uses for the number in its reason, which lets
// one parser serve several arguments and still say which one was wrong.
TEST_P(SnapFrameNumberTest, TakesDecimalDigitsFromOneToIntMax) {
    std::string reason;
    const std::optional<int> number = ParseFrameNumber(GetParam().text, "frame", &reason);
    EXPECT_EQ(number, GetParam().expected) << "reason: " << reason;
    if (!number) {
        // rfind with position 0 can match only at the start, so this demands that the reason
        // begins with the given name, not merely that it contains it.
        EXPECT_EQ(reason.rfind("frame", 0), 0u) << "the reason names the number: " << reason;
    }
}

// 4294967297 is 2^32 + 1, which would turn into an acceptable 1 if it were cut to 32 bits, so the
// limit has to be checked before narrowing. 0000 shows that zero is judged by value and not by
// spelling, and "5x" that the whole text must be digits, unlike the test number, where trailing
// letters are tolerated.
INSTANTIATE_TEST_SUITE_P(
    Texts, SnapFrameNumberTest,
    testing::Values(NumberCase{"One", "1", 1}, NumberCase{"IntMax", "2147483647", kIntMax},
                    NumberCase{"LeadingZero", "0091", 91}, NumberCase{"Zero", "0", std::nullopt},
                    NumberCase{"ManyZeros", "0000", std::nullopt},
                    NumberCase{"IntMaxPlusOne", "2147483648", std::nullopt},
                    NumberCase{"UnsignedWrap", "4294967297", std::nullopt},
                    NumberCase{"Plus", "+5", std::nullopt}, NumberCase{"Minus", "-5", std::nullopt},
                    NumberCase{"TrailingSpace", "5 ", std::nullopt},
                    NumberCase{"LeadingSpace", " 5", std::nullopt},
                    NumberCase{"Letters", "five", std::nullopt},
                    NumberCase{"DigitsThenText", "5x", std::nullopt}, NumberCase{"Empty", "", std::nullopt}),
    CaseName());

struct ScaleCase {
    const char* name;
    const char* text;
    std::optional<double> expected;
};
TOVREL_PRINT_CASE_AS_NAME(ScaleCase)

class SnapScaleTest : public testing::TestWithParam<ScaleCase> {};

// Doubles are compared exactly, without a tolerance: the parser has to return the same nearest
// double that the compiler gives for the literal in the row.
TEST_P(SnapScaleTest, TakesFractionsAboveZeroUpToOne) {
    std::string reason;
    EXPECT_EQ(ParseScale(GetParam().text, &reason), GetParam().expected) << "reason: " << reason;
}

// The range is judged on the digits as written, before rounding. 1.00000000000000000001 would
// round to the double 1.0 but is refused for being above one, while 0.99999999999999999999 is
// below one and may come back as 1.0. At the other end 1e-400 is above zero, so it becomes the
// smallest double instead of 0. The exponent counts towards the value: 0.01e3 is 10 and refused,
// 100e-2 is 1 and accepted. The last row's exponent does not even fit 64 bits.
INSTANTIATE_TEST_SUITE_P(
    Texts, SnapScaleTest,
    testing::Values(
        ScaleCase{"Half", "0.5", 0.5}, ScaleCase{"One", "1", 1.0}, ScaleCase{"LeadingPoint", ".25", 0.25},
        ScaleCase{"Exponent", "5e-1", 0.5}, ScaleCase{"Tiny", "0.001", 0.001},
        ScaleCase{"Zero", "0", std::nullopt}, ScaleCase{"JustAboveOne", "1.0000001", std::nullopt},
        ScaleCase{"Two", "2", std::nullopt}, ScaleCase{"Ten", "10", std::nullopt},
        ScaleCase{"TenWrittenSmall", "0.01e3", std::nullopt}, ScaleCase{"Negative", "-0.5", std::nullopt},
        ScaleCase{"NotANumber", "nan", std::nullopt}, ScaleCase{"Infinity", "inf", std::nullopt},
        ScaleCase{"Word", "half", std::nullopt}, ScaleCase{"TrailingText", "0.5x", std::nullopt},
        ScaleCase{"Empty", "", std::nullopt}, ScaleCase{"LeadingSpace", " 0.5", std::nullopt},
        ScaleCase{"TrailingSpace", "0.5 ", std::nullopt}, ScaleCase{"Plus", "+0.5", std::nullopt},
        ScaleCase{"Hexadecimal", "0x1p-1", std::nullopt}, ScaleCase{"TwoPoints", "0.5.1", std::nullopt},
        ScaleCase{"OnlyAPoint", ".", std::nullopt}, ScaleCase{"ExponentWithoutDigits", "5e-", std::nullopt},
        ScaleCase{"TrailingPoint", "1.", 1.0}, ScaleCase{"CapitalExponent", "25E-2", 0.25},
        ScaleCase{"OneWrittenLarge", "100e-2", 1.0}, ScaleCase{"PointShiftedIn", "0.1e1", 1.0},
        ScaleCase{"SmallestDouble", "4.9e-324", std::numeric_limits<double>::denorm_min()},
        ScaleCase{"BelowEveryDouble", "1e-400", std::numeric_limits<double>::denorm_min()},
        ScaleCase{"OneInTheTwentiethPlace", "1.00000000000000000001", std::nullopt},
        ScaleCase{"JustBelowOne", "0.99999999999999999999", 1.0},
        ScaleCase{"ZeroWithExponent", "0e5", std::nullopt},
        ScaleCase{"HugeExponent", "1e99999999999999999999", std::nullopt}),
    CaseName());

// The exact line for each rule a text breaks: one grammar for every number (no blanks, no sign, no
// hexadecimal), a number out of range, and -o=FILE, which CLI11 would read as the file "=FILE".
struct RefusalLineCase {
    const char* name;
    std::vector<std::string> arguments;
    // The complete line, compared for equality, so rewording a message in the parser means
    // changing it here too.
    std::string error;
};
TOVREL_PRINT_CASE_AS_NAME(RefusalLineCase)

class SnapRefusalLineTest : public testing::TestWithParam<RefusalLineCase> {};

// Status 2 together with an absent request is how a refusal looks to the caller; --help also
// yields no request, but with status 0.
TEST_P(SnapRefusalLineTest, SaysWhichRuleTheTextBreaks) {
    const CommandLine parsed = Parse(GetParam().arguments);
    EXPECT_FALSE(parsed.request);
    EXPECT_EQ(parsed.status, 2);
    EXPECT_EQ(parsed.error, GetParam().error);
}

// A valid GIF command line that stops just after --scale. --gif needs --frames and --scale needs
// --gif, so with both present the only thing left to refuse is the scale that Scaled appends.
const std::vector<std::string> kGif{"3", "--frames", "1:2", "--gif", "a.gif", "--scale"};
// Appends to a copy, so kGif stays the same for the next row.
std::vector<std::string> Scaled(const char* scale) {
    std::vector<std::string> arguments = kGif;
    arguments.emplace_back(scale);
    return arguments;
}
// The shared tail of the messages about malformed scales. Rows put std::string in front of it
// because two character arrays cannot be joined with +.
constexpr char kNotAScale[] =
    "is not a number: digits with at most one point, then e and an exponent if wanted (0.5, .25, 5e-1)";

INSTANTIATE_TEST_SUITE_P(
    Arguments, SnapRefusalLineTest,
    testing::Values(
        RefusalLineCase{"ScaleLeadingSpace", Scaled(" 0.5"), std::string("scale \" 0.5\" ") + kNotAScale},
        RefusalLineCase{"ScaleTrailingSpace", Scaled("0.5 "), std::string("scale \"0.5 \" ") + kNotAScale},
        RefusalLineCase{"ScaleHexadecimal", Scaled("0x1p-1"), std::string("scale \"0x1p-1\" ") + kNotAScale},
        RefusalLineCase{"ScaleNegative", Scaled("-0.5"), std::string("scale \"-0.5\" ") + kNotAScale},
        RefusalLineCase{"ScaleZero", Scaled("0"),
                        "scale 0 is outside (0, 1]: a GIF can be made smaller, not larger"},
        RefusalLineCase{
            "ScaleAboveOne", Scaled("1.00000000000000000001"),
            "scale 1.00000000000000000001 is outside (0, 1]: a GIF can be made smaller, not larger"},
        RefusalLineCase{
            "FrameLeadingSpace", {"3", "--frame", " 5"}, "frame \" 5\" is not a number: digits 0-9 only"},
        RefusalLineCase{
            "FrameTrailingSpace", {"3", "--frame", "5 "}, "frame \"5 \" is not a number: digits 0-9 only"},
        RefusalLineCase{
            "FrameHexadecimal", {"3", "--frame", "0x10"}, "frame \"0x10\" is not a number: digits 0-9 only"},
        RefusalLineCase{"FrameZero", {"3", "--frame", "0"}, "frame 0 is below 1"},
        RefusalLineCase{"StepWithSpace",
                        {"3", "--frames", "1:9: 2", "--gif", "a.gif"},
                        "STEP \" 2\" is not a number: digits 0-9 only"},
        RefusalLineCase{"ShortOutputWithEquals",
                        {"3", "-o=-x.png"},
                        "-o=FILE is refused (it would name the file \"=-x.png\"): write --output=-x.png"}),
    CaseName());

// A command line that must be accepted, with the request it becomes. Which fields are compared
// depends on mode: frames and scale for a GIF, frame otherwise; the remaining ones are fillers.
struct RequestCase {
    const char* name;
    std::vector<std::string> arguments;
    // The number after conversion, not the argument's text: 07x gives 7 and abc gives 0.
    int test_number;
    SnapMode mode;
    int frame;
    FrameRange frames;
    double scale;
    const char* output;
};
TOVREL_PRINT_CASE_AS_NAME(RequestCase)

class SnapCommandLineTest : public testing::TestWithParam<RequestCase> {};

// ASSERT guards the dereference that follows. Test number, mode and output are compared in both
// kinds of row before the mode picks the rest.
TEST_P(SnapCommandLineTest, BecomesTheRequest) {
    const RequestCase& row = GetParam();
    const CommandLine parsed = Parse(row.arguments);
    ASSERT_TRUE(parsed.request) << "refused: " << parsed.error;
    const SnapRequest& request = *parsed.request;
    EXPECT_EQ(request.test_number, row.test_number);
    EXPECT_EQ(request.mode, row.mode);
    EXPECT_EQ(request.output, row.output);
    if (row.mode == SnapMode::kGif) {
        EXPECT_EQ(request.frames.first, row.frames.first);
        EXPECT_EQ(request.frames.last, row.frames.last);
        EXPECT_EQ(request.frames.step, row.frames.step);
        EXPECT_EQ(request.scale, row.scale);
    } else {
        EXPECT_EQ(request.frame, row.frame);
    }
}

// Fills the frames field of picture rows, where the test does not look at it.
const FrameRange kNoRange{};

// Default names are built from the converted numbers, so 07x with frame 02 gives tovrel-7-2.png.
// Scene -3 is a number and not an option, and its minus sign follows the name's own dash, giving
// tovrel--3-1.png. Options may stand before or after the number and in any order. 1:3600 is the
// largest GIF accepted from frame 1 with step 1; its refused neighbour, 1:3601, is in the refusal
// table.
INSTANTIATE_TEST_SUITE_P(
    Arguments, SnapCommandLineTest,
    testing::Values(
        RequestCase{"DefaultFrameAndName", {"3"}, 3, SnapMode::kPicture, 1, kNoRange, 1.0, "tovrel-3-1.png"},
        RequestCase{"FrameInTheName",
                    {"9", "--frame", "150"},
                    9,
                    SnapMode::kPicture,
                    150,
                    kNoRange,
                    1.0,
                    "tovrel-9-150.png"},
        RequestCase{"NumberAsConverted",
                    {"07x", "--frame", "02"},
                    7,
                    SnapMode::kPicture,
                    2,
                    kNoRange,
                    1.0,
                    "tovrel-7-2.png"},
        RequestCase{
            "LettersAreTheDefaultScene", {"abc"}, 0, SnapMode::kPicture, 1, kNoRange, 1.0, "tovrel-0-1.png"},
        RequestCase{"NegativeNumber", {"-3"}, -3, SnapMode::kPicture, 1, kNoRange, 1.0, "tovrel--3-1.png"},
        RequestCase{"AfterTheOptions",
                    {"--frame", "5", "4"},
                    4,
                    SnapMode::kPicture,
                    5,
                    kNoRange,
                    1.0,
                    "tovrel-4-5.png"},
        RequestCase{
            "OutputNamed", {"2", "-o", "pillar.png"}, 2, SnapMode::kPicture, 1, kNoRange, 1.0, "pillar.png"},
        RequestCase{
            "LongOutput", {"2", "--output=a b.png"}, 2, SnapMode::kPicture, 1, kNoRange, 1.0, "a b.png"},
        RequestCase{"Gif",
                    {"3", "--frames", "1:360:4", "--gif", "t.gif"},
                    3,
                    SnapMode::kGif,
                    1,
                    FrameRange{1, 360, 4},
                    1.0,
                    "t.gif"},
        RequestCase{"ScaledGif",
                    {"9", "--gif", "w.gif", "--scale", "0.5", "--frames", "61:240"},
                    9,
                    SnapMode::kGif,
                    1,
                    FrameRange{61, 240, 1},
                    0.5,
                    "w.gif"},
        RequestCase{"MostGifFrames",
                    {"3", "--frames", "1:3600", "--gif", "t.gif"},
                    3,
                    SnapMode::kGif,
                    1,
                    FrameRange{1, 3600, 1},
                    1.0,
                    "t.gif"}),
    CaseName());

struct RefusalCase {
    const char* name;
    std::vector<std::string> arguments;
    // Part of the error line, usually the option at fault, so the rest of the wording can change
    // without touching the row.
    const char* error_holds;
};
TOVREL_PRINT_CASE_AS_NAME(RefusalCase)

class SnapRefusedCommandLineTest : public testing::TestWithParam<RefusalCase> {};

// A refusal must leave out empty and put a single line in error, whether the fault was found in an
// option's syntax, in a combination or in a value.
TEST_P(SnapRefusedCommandLineTest, GetsOneLineAndStatusTwo) {
    const CommandLine parsed = Parse(GetParam().arguments);
    EXPECT_FALSE(parsed.request);
    EXPECT_EQ(parsed.status, 2);
    EXPECT_EQ(parsed.out, "");
    EXPECT_NE(parsed.error.find(GetParam().error_holds), std::string::npos) << "error: " << parsed.error;
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << "error: " << parsed.error;
}

// Covers options that exclude each other, options that need another one, and values that are empty
// or too large. The dependency runs both ways for a GIF: --gif without --frames is refused, and so
// is --frames with nothing that uses a range. For pairs that clash, the text looked for is just
// one of the two options. Both 3600 limits are tried one frame over, with 1:3601; the page's
// message is matched with its own wording so that the GIF's limit cannot stand in for it.
INSTANTIATE_TEST_SUITE_P(
    Arguments, SnapRefusedCommandLineTest,
    testing::Values(
        RefusalCase{"NoTestNumber", {}, "test_num"}, RefusalCase{"TwoTestNumbers", {"3", "9"}, "9"},
        RefusalCase{"UnknownOption", {"3", "--bogus"}, "--bogus"},
        RefusalCase{"GlutOption", {"-sync", "3"}, "-sync"},
        RefusalCase{"FrameMissing", {"3", "--frame"}, "--frame"},
        RefusalCase{"FrameTwice", {"3", "--frame", "2", "--frame", "3"}, "--frame"},
        RefusalCase{"FrameWithGif", {"3", "--frame", "2", "--frames", "1:3", "--gif", "a.gif"}, "--frame"},
        RefusalCase{"OutputWithGif", {"3", "-o", "a.png", "--frames", "1:3", "--gif", "a.gif"}, "--gif"},
        RefusalCase{"GifWithoutFrames", {"3", "--gif", "a.gif"}, "--frames"},
        RefusalCase{"FramesWithoutGif", {"3", "--frames", "1:3"}, "--gif"},
        RefusalCase{"ScaleWithoutGif", {"3", "--scale", "0.5"}, "--gif"},
        RefusalCase{"TooManyGifFrames", {"3", "--frames", "1:3601", "--gif", "a.gif"}, "at most 3600"},
        RefusalCase{"EmptyOutput", {"3", "-o", ""}, "empty"},
        RefusalCase{"AnnotateWithExplain", {"3", "--annotate", "--explain"}, "--annotate"},
        RefusalCase{
            "AnnotateWithGif", {"3", "--annotate", "--frames", "1:3", "--gif", "a.gif"}, "--annotate"},
        RefusalCase{"HtmlWithOutput", {"3", "--html", "a.html", "-o", "a.png"}, "--html"},
        RefusalCase{"HtmlWithGif", {"3", "--frames", "1:3", "--html", "a.html", "--gif", "a.gif"}, "--html"},
        RefusalCase{"HtmlWithFrameAndFrames",
                    {"3", "--frame", "2", "--frames", "1:3", "--html", "a.html"},
                    "--frame"},
        RefusalCase{"EmptyHtml", {"3", "--html", ""}, "empty"},
        RefusalCase{"TooManyPageFrames",
                    {"3", "--frames", "1:3601", "--html", "a.html"},
                    "report page takes at most 3600"},
        RefusalCase{"PicturesOfOneFrame", {"3", "--explain", "--pictures", "d"}, "--frames"},
        RefusalCase{"PicturesWithoutExplain",
                    {"3", "--frames", "1:3", "--gif", "a.gif", "--pictures", "d"},
                    "--explain"},
        RefusalCase{"EmptyPictures", {"3", "--explain", "--frames", "1:3", "--pictures", ""}, "empty"}),
    CaseName());

// --annotate keeps the PNG's frame and name; --html takes one frame or a range and writes the page.
TEST(SnapCommandLineTest, AnnotatesOrWritesAPage) {
    const CommandLine annotated = Parse({"9", "--frame", "150", "--annotate"});
    ASSERT_TRUE(annotated.request) << annotated.error;
    EXPECT_TRUE(annotated.request->annotate);
    EXPECT_EQ(annotated.request->mode, SnapMode::kPicture);
    EXPECT_EQ(annotated.request->frame, 150);
    EXPECT_EQ(annotated.request->output, "tovrel-9-150.png");

    // A page works on a range even for one frame: --frame 45 has to arrive as first 45 and last
    // 45, so whatever reads a kPage request can rely on frames alone.
    const CommandLine one = Parse({"9", "--frame", "45", "--html", "walk.html"});
    ASSERT_TRUE(one.request) << one.error;
    EXPECT_EQ(one.request->mode, SnapMode::kPage);
    EXPECT_FALSE(one.request->annotate);
    EXPECT_EQ(one.request->output, "walk.html");
    EXPECT_EQ(one.request->frames.first, 45);
    EXPECT_EQ(one.request->frames.last, 45);

    // The same mode with a real range; the step of 2 must survive into the request.
    const CommandLine range = Parse({"9", "--frames", "1:360:2", "--html", "walk.html"});
    ASSERT_TRUE(range.request) << range.error;
    EXPECT_EQ(range.request->mode, SnapMode::kPage);
    EXPECT_EQ(range.request->frames.first, 1);
    EXPECT_EQ(range.request->frames.last, 360);
    EXPECT_EQ(range.request->frames.step, 2);
}

// A command line names one mode, whichever options it adds: --html with --against is the comparison's
// page, --frames makes --explain a report of each frame, --annotate and -o stay options of their mode.
struct ModeCase {
    const char* name;
    std::vector<std::string> arguments;
    // The only part of the request this suite compares; the values of the options are left to the
    // other tests.
    SnapMode mode;
};
TOVREL_PRINT_CASE_AS_NAME(ModeCase)

class SnapModeTest : public testing::TestWithParam<ModeCase> {};

// A row that is refused stops at the ASSERT and shows the parser's error, which separates a
// rejected combination from a wrongly chosen mode.
TEST_P(SnapModeTest, IsTheOneTheOptionsName) {
    const CommandLine parsed = Parse(GetParam().arguments);
    ASSERT_TRUE(parsed.request) << "refused: " << parsed.error;
    EXPECT_EQ(parsed.request->mode, GetParam().mode);
}

// With no option that names a mode, the result is a picture. The same option can weigh
// differently: --frames turns kExplain into kExplainRange but leaves kCompare as it is, and --html
// gives kPage alone but yields to --against. Adding a mode calls for a row here with each option
// it can be combined with.
INSTANTIATE_TEST_SUITE_P(
    Arguments, SnapModeTest,
    testing::Values(
        ModeCase{"Picture", {"3"}, SnapMode::kPicture},
        ModeCase{"AnnotatedPicture", {"3", "--annotate", "-o", "a.png"}, SnapMode::kPicture},
        ModeCase{"Gif", {"3", "--frames", "1:3", "--gif", "a.gif"}, SnapMode::kGif},
        ModeCase{"Explain", {"3", "--explain", "--json"}, SnapMode::kExplain},
        ModeCase{"ExplainWithPicture", {"3", "--explain", "-o", "a.png"}, SnapMode::kExplain},
        ModeCase{"ExplainFrames", {"3", "--explain", "--frames", "1:3"}, SnapMode::kExplainRange},
        ModeCase{"Compare", {"3", "--against", "4"}, SnapMode::kCompare},
        ModeCase{"CompareFrames", {"3", "--against", "4", "--frames", "1:3"}, SnapMode::kCompare},
        ModeCase{"CompareWithPage", {"3", "--against", "4", "--html", "c.html"}, SnapMode::kCompare},
        ModeCase{"Page", {"3", "--html", "p.html"}, SnapMode::kPage},
        ModeCase{"PageOfFrames", {"3", "--frames", "1:3", "--html", "p.html"}, SnapMode::kPage},
        ModeCase{"Steps", {"3", "--steps", "s.gif", "--solid", "2"}, SnapMode::kSteps},
        ModeCase{"CorrectedSteps", {"3", "--steps", "s.gif", "--why", "projection-mode"}, SnapMode::kSteps}),
    CaseName());

// Help is not a refusal: there is no request to run, yet the status is 0, the text goes to out and
// error stays empty.
TEST(SnapOptionsHelpTest, PrintsTheUsageAndEveryOptionWithStatusZero) {
    const CommandLine parsed = Parse({"--help"});
    EXPECT_FALSE(parsed.request);
    EXPECT_EQ(parsed.status, 0);
    EXPECT_EQ(parsed.error, "");
    // Looks for fragments rather than the whole text, so descriptions and layout may change while
    // option names and their value placeholders stay fixed.
    for (const char* part :
         {"Usage: tovrel-snap", "test_num", "--frame N", "-o,--output FILE.png", "--frames FIRST:LAST[:STEP]",
          "--gif FILE.gif", "--scale S", "--annotate", "--html FILE.html", "Exit status"}) {
        EXPECT_NE(parsed.out.find(part), std::string::npos) << "missing " << part << " in:\n" << parsed.out;
    }
}

}  // namespace
