// tovrel-snap --explain --json on scenes that end the run, in the open slots of test builds (a crash
// and exit(0) at frame 40 in trusted_compare_scenes.cpp; exit(7), a throw, an abort, a stack overflow
// and a fault at frame 3 in misbehaving_scenes.cpp; an empty slot), run for real: standard output is
// always one whole JSON document, holding every frame reported before the end and then an "ended"
// object naming the scene, the frame and how, with the status of a scene that ended the run (5), or
// of one that draws nothing (1), and the same line on standard error as ever.
// Catches a document cut off at a crash or an exit call, no document for an open slot, frames lost
// before the end, an end that names the wrong frame (the one asked for rather than the one that
// crashed), and an "ended" object in other words than a comparison's.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "case_name.h"
#include "snap_helpers.h"

namespace {

using Json = nlohmann::json;

enum class Build { kTrusted, kMisbehaving, kEmptySlots };

std::string ProgramOf(Build build) {
    switch (build) {
        case Build::kTrusted:
            return TOVREL_TRUSTED_COMPARE_SCENES;
        case Build::kMisbehaving:
            return TOVREL_MISBEHAVING_SCENES;
        case Build::kEmptySlots:
            return EmptySlotsSnapProgram();
    }
    return "";
}

struct EndedCase {
    const char* name;
    Build build;
    std::vector<std::string> arguments;  // After the program; --explain --json follow.
    int status;
    std::vector<int> frames;  // Reported before the end; for one frame (--frame), empty.
    int ended_scene;
    int ended_frame;
    const char* how;
    const char* detail;  // Also the tool's one line on standard error, after "tovrel-snap: ".
};
TOVREL_PRINT_CASE_AS_NAME(EndedCase)

const EndedCase kEndedCases[] = {
    {"CrashAtFrame40",
     Build::kTrusted,
     {"16", "--frames", "37:45"},
     5,
     {37, 38, 39},
     16,
     40,
     "segmentation fault",
     "scene 16 crashed during frame 40 (segmentation fault)"},
    {"CrashBetweenPlannedFrames",
     Build::kTrusted,
     {"16", "--frames", "1:60:10"},
     5,
     {1, 11, 21, 31},
     16,
     40,
     "segmentation fault",
     "scene 16 crashed during frame 40 (segmentation fault)"},
    {"ExitZeroAtFrame40",
     Build::kTrusted,
     {"17", "--frames", "38:41"},
     5,
     {38, 39},
     17,
     40,
     "exit status 0",
     "scene 17 ended the program during frame 40 (exit status 0)"},
    {"ExitSeven",
     Build::kMisbehaving,
     {"13", "--frames", "1:5"},
     5,
     {1, 2},
     13,
     3,
     "exit status 7",
     "scene 13 ended the program during frame 3 (exit status 7)"},
    {"Throws",
     Build::kMisbehaving,
     {"19", "--frames", "1:5"},
     5,
     {1, 2},
     19,
     3,
     "threw an exception: no more frames",
     "scene 19 threw an exception during frame 3: no more frames"},
    {"Aborts",
     Build::kMisbehaving,
     {"20", "--frames", "2:4"},
     5,
     {2},
     20,
     3,
     "aborted",
     "scene 20 crashed during frame 3 (aborted)"},
    {"OverflowsItsStack",
     Build::kMisbehaving,
     {"8", "--frames", "1:4"},
     5,
     {1, 2},
     8,
     3,
     "segmentation fault",
     "scene 8 crashed during frame 3 (segmentation fault)"},
    {"FaultsBeforeTheFirstFrameAsked",
     Build::kMisbehaving,
     {"18", "--frames", "3:5"},
     5,
     {},
     18,
     3,
     "segmentation fault",
     "scene 18 crashed during frame 3 (segmentation fault)"},
    {"OpenSlot",
     Build::kEmptySlots,
     {"10", "--frames", "1:5"},
     1,
     {},
     10,
     1,
     "draws nothing",
     "scene 10 draws nothing"},
    {"OneFrameCrash",
     Build::kTrusted,
     {"16", "--frame", "45"},
     5,
     {},
     16,
     40,
     "segmentation fault",
     "scene 16 crashed during frame 40 (segmentation fault)"},
    {"OneFrameExitZero",
     Build::kMisbehaving,
     {"12", "--frame", "200"},
     5,
     {},
     12,
     3,
     "exit status 0",
     "scene 12 ended the program during frame 3 (exit status 0)"},
    {"OneFrameThrows",
     Build::kMisbehaving,
     {"19", "--frame", "5"},
     5,
     {},
     19,
     3,
     "threw an exception: no more frames",
     "scene 19 threw an exception during frame 3: no more frames"},
    {"OneFrameOpenSlot",
     Build::kEmptySlots,
     {"10", "--frame", "5"},
     1,
     {},
     10,
     1,
     "draws nothing",
     "scene 10 draws nothing"},
};

struct ExplainRun {
    int status = -1;
    std::string out;
    std::string error;
};

ExplainRun RunExplain(Build build, std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), {"--explain", "--json"});
    const SnapResult result = RunProgram(ProgramOf(build), SnapRun{arguments, "", {}});
    EXPECT_TRUE(result.ending.exited) << "ended by signal " << result.ending.status;
    return {result.ending.status, result.out, result.error};
}

// The whole of standard output as one JSON document (nothing after it but white space), or a failure.
Json Document(const ExplainRun& run) {
    try {
        return Json::parse(run.out);
    } catch (const Json::exception& error) {
        ADD_FAILURE() << "not one whole JSON document: " << error.what() << "\n" << run.out << run.error;
        return Json::object();
    }
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class ExplainEndedTest : public testing::TestWithParam<EndedCase> {};

TEST_P(ExplainEndedTest, WritesTheFramesBeforeTheEndThenTheEnd) {
    const EndedCase& row = GetParam();
    const ExplainRun run = RunExplain(row.build, row.arguments);
    EXPECT_EQ(run.status, row.status) << run.error;
    EXPECT_TRUE(EndsWith(run.error, std::string("tovrel-snap: ") + row.detail + "\n")) << run.error;
    EXPECT_TRUE(EndsWith(run.out, "}\n")) << "the document does not end its line: " << run.out;
    const Json document = Document(run);
    EXPECT_EQ(document.value("scene", 0), std::stoi(row.arguments[0]));
    const bool one_frame = row.arguments[1] == "--frame";
    if (one_frame) {
        EXPECT_EQ(document.value("frame", 0), std::stoi(row.arguments[2])) << "the frame asked for";
        EXPECT_FALSE(document.contains("solids")) << "a report of a frame that never came: " << run.out;
    } else {
        std::vector<int> frames;
        for (const Json& frame : document.value("frames", Json::array())) {
            frames.push_back(frame.value("frame", 0));
            EXPECT_FALSE(frame.value("solids", Json::array()).empty()) << "frame " << frames.back();
            EXPECT_TRUE(frame.contains("checks")) << "frame " << frames.back();
        }
        EXPECT_EQ(frames, row.frames);
        EXPECT_TRUE(document.value("frames", Json()).is_array()) << run.out;
    }
    const Json ended = document.value("ended", Json::object());
    EXPECT_EQ(ended, Json({{"scene", row.ended_scene},
                           {"frame", row.ended_frame},
                           {"how", row.how},
                           {"detail", row.detail}}))
        << run.out;
}

INSTANTIATE_TEST_SUITE_P(Scenes, ExplainEndedTest, testing::ValuesIn(kEndedCases), CaseName());

// A run that ends normally has no "ended" object; its document is as ever.
TEST(ExplainEndedTest, FinishedRunHasNoEnd) {
    const ExplainRun run = RunExplain(Build::kTrusted, {"16", "--frames", "38:39"});
    EXPECT_EQ(run.status, 0) << run.error;
    EXPECT_TRUE(EndsWith(run.out, "\n]}\n")) << run.out;
    const Json document = Document(run);
    EXPECT_FALSE(document.contains("ended")) << run.out;
    EXPECT_EQ(document.value("frames", Json::array()).size(), 2U);
}

// The end is told in the same words as a comparison that the same crash ends.
TEST(ExplainEndedTest, EndsAsAComparisonEnds) {
    const ExplainRun explained = RunExplain(Build::kTrusted, {"16", "--frames", "39:41"});
    const SnapResult compared =
        RunProgram(TOVREL_TRUSTED_COMPARE_SCENES,
                   SnapRun{{"16", "--frames", "39:41", "--against", "6", "--json"}, "", {}});
    EXPECT_EQ(compared.ending.status, explained.status);
    const Json comparison = Document({compared.ending.status, compared.out, compared.error});
    EXPECT_EQ(Document(explained).value("ended", Json()), comparison.value("ended", Json::object()));
}

}  // namespace
