// Every way a scene can end the program is the same end of the run: _exit, _Exit and quick_exit on
// the scene's own thread, exit and _exit from a thread of its own during the frame, after it or while
// the main thread holds the tool's signals back, exit with a status beyond 255, and the crashes the
// tool names, each in the scenes of ending_scenes.cpp, run for real in every mode of tovrel-snap:
// status 5, the one line naming the scene, its frame and how, no file written, and with --explain
// --json one whole document of the frames before the end and its "ended" object.
// Catches a call the guard lets through (status 0, a cut document, nothing written and no word), a
// comparison that takes the end for a lost scene (status 4), a thread's end that cuts the document
// the main thread is writing or is never taken, a status told beyond its 8 bits, and a crash unnamed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <string>
#include <tuple>
#include <vector>

#include "case_name.h"
#include "snap_helpers.h"

namespace {

using Json = nlohmann::json;

struct EndingCase {
    const char* name;
    int scene;
    int first_frame;  // The end comes during one of these frames: 3, or, from a thread, up to 4.
    int latest_frame;
    const char* what;  // "ended the program", "crashed".
    const char* how;
};
TOVREL_PRINT_CASE_AS_NAME(EndingCase)

constexpr char kEnded[] = "ended the program";
constexpr char kExitZero[] = "exit status 0";

const EndingCase kEndingCases[] = {
    {"UnderscoreExit", 10, 3, 3, kEnded, kExitZero},
    {"CapitalExit", 11, 3, 3, kEnded, kExitZero},
    {"QuickExit", 12, 3, 3, kEnded, kExitZero},
    {"ExitFromAThread", 13, 3, 3, kEnded, kExitZero},
    {"UnderscoreExitFromAThread", 14, 3, 3, kEnded, kExitZero},
    {"ExitFromAThreadBetweenFrames", 15, 3, 4, kEnded, kExitZero},
    {"ExitFromAThreadTakenAtTheNextFrame", 16, 4, 4, kEnded, kExitZero},
    {"ExitBeyondEightBits", 17, 3, 3, kEnded, "exit status 44"},
    {"ArithmeticException", 18, 3, 3, "crashed", "arithmetic exception"},
    {"IllegalInstruction", 19, 3, 3, "crashed", "illegal instruction"},
    {"BusError", 20, 3, 3, "crashed", "bus error"},
};

constexpr char kOutput[] = "{out}";  // Stands for a file in the run's folder.

// What standard output holds.
enum class Printed { kNothing, kDocument, kReport };

struct ModeCase {
    const char* name;
    std::vector<std::string> arguments;  // After the scene's number.
    Printed printed;
};
TOVREL_PRINT_CASE_AS_NAME(ModeCase)

const ModeCase kModeCases[] = {
    {"ExplainJson", {"--frames", "1:6", "--explain", "--json"}, Printed::kDocument},
    {"Page", {"--frames", "1:6", "--html", kOutput}, Printed::kNothing},
    {"Gif", {"--frames", "1:6", "--gif", kOutput}, Printed::kNothing},
    {"Picture", {"--frame", "6", "-o", kOutput}, Printed::kNothing},
    {"Against", {"--frames", "1:6", "--against", "6"}, Printed::kReport},
};

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The frame the line names, from "... during frame N (...)"; 0 when there is none.
int FrameNamed(const std::string& error) {
    const std::string marker = "during frame ";
    const std::size_t at = error.rfind(marker);
    return at == std::string::npos ? 0 : std::atoi(error.c_str() + at + marker.size());
}

class SceneEndingTest : public testing::TestWithParam<std::tuple<EndingCase, ModeCase>> {};

TEST_P(SceneEndingTest, EndsTheRunAsTheSceneEnded) {
    const EndingCase& ending = std::get<0>(GetParam());
    const ModeCase& mode = std::get<1>(GetParam());
    const TemporaryFolder folder;
    std::vector<std::string> arguments{std::to_string(ending.scene)};
    for (const std::string& argument : mode.arguments) {
        arguments.push_back(argument == kOutput ? folder.File("out") : argument);
    }
    const SnapResult result = RunProgram(TOVREL_ENDING_SCENES, SnapRun{arguments, folder.Path(), {}});
    ASSERT_TRUE(result.ending.exited) << "ended by signal " << result.ending.status;
    EXPECT_EQ(result.ending.status, 5) << result.error;
    const int frame = FrameNamed(result.error);
    EXPECT_GE(frame, ending.first_frame) << result.error;
    EXPECT_LE(frame, ending.latest_frame) << result.error;
    const std::string detail = "scene " + std::to_string(ending.scene) + " " + ending.what +
                               " during frame " + std::to_string(frame) + " (" + ending.how + ")";
    EXPECT_TRUE(EndsWith(result.error, "tovrel-snap: " + detail + "\n")) << result.error;
    EXPECT_TRUE(folder.Entries().empty()) << "left in the folder: " << folder.Entries().front();
    if (mode.printed == Printed::kNothing) {
        EXPECT_EQ(result.out, "");
    }
    if (mode.printed == Printed::kReport) {
        EXPECT_TRUE(EndsWith(result.out, "; " + detail + ".\n")) << "the summary: " << result.out;
    }
    if (mode.printed != Printed::kDocument) return;
    const Json document = Json::parse(result.out, nullptr, false);
    ASSERT_FALSE(document.is_discarded()) << "not one whole JSON document: " << result.out;
    std::vector<int> frames;
    for (const Json& reported : document.value("frames", Json::array())) {
        frames.push_back(reported.value("frame", 0));
    }
    std::vector<int> before_the_end;
    for (int earlier = 1; earlier < frame; ++earlier) before_the_end.push_back(earlier);
    EXPECT_EQ(frames, before_the_end) << result.out;
    EXPECT_EQ(document.value("ended", Json()),
              Json({{"scene", ending.scene}, {"frame", frame}, {"how", ending.how}, {"detail", detail}}))
        << result.out;
}

std::string RowName(const testing::TestParamInfo<std::tuple<EndingCase, ModeCase>>& row) {
    return std::string(std::get<0>(row.param).name) + std::get<1>(row.param).name;
}

INSTANTIATE_TEST_SUITE_P(Endings, SceneEndingTest,
                         testing::Combine(testing::ValuesIn(kEndingCases), testing::ValuesIn(kModeCases)),
                         RowName);

// An exception's own text is the end's "how", brackets and all.
TEST(SceneEndingTest, ExceptionTextEndingInABracketIsHowItEnded) {
    const SnapResult result =
        RunProgram(TOVREL_ENDING_SCENES, SnapRun{{"21", "--frames", "1:6", "--explain", "--json"}, "", {}});
    EXPECT_EQ(result.ending.status, 5) << result.error;
    const Json document = Json::parse(result.out, nullptr, false);
    ASSERT_FALSE(document.is_discarded()) << result.out;
    const std::string detail = "scene 21 threw an exception during frame 3: out of frames (3 drawn)";
    EXPECT_EQ(document.value("ended", Json()), Json({{"scene", 21},
                                                     {"frame", 3},
                                                     {"how", "threw an exception: out of frames (3 drawn)"},
                                                     {"detail", detail}}));
}

}  // namespace
