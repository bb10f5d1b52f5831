// The ending a learner's run of tovrel-snap --explain --frames --json writes at the end of its document,
// read by the grader as data: after frames, with none, absent from a whole run, cut off, of the wrong
// types or too large. Catches an ending read from the wrong line, a cut or forged object taken for
// one, and a frame or scene that is not a number given to the report.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "case_name.h"
#include "grade/learner/reported_ending.h"

namespace {

constexpr char kFrameLine[] = "{\"scene\":10,\"frame\":2,\"solids\":[]}";
constexpr char kEnded[] =
    "{\"scene\":10,\"frame\":3,\"how\":\"aborted\",\"detail\":\"scene 10 crashed during frame 3 (aborted)\"}";

struct ReportedCase {
    const char* name;
    std::string output;
    bool ended;  // Holds kEnded.
};
TOVREL_PRINT_CASE_AS_NAME(ReportedCase)

const ReportedCase kReportedCases[] = {
    {"AfterFrames",
     std::string("{\"scene\":10,\"frames\":[\n") + kFrameLine + "\n],\"ended\":" + kEnded + "}\n", true},
    {"NoFrame", std::string("{\"scene\":10,\"frames\":[],\"ended\":") + kEnded + "}\n", true},
    {"WholeRun", std::string("{\"scene\":10,\"frames\":[\n") + kFrameLine + "\n]}\n", false},
    {"CutOff", std::string("{\"scene\":10,\"frames\":[],\"ended\":") + std::string(kEnded).substr(0, 40),
     false},
    {"EndedOnAnEarlierLine",
     std::string("{\"scene\":10,\"frames\":[],\"ended\":") + kEnded + "}\n" + kFrameLine + "\n", false},
    {"HowNotAText", "{\"scene\":10,\"frames\":[],\"ended\":{\"scene\":10,\"how\":3,\"detail\":\"x\"}}\n",
     false},
    {"Empty", "", false},
    {"TooLarge",
     "{\"scene\":10,\"frames\":[],\"ended\":{\"how\":\"x\",\"detail\":\"" + std::string(20000, 'x') +
         "\"}}\n",
     false},
};

class ReportedEndingTest : public testing::TestWithParam<ReportedCase> {};

TEST_P(ReportedEndingTest, ReadsTheEndedObjectOfTheLastLine) {
    const ReportedCase& row = GetParam();
    const std::optional<RunEnding> ending = ReportedEnding(row.output);
    ASSERT_EQ(ending.has_value(), row.ended);
    if (!row.ended) return;
    EXPECT_EQ(ending->test_number, 10);
    EXPECT_EQ(ending->frame, 3);
    EXPECT_EQ(EndingHow(*ending), "aborted");
    EXPECT_EQ(EndingSentence(*ending), "scene 10 crashed during frame 3 (aborted)");
}

INSTANTIATE_TEST_SUITE_P(Outputs, ReportedEndingTest, testing::ValuesIn(kReportedCases), CaseName());

// A scene or frame that is not a whole number is left out, never made one.
TEST(ReportedEndingFieldsTest, NumbersOfOtherTypesAreLeftOut) {
    const std::optional<RunEnding> ending = ReportedEnding(
        "{\"scene\":10,\"frames\":[],\"ended\":{\"scene\":\"10\",\"frame\":2.5,\"how\":\"h\",\"detail\":"
        "\"d\"}}\n");
    ASSERT_TRUE(ending.has_value());
    EXPECT_FALSE(ending->test_number.has_value());
    EXPECT_FALSE(ending->frame.has_value());
}

}  // namespace
