// How a run ended, as a value, against the sentence and the "ended" object made from it, for every way
// a scene's run ends: the scene guard's (a crash, an exit call, an exception), a scene that draws
// nothing, the grader's own (ended early, a status, stopped, timed out) and another run's report.
// Catches a sentence reworded on one side only, an "ended" object that loses its scene or frame or
// names a frame the ending has none of, and a line that no longer fits what the guard can hold.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "case_name.h"
#include "snap/output/run_ending.h"
#include "snap/output/snap_error.h"
#include "snap/report/report_format.h"

namespace {

using Json = nlohmann::ordered_json;

struct EndingCase {
    const char* name;
    RunEnding ending;
    const char* sentence;
    Json ended;  // Its "detail" is the sentence.
};
TOVREL_PRINT_CASE_AS_NAME(EndingCase)

const EndingCase kEndingCases[] = {
    {"Crashed",
     RunEnding::Crashed(16, 40, "segmentation fault"),
     "scene 16 crashed during frame 40 (segmentation fault)",
     {{"scene", 16}, {"frame", 40}, {"how", "segmentation fault"}}},
    {"CrashedSceneBelowZero",
     RunEnding::Crashed(-3, 1, "aborted"),
     "scene -3 crashed during frame 1 (aborted)",
     {{"scene", -3}, {"frame", 1}, {"how", "aborted"}}},
    {"ExitCall",
     RunEnding::ExitCall(13, 3, 7),
     "scene 13 ended the program during frame 3 (exit status 7)",
     {{"scene", 13}, {"frame", 3}, {"how", "exit status 7"}}},
    {"Exception",
     RunEnding::Exception(19, 3, "no more frames"),
     "scene 19 threw an exception during frame 3: no more frames",
     {{"scene", 19}, {"frame", 3}, {"how", "threw an exception: no more frames"}}},
    {"ExceptionWithoutWhat",
     RunEnding::Exception(10, 40, nullptr),
     "scene 10 threw an exception during frame 40",
     {{"scene", 10}, {"frame", 40}, {"how", "threw an exception"}}},
    {"DrawsNothing",
     RunEnding::DrawsNothing(10).WithFrame(1),
     "scene 10 draws nothing",
     {{"scene", 10}, {"frame", 1}, {"how", "draws nothing"}}},
    {"DrawsNothingNoFrameKnown",
     RunEnding::DrawsNothing(8),
     "scene 8 draws nothing",
     {{"scene", 8}, {"how", "draws nothing"}}},
    {"EndedEarly",
     RunEnding::EndedEarly(10, 3, 0),
     "scene 10 ended during frame 3, before its last frame (status 0)",
     {{"scene", 10}, {"frame", 3}, {"how", "ended during frame 3, before its last frame (status 0)"}}},
    {"EndedWithStatusSaying",
     RunEnding::EndedWithStatus(10, 3, 6, "cannot open the display"),
     "scene 10 ended with status 6 during frame 3: cannot open the display",
     {{"scene", 10}, {"frame", 3}, {"how", "ended with status 6: cannot open the display"}}},
    {"EndedWithStatusSilently",
     RunEnding::EndedWithStatus(10, 3, 6, ""),
     "scene 10 ended with status 6 during frame 3",
     {{"scene", 10}, {"frame", 3}, {"how", "ended with status 6"}}},
    {"Stopped",
     RunEnding::Stopped(10, 1, "memory limit of 512 MiB exceeded", ""),
     "scene 10 was stopped (memory limit of 512 MiB exceeded) during frame 1",
     {{"scene", 10}, {"frame", 1}, {"how", "was stopped (memory limit of 512 MiB exceeded)"}}},
    {"StoppedSaying",
     RunEnding::Stopped(10, 2, "SIGKILL", "interrupted"),
     "scene 10 was stopped (SIGKILL) during frame 2: interrupted",
     {{"scene", 10}, {"frame", 2}, {"how", "was stopped (SIGKILL): interrupted"}}},
    {"Ended",
     RunEnding::Ended(10, 3),
     "scene 10 ended during frame 3",
     {{"scene", 10}, {"frame", 3}, {"how", "ended"}}},
    {"TimedOutNamesNoScene",
     RunEnding::Said("did not finish frame 4 within 10 s").WithFrame(4),
     "did not finish frame 4 within 10 s",
     {{"how", "did not finish frame 4 within 10 s"}}},
    {"SceneSaidTakesTheFrameWaitedFor",
     RunEnding::SceneSaid(12, "stopped before its next frame (exit status 9)").WithFrame(7),
     "scene 12 stopped before its next frame (exit status 9)",
     {{"scene", 12}, {"frame", 7}, {"how", "stopped before its next frame (exit status 9)"}}},
    {"Reported",
     RunEnding::Reported(20, 3, "aborted", "scene 20 crashed during frame 3 (aborted)"),
     "scene 20 crashed during frame 3 (aborted)",
     {{"scene", 20}, {"frame", 3}, {"how", "aborted"}}},
    {"FrameOfItsOwnKept",
     RunEnding::Crashed(16, 40, "bus error").WithFrame(45),
     "scene 16 crashed during frame 40 (bus error)",
     {{"scene", 16}, {"frame", 40}, {"how", "bus error"}}},
};

class RunEndingTest : public testing::TestWithParam<EndingCase> {};

TEST_P(RunEndingTest, MakesTheSentenceAndTheEndedObject) {
    const EndingCase& row = GetParam();
    EXPECT_EQ(EndingSentence(row.ending), row.sentence);
    Json expected = row.ended;
    expected["detail"] = row.sentence;
    EXPECT_EQ(EndedJson(row.ending), expected);
}

TEST_P(RunEndingTest, TravelsInASnapErrorAsItsLine) {
    const EndingCase& row = GetParam();
    const SnapError error(kSceneEndedStatus, row.ending);
    EXPECT_STREQ(error.what(), row.sentence);
    EXPECT_EQ(EndedJson(error.Ending()), EndedJson(row.ending));
}

INSTANTIATE_TEST_SUITE_P(Endings, RunEndingTest, testing::ValuesIn(kEndingCases), CaseName());

TEST(RunEndingLineTest, ToolsOwnLineIsHowAndDetailAlone) {
    const SnapError error(kCannotRunStatus, "lost the connection to the X display");
    EXPECT_EQ(EndedJson(error.Ending().WithFrame(3)),
              Json({{"how", "lost the connection to the X display"},
                    {"detail", "lost the connection to the X display"}}));
}

// The guard builds its line in a FixedText: a long exception's line is cut there, as ever.
TEST(RunEndingLineTest, LongWhatIsCutWhereTheGuardsLineEnds) {
    const std::string what(2000, 'x');
    const std::string sentence = EndingSentence(RunEnding::Exception(19, 3, what.c_str()));
    EXPECT_EQ(sentence.size(), kEndingTextBytes - 1);
    EXPECT_EQ(sentence.rfind("scene 19 threw an exception during frame 3: xxx", 0), 0U) << sentence;
}

}  // namespace
