// The camera compared as the matrix it is, on learners' takes on scene 6 run for real
// (camera_shift_scenes.cpp): a camera set by glLoadMatrixf of scene 6's matrix agrees, one of another
// matrix is named by its call and line, and solids each placed by a glLoadMatrixf of their own are
// compared in eye space. Catches a camera compared element by element as a model matrix, and the
// rounding of a learner's matrix taken for a difference.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "case_name.h"
#include "snap_helpers.h"

namespace {

using Json = nlohmann::json;

ToolRun Scenes(const std::vector<std::string>& arguments) {
    return RunTool(TOVREL_CAMERA_SHIFT_SCENES, arguments);
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

constexpr const char* kCompared = "1:3";

// Scene 6's figures, saved once for the suite.
class CameraShiftTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<TemporaryFolder>();
        Save(SnapProgram(), "6", kCompared);
    }
    static void TearDownTestSuite() { folder_.reset(); }

    static std::string Saved(const std::string& slot) { return folder_->File(slot + ".json"); }

private:
    static void Save(const char* tool, const std::string& slot, const char* frames) {
        const ToolRun saved = RunTool(tool, {slot, "--frames", frames, "--explain", "--json"});
        ASSERT_EQ(saved.status, 0) << saved.error;
        std::ofstream(Saved(slot)) << saved.out;
    }

    static std::unique_ptr<TemporaryFolder> folder_;
};
std::unique_ptr<TemporaryFolder> CameraShiftTest::folder_;

struct SavedCase {
    const char* name;
    const char* slot;
    std::vector<std::string> options;
    int status;
    std::string first_line;  // The text report's first line starts with it; empty when all agree.
};
TOVREL_PRINT_CASE_AS_NAME(SavedCase)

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

// Against the scene itself, a camera of the same matrix leaves at most pixels apart: the rounding of
// two float matrices, never a figure.
TEST_F(CameraShiftTest, AgainstTheSceneTheCameraAgrees) {
    for (const char* slot : {"10", "12"}) {
        const ToolRun camera = Scenes({slot, "--frames", kCompared, "--against", "6", "--json"});
        for (const Json& found : Json::parse(camera.out)["findings"])
            EXPECT_EQ(found["what"], "pixels") << "scene " << slot << ": " << found["detail"];
    }
}

}  // namespace
