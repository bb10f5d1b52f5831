// The camera compared as the matrix it is, and a scene one frame ahead named as such, on learners'
// takes on scene 6 run for real (camera_shift_scenes.cpp): a camera set by glLoadMatrixf of scene 6's
// matrix agrees, one of another matrix is named by its call and line, solids each placed by a
// glLoadMatrixf of their own are compared in eye space, and an arm whose counter is advanced before it
// draws matches scene 6 one frame later, a finding of its own that --accept-frame-shift accepts, in
// tovrel-snap --against and in the grader's comparison alike; one pillar of two a frame ahead is no
// shift. Catches a camera compared element by element as a model matrix, rounding of a learner's
// matrix taken for a difference, a shift missed at the last frame or claimed for a single solid.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "case_name.h"
#include "grade/learner/figure_comparison.h"
#include "snap_helpers.h"

namespace {

using Json = nlohmann::json;

ToolRun Scenes(const std::vector<std::string>& arguments) {
    return RunTool(TOVREL_CAMERA_SHIFT_SCENES, arguments);
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// Frames 1 to 3 are compared; the figures saved hold frame 4 too, the one after the last.
constexpr const char* kCompared = "1:3";

// Scene 6's figures, and the learners' own, saved once for the suite.
class CameraShiftTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        shared_folder = std::make_unique<TemporaryFolder>();
        Save(SnapProgram(), "6", "1:4");
        for (const char* slot : {"14", "15", "16"}) Save(TOVREL_CAMERA_SHIFT_SCENES, slot, kCompared);
    }
    static void TearDownTestSuite() { shared_folder.reset(); }

    static std::string Saved(const std::string& slot) { return shared_folder->File(slot + ".json"); }

private:
    static void Save(const char* tool, const std::string& slot, const char* frames) {
        const ToolRun saved = RunTool(tool, {slot, "--frames", frames, "--explain", "--json"});
        ASSERT_EQ(saved.status, 0) << saved.error;
        std::ofstream(Saved(slot)) << saved.out;
    }

    static std::unique_ptr<TemporaryFolder> shared_folder;
};
std::unique_ptr<TemporaryFolder> CameraShiftTest::shared_folder;

struct SavedCase {
    const char* name;
    const char* slot;
    std::vector<std::string> options;
    int status;
    std::string first_line;  // The text report's first line starts with it; empty when all agree.
};
TOVREL_PRINT_CASE_AS_NAME(SavedCase)

const std::string kShift = "frames 1 to 3 (3 frames): matches ";

const SavedCase kSavedCases[] = {
    {"CameraLoadedAsSceneSixsMatrix", "10", {}, 0, ""},
    {"CameraLoadedFromElsewhere",
     "11",
     {},
     3,
     "frames 1 to 3 (3 frames): the camera is set by glLoadMatrixf at "
     "tests/scenes/camera_shift_scenes.cpp:20 "
     "here; camera row 1, column 1 differs, most at frame 1: 1.000 here and 0.995 in "},
    {"EachSolidLoadedAsSceneSixPlacesIt", "12", {}, 0, ""},
    {"EachSolidLoadedWithTheBaseTooHigh",
     "13",
     {},
     3,
     "frames 1 to 3 (3 frames): solid 1 (cube, edge 2): eye-space matrix row 2, column 4 differs, most at "
     "frame 1: 3.92 here and 2.94 in "},
    {"ArmAheadOfItsFrame", "14", {}, 3, kShift},
    {"ArmAheadOfItsFrameAccepted", "14", {"--accept-frame-shift"}, 0, ""},
};

class SavedFiguresTest : public CameraShiftTest, public testing::WithParamInterface<SavedCase> {};

TEST_P(SavedFiguresTest, FirstFindingAgainstSceneSixsSavedFigures) {
    const SavedCase& row = GetParam();
    std::vector<std::string> arguments{row.slot, "--frames", kCompared, "--against", Saved("6")};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    const ToolRun run = Scenes(arguments);
    EXPECT_EQ(run.status, row.status) << run.out << run.error;
    if (row.first_line.empty()) {
        EXPECT_EQ(FirstLine(run.out).rfind("Scene " + std::string(row.slot) + " against ", 0), 0U) << run.out;
    } else {
        EXPECT_EQ(FirstLine(run.out).rfind(row.first_line, 0), 0U) << run.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Learners, SavedFiguresTest, testing::ValuesIn(kSavedCases), CaseName());

// Against the scene itself, the last frame's next is drawn for the comparison alone (a still scene has
// none, and is no error), and a camera of the same matrix leaves at most pixels apart: the rounding
// of two float matrices, never a figure.
TEST_F(CameraShiftTest, AgainstTheSceneTheShiftHoldsToTheLastFrameAndTheCameraAgrees) {
    const ToolRun shifted = Scenes({"14", "--frames", kCompared, "--against", "6", "--json"});
    EXPECT_EQ(shifted.status, 3) << shifted.error;
    const Json document = Json::parse(shifted.out);
    ASSERT_EQ(document["findings"].size(), 1U) << shifted.out;
    const Json& finding = document["findings"][0];
    EXPECT_EQ(finding["what"], "frame shift");
    EXPECT_EQ(finding["frames"], 3);
    EXPECT_EQ(finding["detail"].get<std::string>().rfind(kShift + "scene 6 one frame later: ", 0), 0U);
    const Json& last = document["differences"][2];
    EXPECT_EQ(last["here"], 3);
    EXPECT_EQ(last["there"], 4);

    const ToolRun accepted = Scenes({"14", "--frames", kCompared, "--against", "6", "--accept-frame-shift"});
    EXPECT_EQ(accepted.status, 0) << accepted.out << accepted.error;

    // A still scene has no frame after its first: the frame asked for is compared all the same.
    const ToolRun still = Scenes({"1", "--against", "1"});
    EXPECT_EQ(still.status, 0) << still.out << still.error;

    for (const char* slot : {"10", "12"}) {
        const ToolRun camera = Scenes({slot, "--frames", kCompared, "--against", "6", "--json"});
        const Json report = Json::parse(camera.out);
        ASSERT_TRUE(report.contains("findings")) << camera.out;
        for (const Json& found : report.at("findings"))
            EXPECT_EQ(found["what"], "pixels") << "scene " << slot << ": " << found["detail"];
    }
}

// A pillar of two a frame ahead is a difference of that solid, not a shift of the scene.
TEST_F(CameraShiftTest, OneSolidAheadIsNoShift) {
    const ToolRun run = Scenes({"15", "--frames", kCompared, "--against", "16", "--accept-frame-shift"});
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(FirstLine(run.out).rfind("frames 1 to 3 (3 frames): solid 2 (cube, edge 2): model matrix ", 0),
              0U)
        << run.out;
}

// The grader compares saved figures with its own loop: the same shift, the same acceptance.
TEST_F(CameraShiftTest, TheGradersComparisonFindsTheShiftToo) {
    ComparedScenes scenes;
    scenes.test_number = 14;
    scenes.reference_name = "scene 6";
    const std::vector<int> frames{1, 2, 3};
    const FigureComparison found =
        CompareFigures(Saved("14"), Saved("6"), frames, scenes, nullptr, std::nullopt, "diff.png");
    EXPECT_EQ(found.agree, 0);
    EXPECT_EQ(found.first_finding.rfind("matches scene 6 one frame later: ", 0), 0U) << found.first_finding;
    EXPECT_EQ(FirstLine(found.text).rfind(kShift + "scene 6 one frame later", 0), 0U) << found.text;

    scenes.options.accept_frame_shift = true;
    EXPECT_EQ(
        CompareFigures(Saved("14"), Saved("6"), frames, scenes, nullptr, std::nullopt, "diff.png").agree, 3);

    scenes.test_number = 15;
    scenes.reference_name = "16.json";
    const FigureComparison single =
        CompareFigures(Saved("15"), Saved("16"), frames, scenes, nullptr, std::nullopt, "diff.png");
    EXPECT_EQ(single.agree, 0);
    EXPECT_EQ(single.first_finding.rfind("solid 2 (cube, edge 2): model matrix ", 0), 0U)
        << single.first_finding;
}

}  // namespace
