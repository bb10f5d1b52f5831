// Hostile text as the tool's messages and text report quote it: escape sequences, carriage returns,
// newlines that would forge a line, C1 controls, bytes that are not UTF-8 (lone, overlong, surrogate,
// cut short), and inputs of megabytes, cut at a character's boundary with their size said. Catches a
// control byte or invalid byte let through, a message of unbounded length, and valid UTF-8 mangled.
#include <gtest/gtest.h>

#include <string>

#include "case_name.h"
#include "snap/command_line/quoted_text.h"

namespace {

struct HostileCase {
    const char* name;
    std::string input;
    std::string quoted;    // QuotedInput.
    std::string terminal;  // TerminalSafe.
};
TOVREL_PRINT_CASE_AS_NAME(HostileCase)

const std::string kLong(300, 'a');

const HostileCase kHostileCases[] = {
    {"PlainName", "frames/a b.png", "\"frames/a b.png\"", "frames/a b.png"},
    {"EscapeSequence", "red \x1b[31mtext", "\"red \\e[31mtext\"", "red \\e[31mtext"},
    {"NewlineForgingALine", "a.png\ntovrel-snap: all agree", "\"a.png\\ntovrel-snap: all agree\"",
     "a.png\ntovrel-snap: all agree"},
    {"CarriageReturnAndTab", "a\rb\tc", "\"a\\rb\\tc\"", "a\\rb\tc"},
    {"NulAndDelete", std::string("a\0b\x7f", 4), "\"a\\x00b\\x7F\"", "a\\x00b\\x7F"},
    {"C1ControlCsi",
     "x\xc2\x9b"
     "31m",
     "\"x\\u009b31m\"", "x\\u009b31m"},
    {"LoneInvalidByte",
     "a\xff"
     "b",
     "\"a\\xFFb\"", "a\\xFFb"},
    {"OverlongSlash", "\xc0\xaf", "\"\\xC0\\xAF\"", "\\xC0\\xAF"},
    {"Surrogate", "\xed\xa0\x80", "\"\\xED\\xA0\\x80\"", "\\xED\\xA0\\x80"},
    {"SequenceCutShort", "\xe2\x82", "\"\\xE2\\x82\"", "\\xE2\\x82"},
    {"ValidUtf8Kept", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb2",
     "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb2\"", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\xb2"},
    {"LongInputCutAndCounted", kLong, "\"" + kLong.substr(0, 200) + "... (300 bytes in all)\"", kLong},
    {"CutAtACharacterBoundary", std::string(199, 'a') + "\xc3\xa9" + "z",
     "\"" + std::string(199, 'a') + "... (202 bytes in all)\"", std::string(199, 'a') + "\xc3\xa9z"},
};

class QuotedTextTest : public testing::TestWithParam<HostileCase> {};

TEST_P(QuotedTextTest, QuotesSafelyAndBriefly) {
    const HostileCase& row = GetParam();
    EXPECT_EQ(QuotedInput(row.input), row.quoted);
    EXPECT_EQ(TerminalSafe(row.input), row.terminal);
    const std::string line = OneLine(row.input);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    for (const char c : line) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << line;
}

INSTANTIATE_TEST_SUITE_P(Cases, QuotedTextTest, testing::ValuesIn(kHostileCases), CaseName());

// A message of 50 MB (a number, say) becomes one line of a few kilobytes.
TEST(OneLineTest, MegabytesBecomeABoundedLine) {
    const std::string huge(std::size_t{50} * 1024 * 1024, '7');
    const std::string line = OneLine("frame " + huge + " is beyond the last frame");
    EXPECT_LE(line.size(), 4200U);
    EXPECT_NE(line.find("... (52428831 bytes in all)"), std::string::npos) << line.substr(4000);
}

}  // namespace
