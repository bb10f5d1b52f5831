// tovrel-snap --help as a terminal of a given width shows it: the usage line first, every line within
// the width, the lines of a description starting under the descriptions' column, and what an option
// cannot be given with said in words at the end of its description, not as CLI11's "Excludes:" list
// beside its name. Catches a help text that runs past the terminal, a lost word in the wrapping, and
// exclusion lists back on the name line or in an order that changes from run to run.
#include <gtest/gtest.h>

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "case_name.h"
#include "snap/command_line/help_format.h"
#include "snap/command_line/options.h"

namespace {

constexpr std::size_t kNameColumn = 22;  // Where tovrel-snap's option descriptions start.

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}

std::string Help(std::size_t width) {
    const char* const argv[] = {"tovrel-snap", "--help"};
    const CommandLine parsed = ParseCommandLine(2, argv, width);
    EXPECT_EQ(parsed.status, 0);
    EXPECT_FALSE(parsed.request);
    return parsed.out;
}

// The description of the option whose name line starts with `name`, its wrapped lines joined by blanks.
std::string DescriptionOf(const std::string& help, const std::string& name) {
    const std::vector<std::string> lines = Lines(help);
    std::string description;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("  " + name, 0) != 0) continue;
        std::size_t at = i;
        if (lines[i].size() > kNameColumn) {
            description = lines[i].substr(kNameColumn);
        } else {
            at = i + 1;
            description = lines.at(at).substr(kNameColumn);
        }
        for (std::size_t next = at + 1;
             next < lines.size() && lines[next].rfind(std::string(kNameColumn, ' '), 0) == 0; ++next)
            description += " " + lines[next].substr(kNameColumn);
        return description;
    }
    return "";
}

TEST(WrappedTest, KeepsEveryWordInOrderWithinTheWidthAndItsOwnLineBreaks) {
    const std::string text = "one two three four five six seven eight nine ten\n\nsecond paragraph here";
    const std::string wrapped = Wrapped(text, 14);
    for (const std::string& line : Lines(wrapped)) EXPECT_LE(line.size(), 14U) << line;
    EXPECT_EQ(Words(wrapped), Words(text));
    EXPECT_NE(wrapped.find("ten\n\nsecond"), std::string::npos) << wrapped;
    EXPECT_EQ(Wrapped("a verylongwordindeed b", 5), "a\nverylongwordindeed\nb");
}

class HelpWidthTest : public testing::TestWithParam<std::size_t> {};

TEST_P(HelpWidthTest, EveryLineFitsTheTerminal) {
    const std::string help = Help(GetParam());
    const std::vector<std::string> lines = Lines(help);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Usage: tovrel-snap [OPTIONS] test_num");
    for (const std::string& line : lines) {
        // An option's name too long for its column stands alone on its line, as short as it is.
        EXPECT_LE(line.size(), GetParam()) << "\"" << line << "\" in:\n" << help;
    }
    EXPECT_EQ(help.find("Excludes"), std::string::npos) << help;
    // Words are never lost or split: the description reads the same at any width.
    EXPECT_EQ(Words(DescriptionOf(help, "--against")), Words(DescriptionOf(Help(200), "--against")));
}

INSTANTIATE_TEST_SUITE_P(Widths, HelpWidthTest, testing::Values(60U, 80U, 132U),
                         [](const testing::TestParamInfo<std::size_t>& row) {
                             return "Columns" + std::to_string(row.param);
                         });

TEST(HelpExclusionTest, SaysWhatAnOptionCannotBeGivenWithAtTheEndOfItsDescription) {
    const std::string help = Help(80);
    EXPECT_EQ(DescriptionOf(help, "--explain"),
              "Report what frame N drew, with each solid's model matrix and pixels, and check the frame. "
              "Not with --against, --annotate, --gif, --html or --steps");
    EXPECT_EQ(DescriptionOf(help, "--frame N"),
              "The frame to write as a PNG (default 1). Not with --frames or --gif");
    EXPECT_EQ(DescriptionOf(help, "--scale S"), "The GIF's size as a fraction, 0 < S <= 1");
}

}  // namespace
