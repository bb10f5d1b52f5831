// A scene with a mistake gets one clear line or a report from tovrel-snap, never a crash of the tool,
// a false success or a stray file: the scenes of misbehaving_scenes.cpp, in the open slots of a copy
// of the tool, end the program, stop swapping or redisplaying, crash, throw, abort and overflow their
// stack on frame 3, each with its line, its exit status, no file and no private server left; what a
// scene prints never reaches standard output, which holds only the path or the report (the printing
// is in the report); a scene that never clears gives the same pixels as drawing every frame in full, and
// a comparison's scenes warn exactly when a frame draws over a discarded one.
// Catches the scene's own exit status passed on, a temporary or Xvfb left behind, an abort on a frame
// that never swapped, "draws nothing" for a scene that draws, a frame that the program never shows
// written anyway, printing that breaks the JSON or the path line, and cheap frames that lose a trail.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "case_name.h"
#include "snap_helpers.h"
#include "view.h"

namespace {

constexpr char kOutput[] = "{out}";  // Stands for a file in the run's folder.
// Scene 11's printing in frames 1 to 3: frame 1, drawn in full as a later frame may draw over it;
// frame 2, not kept, discarded after its clear; frame 3 kept.
constexpr char kPrintedBySceneEleven[] =
    "printf 1 drawn;cout 1;printf 2 discarded;cout 2;printf 3 drawn;cout 3;";

struct MisbehavingCase {
    const char* name;
    std::vector<std::string> arguments;  // After the program; kOutput is replaced by a file's path.
    int status;
    const char* line;               // The last line on standard error, after "tovrel-snap: ".
    const char* printed = nullptr;  // What the scene printed, on standard error before the line.
    bool json = false;              // Standard output is one JSON document that ends with the line.
};
TOVREL_PRINT_CASE_AS_NAME(MisbehavingCase)

const MisbehavingCase kMisbehavingCases[] = {
    {"ExitsWithStatusZero",
     {"12", "--frame", "200"},
     5,
     "scene 12 ended the program during frame 3 (exit status 0)",
     "leaving\n"},
    {"ExitsWithStatusZeroUnderExplain",
     {"12", "--frame", "200", "--explain", "--json", "-o", kOutput},
     5,
     "scene 12 ended the program during frame 3 (exit status 0)",
     "leaving\n",
     true},
    {"ExitsWithStatusSevenInAGif",
     {"13", "--frames", "1:10", "--gif", kOutput},
     5,
     "scene 13 ended the program during frame 3 (exit status 7)"},
    {"NeverSwaps",
     {"14", "--frame", "5"},
     1,
     "scene 14 draws but never swaps (glutSwapBuffers): nothing to write"},
    {"StopsSwapping",
     {"15", "--frame", "5", "-o", kOutput},
     1,
     "frame 5 of scene 15 never swapped: nothing to write"},
    {"StopsSwappingInAGif",
     {"15", "--frames", "1:5", "--gif", kOutput},
     1,
     "frame 3 of scene 15 never swapped: nothing to write"},
    {"StopsRedisplaying",
     {"11", "--frame", "5"},
     2,
     "scene 11 stops asking to be drawn again after frame 3: it has frames 1 to 3 only, not frame 5",
     "printf 1 drawn;cout 1;printf 2 discarded;cout 2;printf 3 discarded;cout 3;\n"},
    {"Segfaults",
     {"18", "--frame", "5", "-o", kOutput},
     5,
     "scene 18 crashed during frame 3 (segmentation fault)"},
    {"SegfaultsUnderExplain",
     {"18", "--frame", "5", "--explain", "-o", kOutput},
     5,
     "scene 18 crashed during frame 3 (segmentation fault)"},
    {"OverflowsItsStack", {"8", "--frame", "5"}, 5, "scene 8 crashed during frame 3 (segmentation fault)"},
    {"Throws",
     {"19", "--frames", "1:5", "--gif", kOutput},
     5,
     "scene 19 threw an exception during frame 3: no more frames"},
    {"Aborts", {"20", "--frame", "5", "-o", kOutput}, 5, "scene 20 crashed during frame 3 (aborted)"},
};

std::vector<std::string> WithOutput(std::vector<std::string> arguments, const std::string& path) {
    for (std::string& argument : arguments) {
        if (argument == kOutput) argument = path;
    }
    arguments.insert(arguments.begin(), TOVREL_MISBEHAVING_SCENES);
    return arguments;
}

SnapResult RunMisbehaving(
    const std::vector<std::string>& arguments, const TemporaryFolder& folder,
    const std::vector<std::pair<std::string, std::optional<std::string>>>& environment = {}) {
    std::vector<std::string> tool_arguments = WithOutput(arguments, folder.File("out"));
    const std::string program = tool_arguments.front();
    tool_arguments.erase(tool_arguments.begin());
    return RunProgram(program, {tool_arguments, folder.Path(), environment});
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

class SnapMisbehavingSceneTest : public testing::TestWithParam<MisbehavingCase> {};

// On a private server (no $DISPLAY), so that a server left running shows as an orphan of ours.
TEST_P(SnapMisbehavingSceneTest, EndsWithOneLineAndLeavesNothing) {
    const MisbehavingCase& row = GetParam();
    AdoptOrphans();
    const TemporaryFolder folder;
    const SnapResult result = RunMisbehaving(row.arguments, folder, {{"DISPLAY", std::nullopt}});
    EXPECT_TRUE(result.ending.exited) << "ended by a signal";
    EXPECT_EQ(result.ending.status, row.status) << result.error;
    const std::string line = std::string("tovrel-snap: ") + row.line + "\n";
    EXPECT_TRUE(EndsWith(result.error, line)) << "standard error: " << result.error;
    EXPECT_EQ(result.error.find("tovrel-snap:"), result.error.size() - line.size())
        << "more than one line of the tool: " << result.error;
    if (row.printed != nullptr) {
        EXPECT_EQ(result.error.find(row.printed), 0U) << "the scene's printing is lost: " << result.error;
    }
    if (row.json) {
        const nlohmann::json document = nlohmann::json::parse(result.out, nullptr, false);
        ASSERT_FALSE(document.is_discarded()) << "not one JSON document: " << result.out;
        EXPECT_EQ(document.value("ended", nlohmann::json::object()).value("detail", ""), row.line);
    } else {
        EXPECT_EQ(result.out, "") << "standard output holds more than a report or a path";
    }
    EXPECT_TRUE(folder.Entries().empty()) << "left in the folder: " << folder.Entries().front();
    EXPECT_TRUE(ChildProcesses().empty()) << "the private X server was left running";
}

INSTANTIATE_TEST_SUITE_P(Scenes, SnapMisbehavingSceneTest, testing::ValuesIn(kMisbehavingCases), CaseName());

const nlohmann::json* CheckNamed(const nlohmann::json& report, const std::string& name) {
    for (const nlohmann::json& check : report.at("checks")) {
        if (check.at("name") == name) return &check;
    }
    return nullptr;
}

// A frame that never swapped is a failed check in a complete report, and no picture.
struct UnswappedCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* line;  // On standard error when a picture was asked for; nothing otherwise.
};
TOVREL_PRINT_CASE_AS_NAME(UnswappedCase)

const UnswappedCase kUnswappedCases[] = {
    {"NeverSwaps", {"14", "--explain", "--json"}, nullptr},
    {"NeverSwapsWithAPicture",
     {"14", "--explain", "--json", "-o", kOutput},
     "frame 1 of scene 14 never swapped: nothing to write"},
    {"StopsSwapping", {"15", "--frame", "5", "--explain", "--json"}, nullptr},
    {"StopsSwappingWithAPicture",
     {"15", "--frame", "5", "--explain", "--json", "-o", kOutput},
     "frame 5 of scene 15 never swapped: nothing to write"},
};

class SnapUnswappedExplainTest : public testing::TestWithParam<UnswappedCase> {};

TEST_P(SnapUnswappedExplainTest, ReportsSwappedOnceFailedAndWritesNoPicture) {
    const UnswappedCase& row = GetParam();
    const TemporaryFolder folder;
    const SnapResult result = RunMisbehaving(row.arguments, folder);
    EXPECT_EQ(result.ending.status, 3) << result.error;
    const nlohmann::json report = nlohmann::json::parse(result.out);
    const nlohmann::json* check = CheckNamed(report, "swapped once");
    ASSERT_NE(check, nullptr);
    EXPECT_FALSE(check->at("ok").get<bool>());
    EXPECT_EQ(report.at("solids").size(), 1U) << "the report lost the frame's cube";
    EXPECT_EQ(result.error, row.line != nullptr ? std::string("tovrel-snap: ") + row.line + "\n" : "");
    EXPECT_TRUE(folder.Entries().empty()) << "left in the folder: " << folder.Entries().front();
}

INSTANTIATE_TEST_SUITE_P(Scenes, SnapUnswappedExplainTest, testing::ValuesIn(kUnswappedCases), CaseName());

// The README's example scene prints the modelview matrix, with 2 significant digits, on frame 1:
// the camera's view times the translation by (4, 1, 0).
void ExpectTheReadmeMatrix(const std::string& printed) {
    const glm::dmat4 expected = StandardView() * glm::translate(glm::dmat4(1.0), glm::dvec3(4, 1, 0));
    std::istringstream lines(printed);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            double value = 0.0;
            ASSERT_TRUE(lines >> value) << "row " << row << " of: " << printed;
            const double wanted = expected[column][row];
            EXPECT_NEAR(value, wanted, 0.05 * std::abs(wanted) + 1e-4)
                << "row " << row << ", column " << column;
        }
    }
    double more = 0.0;
    EXPECT_FALSE(lines >> more) << "more than the matrix: " << printed;
}

TEST(SnapScenePrintingTest, GoesIntoTheJsonReportAndNothingElseToStandardOutput) {
    const TemporaryFolder folder;
    const SnapResult result = RunMisbehaving({"10", "--explain", "--json"}, folder);
    EXPECT_EQ(result.ending.status, 0) << result.error;
    EXPECT_EQ(result.error, "");
    nlohmann::json report;
    ASSERT_NO_THROW(report = nlohmann::json::parse(result.out)) << result.out;
    EXPECT_EQ(report.at("solids").size(), 1U);
    ExpectTheReadmeMatrix(report.at("printed").get<std::string>());
}

TEST(SnapScenePrintingTest, GoesIntoTheTextReportUnderItsHeading) {
    const TemporaryFolder folder;
    const SnapResult result = RunMisbehaving({"10", "--explain"}, folder);
    EXPECT_EQ(result.ending.status, 0) << result.error;
    EXPECT_EQ(result.out.rfind("Scene 10, frame 1: 1 solid", 0), 0U) << result.out;
    const std::string heading = "Printed by the scene";
    const std::size_t at = result.out.find(heading);
    ASSERT_NE(at, std::string::npos) << result.out;
    const std::size_t checks = result.out.find("\nChecks:\n");
    ASSERT_NE(checks, std::string::npos);
    const std::size_t body = result.out.find('\n', at) + 1;
    ExpectTheReadmeMatrix(result.out.substr(body, checks - body));
}

TEST(SnapScenePrintingTest, GoesToStandardErrorBesideAPicture) {
    const TemporaryFolder folder;
    const SnapResult result = RunMisbehaving({"10", "-o", kOutput}, folder);
    EXPECT_EQ(result.ending.status, 0) << result.error;
    EXPECT_EQ(result.out, folder.File("out") + "\n") << "the path is not alone on standard output";
    ExpectTheReadmeMatrix(result.error);
}

// Printing that stays in the stdio and C++ stream buffers until after the frame is the scene's still;
// what scene 11 prints also shows which of its frames the tool draws in full.
TEST(SnapScenePrintingTest, KeepsUnflushedPrintingOutOfStandardOutput) {
    const std::string printed = kPrintedBySceneEleven;
    const TemporaryFolder folder;
    const SnapResult picture = RunMisbehaving({"11", "--frame", "3", "-o", kOutput}, folder);
    EXPECT_EQ(picture.ending.status, 0) << picture.error;
    EXPECT_EQ(picture.out, folder.File("out") + "\n");
    EXPECT_EQ(picture.error, printed + "\n") << "the printing, ended by a newline of the tool's";
    const SnapResult explained = RunMisbehaving({"11", "--frame", "3", "--explain", "--json"}, folder);
    EXPECT_EQ(explained.ending.status, 0) << explained.error;
    nlohmann::json report;
    ASSERT_NO_THROW(report = nlohmann::json::parse(explained.out)) << explained.out;
    EXPECT_EQ(report.at("printed"), printed);
    EXPECT_EQ(explained.error, "");
    // In a range, each frame's report holds what the scene printed since the report before it.
    const SnapResult range = RunMisbehaving({"11", "--frames", "2:3", "--explain", "--json"}, folder);
    EXPECT_EQ(range.ending.status, 0) << range.error;
    ASSERT_NO_THROW(report = nlohmann::json::parse(range.out)) << range.out;
    const std::string first = report.at("frames").at(0).at("printed");
    const std::string second = report.at("frames").at(1).at("printed");
    EXPECT_EQ(first.rfind("printf 1 ", 0), 0U) << first;
    EXPECT_NE(first.find("cout 2;"), std::string::npos) << first;
    EXPECT_EQ(second.rfind("printf 3 ", 0), 0U) << second;
    EXPECT_EQ(second.find("cout 2;"), std::string::npos) << second;
}

// Each frame of these scenes draws over the ones before, as the program shows them: what frame 20
// shows (frame 18 as the GIF's first) comes from earlier frames too.
struct TrailCase {
    const char* name;
    std::vector<std::string> arguments;
    bool gif;
    glm::dvec3 probe;  // A world point whose pixel shows what an earlier frame left.
    bool lit_red;      // Red: an earlier frame's cube; white: a cube hidden by an earlier frame's depth.
};
TOVREL_PRINT_CASE_AS_NAME(TrailCase)

// The cubes have edge 2 and move one unit a frame; each probe is on the part of a face that no other
// cube covers.
const TrailCase kTrailCases[] = {
    // Scene 17 never clears: frame 1's cube at x = -10 is still there.
    {"NeverClears", {"17", "--frame", "20", "-o", kOutput}, false, {-10.5, 0, 1}, true},
    {"NeverClearsInAGif", {"17", "--frames", "18:20", "--gif", kOutput}, true, {-10.5, 0, 1}, true},
    // Scene 21 clears on frame 1 only: its cube at y = -10 is still there.
    {"ClearsOnFrameOneOnly", {"21", "--frame", "20", "-o", kOutput}, false, {0, -10.5, 1}, true},
    // The default scene's place clears on frames 1 to 5 only: frame 5, which a cheap run discards once
    // cleared, keeps its cube at y = -6 under the trail.
    {"StopsClearingAfterFrameFive", {"0", "--frame", "20", "-o", kOutput}, false, {0, -6.5, 1}, true},
    {"StopsClearingAfterFrameFiveInAGif",
     {"0", "--frames", "18:20", "--gif", kOutput},
     true,
     {0, -6.5, 1},
     true},
    // Scene 16 leaves frame 19's depth to frame 20, whose cube one unit further away it hides.
    {"ClearsDepthOnOddFramesOnly", {"16", "--frame", "20", "-o", kOutput}, false, {-8, 0, -9}, false},
};

class SnapTrailTest : public testing::TestWithParam<TrailCase> {};

TEST_P(SnapTrailTest, EqualsEveryFrameDrawnInFull) {
    const TrailCase& row = GetParam();
    const TemporaryFolder cheap_folder;
    const TemporaryFolder full_folder;
    const SnapResult cheap = RunMisbehaving(row.arguments, cheap_folder);
    const SnapResult full = RunMisbehaving(row.arguments, full_folder, {{"TOVREL_SNAP_FULL_FRAMES", "1"}});
    ASSERT_EQ(cheap.ending.status, 0) << cheap.error;
    ASSERT_EQ(full.ending.status, 0) << full.error;
    EXPECT_EQ(cheap.error, "");
    Frame picture;
    Frame reference;
    if (row.gif) {
        const std::optional<GifFile> cheap_gif = ReadGif(cheap_folder.File("out"));
        const std::optional<GifFile> full_gif = ReadGif(full_folder.File("out"));
        ASSERT_TRUE(cheap_gif && full_gif);
        picture = cheap_gif->first;
        reference = full_gif->first;
    } else {
        const std::optional<Frame> cheap_png = ReadPng(cheap_folder.File("out"));
        const std::optional<Frame> full_png = ReadPng(full_folder.File("out"));
        ASSERT_TRUE(cheap_png && full_png);
        picture = *cheap_png;
        reference = *full_png;
    }
    ASSERT_EQ(picture.rgb.size(), reference.rgb.size());
    int differing = 0;
    for (std::size_t i = 0; i < picture.rgb.size(); i += 3) {
        differing += picture.rgb[i] != reference.rgb[i] || picture.rgb[i + 1] != reference.rgb[i + 1] ||
                             picture.rgb[i + 2] != reference.rgb[i + 2]
                         ? 1
                         : 0;
    }
    EXPECT_EQ(differing, 0) << "pixels that differ from every frame drawn in full";
    const WindowPoint at = Project(StandardView(), row.probe);
    if (row.lit_red) {
        EXPECT_TRUE(PixelIsLitRed(picture, at.x, at.y)) << "an earlier frame's cube is gone";
    } else {
        EXPECT_TRUE(PixelIs(picture, at.x, at.y, kWhite)) << "the earlier frame's depth is gone";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SnapTrailTest, testing::ValuesIn(kTrailCases), CaseName());

// A comparison's scenes, each drawn once in a process of its own, warn when a frame draws over one that
// was discarded, and only then: never for a frame drawn in full (frame 1, a frame after one that drew
// over its predecessor).
struct ComparedTrailCase {
    const char* name;
    std::vector<std::string> arguments;
    int warned_frame;  // The frame that draws over a discarded one; 0: no warning.
};
TOVREL_PRINT_CASE_AS_NAME(ComparedTrailCase)

const ComparedTrailCase kComparedTrailCases[] = {
    {"StopsClearingAfterFrameFive", {"0", "--frame", "20", "--against", "0"}, 6},
    {"ClearsOnFrameOneOnly", {"21", "--frame", "20", "--against", "21"}, 0},
    {"NeverClears", {"17", "--frames", "1:5", "--against", "17"}, 0},
    {"ClearsDepthOnOddFramesOnly", {"16", "--frame", "20", "--against", "16"}, 0},
};

class SnapComparedTrailTest : public testing::TestWithParam<ComparedTrailCase> {};

TEST_P(SnapComparedTrailTest, WarnsOnceInEachSceneOfAFrameDrawnOverADiscardedOne) {
    const ComparedTrailCase& row = GetParam();
    const TemporaryFolder folder;
    const SnapResult result = RunMisbehaving(row.arguments, folder);
    EXPECT_EQ(result.ending.status, 0) << result.error;
    std::string warnings;
    if (row.warned_frame != 0) {
        const std::string frame = std::to_string(row.warned_frame);
        const std::string before = std::to_string(row.warned_frame - 1);
        const std::string warning = "tovrel-snap: warning: frame " + frame + " draws over frame " + before +
                                    " without clearing, but frame " + before +
                                    " was not drawn: the picture lacks what it drew "
                                    "(TOVREL_SNAP_FULL_FRAMES=1 draws every frame)\n";
        warnings = warning + warning;
    }
    EXPECT_EQ(result.error, warnings);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SnapComparedTrailTest, testing::ValuesIn(kComparedTrailCases), CaseName());

}  // namespace
