// The text of tovrel-snap's progress line: frames done of the total, the time elapsed and the time
// left at the rate so far, in minutes and seconds or hours, cut to the terminal's width. Catches a
// time left from the wrong rate, seconds past 59, and a line wider than the terminal, which wraps
// and so can no longer be rewritten in place.
#include <gtest/gtest.h>

#include <string>

#include "case_name.h"
#include "snap/output/progress.h"

namespace {

struct LineCase {
    const char* name;
    int frames;
    int total;
    double elapsed;
    std::size_t width;
    const char* line;
};
TOVREL_PRINT_CASE_AS_NAME(LineCase)

const LineCase kLineCases[] = {
    {"NothingDoneYet", 0, 10, 0.2, 200, "tovrel-snap: frame 0 of 10, 0:00 elapsed"},
    {"AThirdDone", 1200, 3600, 4.2, 200, "tovrel-snap: frame 1200 of 3600, 0:04 elapsed, 0:08 left"},
    {"MinutesLeft", 100000, 2000000, 3.7, 200,
     "tovrel-snap: frame 100000 of 2000000, 0:04 elapsed, 1:10 left"},
    {"HoursLeft", 10, 100000, 3.0, 200, "tovrel-snap: frame 10 of 100000, 0:03 elapsed, 8:19:57 left"},
    {"AllDone", 50, 50, 61.0, 200, "tovrel-snap: frame 50 of 50, 1:01 elapsed, 0:00 left"},
    {"NarrowTerminal", 1200, 3600, 4.2, 30, "tovrel-snap: frame 1200 of 360"},
};

class ProgressLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(ProgressLineTest, ReadsAsExpected) {
    const LineCase& row = GetParam();
    EXPECT_EQ(ProgressLine(row.frames, row.total, row.elapsed, row.width), row.line);
}

INSTANTIATE_TEST_SUITE_P(Lines, ProgressLineTest, testing::ValuesIn(kLineCases), CaseName());

}  // namespace
