// tovrel-snap --against on learners' takes on scene 6 that change the state their picture is drawn
// with (state_scenes.cpp), run for real against scene 6 and against its saved figures: each is one
// finding that names the setting, its two values and the calls that set them, with their lines; scenes
// that set scene 6's state another way agree; figures saved before the state was recorded say that
// they cannot compare it and still compare the glBegin/glEnd blocks. Catches a setting left out of the
// record or the comparison, a call or line named wrongly, and the old "solids agree; pixels differ".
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

ToolRun Scenes(const std::vector<std::string>& arguments) { return RunTool(TOVREL_STATE_SCENES, arguments); }

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// "tests/scenes/state_scenes.cpp:40": the first line of a source file that holds `text`, found here
// rather than written down, so that an edit above it does not break the test.
std::string LineOf(const std::string& file, const std::string& text) {
    std::ifstream source(std::string(TOVREL_SOURCE_DIR) + "/" + file);
    std::string line;
    for (int number = 1; std::getline(source, line); ++number) {
        if (line.find(text) != std::string::npos) return file + ":" + std::to_string(number);
    }
    ADD_FAILURE() << text << " not found in " << file;
    return file;
}

std::string Scene(const std::string& text) { return LineOf("tests/scenes/state_scenes.cpp", text); }
std::string Shell(const std::string& text) { return LineOf("src/shell/shell.cpp", text); }

constexpr char kThere[] = "THERE";  // Stands for "in scene 6" or "in <the saved file>".

std::string Replaced(std::string text, const std::string& there) {
    for (std::size_t at = text.find(kThere); at != std::string::npos;
         at = text.find(kThere, at + there.size()))
        text.replace(at, sizeof kThere - 1, there);
    return text;
}

struct StateCase {
    const char* name;
    const char* slot;
    std::string starts;  // The finding's line after its frames; empty when the two agree.
    std::string holds;   // What the rest of it holds, when its figures are not worked out here.
    const char* what;    // The JSON difference's "what" and "state".
    const char* state;
};
TOVREL_PRINT_CASE_AS_NAME(StateCase)

const StateCase kStateCases[] = {
    {"NoAxes", "10",
     "no glBegin/glEnd block here, 1 THERE; the first that differs is block 1: nothing here and "
     "glBegin(GL_LINES) with 6 vertices THERE",
     "", "blocks", ""},
    {"Outlines", "11",
     "solid 1 (cube, edge 2): front polygon mode is GL_LINE here, set by glPolygonMode(GL_FRONT_AND_BACK, "
     "GL_LINE) at " +
         Scene("GL_LINE);") + "; GL_FILL THERE, set by glPolygonMode(GL_FRONT_AND_BACK, GL_FILL) at " +
         Shell("GL_FILL"),
     "", "drawing state", "front polygon mode"},
    {"Unlit", "12",
     "solid 1 (cube, edge 2): lighting is off here and on THERE; here glDisable(GL_LIGHTING) at " +
         Scene("glDisable(GL_LIGHTING)") + ", there glEnable(GL_LIGHTING) at " +
         Shell("glEnable(GL_LIGHTING)"),
     "", "lighting", ""},
    {"BaseLitFromElsewhere", "13", "solid 1 (cube, edge 2): light 0 position is (",
     " here, set by glLightfv(GL_LIGHT0, GL_POSITION, {150, -150, 300, 1}) at " + Scene("elsewhere);") +
         "; (",
     "drawing state", "light 0 position"},
    {"FrontFacesCulled", "14",
     "solid 1 (cube, edge 2): face culling is on here, set by glEnable(GL_CULL_FACE) at " +
         Scene("glEnable(GL_CULL_FACE)") + "; off THERE, GL's initial value",
     "", "drawing state", "face culling"},
    {"NoDepthTest", "15",
     "solid 1 (cube, edge 2): depth test is off here, set by glDisable(GL_DEPTH_TEST) at " +
         Scene("glDisable(GL_DEPTH_TEST)") + "; on THERE, set by glEnable(GL_DEPTH_TEST) at " +
         Shell("glEnable(GL_DEPTH_TEST)"),
     "", "drawing state", "depth test"},
    {"FlatShading", "16",
     "solid 1 (cube, edge 2): shade model is GL_FLAT here, set by glShadeModel(GL_FLAT) at " +
         Scene("glShadeModel(GL_FLAT)") + "; GL_SMOOTH THERE, set by glShadeModel(GL_SMOOTH) at " +
         Shell("glShadeModel(GL_SMOOTH)"),
     "", "drawing state", "shade model"},
    {"Fog", "17",
     "solid 1 (cube, edge 2): fog is on here, set by glEnable(GL_FOG) at " + Scene("glEnable(GL_FOG)") +
         "; off THERE, GL's initial value",
     "", "drawing state", "fog"},
    {"WideAxes", "18",
     "block 1 (glBegin(GL_LINES)): line width is 4 here, set by glLineWidth(4) at " +
         Scene("glLineWidth(width)") + "; 2 THERE, set by glLineWidth(2) at " + Shell("glLineWidth"),
     "", "drawing state", "line width"},
    {"FilledFaceByFace", "19", "", "", "", ""},
    {"OwnAxesAsDrawAxis", "20", "", "", "", ""},
    {"LightPlacedAgain", "21", "", "", "", ""},
};

// Scene 6's frames 1 and 2 saved once, as they are today and as a file saved before the state was
// recorded holds them.
class StateFindingTest : public testing::TestWithParam<StateCase> {
protected:
    static void SetUpTestSuite() {
        shared_folder = std::make_unique<TemporaryFolder>();
        const ToolRun saved = Scenes({"6", "--frames", "1:2", "--explain", "--json"});
        ASSERT_EQ(saved.status, 0) << saved.error;
        std::ofstream(Saved()) << saved.out;
        Json old = Json::parse(saved.out);
        for (Json& frame : old["frames"]) {
            frame.erase("states");
            for (Json& solid : frame["solids"]) solid.erase("state");
            for (Json& block : frame["primitives"]) block.erase("state");
        }
        std::ofstream(SavedBefore()) << old.dump();
    }
    static void TearDownTestSuite() { shared_folder.reset(); }
    static std::string Saved() { return shared_folder->File("scene6.json"); }
    static std::string SavedBefore() { return shared_folder->File("scene6-before.json"); }

    // Compares the case's scene with `against` and checks its one finding, or that all agree.
    static void ExpectFinding(const StateCase& row, const std::string& against, const std::string& there) {
        const ToolRun text = Scenes({row.slot, "--frames", "1:2", "--against", against});
        EXPECT_EQ(text.error, "");
        const std::string summary =
            "Scene " + std::string(row.slot) + " against " + there + ": 2 frames compared, ";
        if (row.starts.empty()) {
            EXPECT_EQ(text.status, 0) << text.out;
            EXPECT_EQ(text.out, summary + "all agree.\n");
            return;
        }
        EXPECT_EQ(text.status, 3) << text.out;
        const std::string line = FirstLine(text.out);
        const std::string frames = "frames 1 to 2 (2 frames): ";
        EXPECT_EQ(line.rfind(frames + Replaced(row.starts, "in " + there), 0), 0U) << line;
        EXPECT_NE(line.find(Replaced(row.holds, "in " + there)), std::string::npos) << line;
        EXPECT_EQ(text.out.substr(text.out.find('\n') + 1),
                  summary + "0 agree; the first that differs is frame 1.\n");

        const ToolRun json = Scenes({row.slot, "--frames", "1:2", "--against", against, "--json"});
        const Json document = Json::parse(json.out, nullptr, false);
        ASSERT_FALSE(document.is_discarded()) << json.out;
        const Json differences = document.value("differences", Json::array());
        ASSERT_EQ(differences.size(), 2U) << json.out;
        EXPECT_EQ(differences[0].value("what", ""), row.what);
        EXPECT_EQ(differences[0].value("state", ""), row.state);
    }

private:
    static std::unique_ptr<TemporaryFolder> shared_folder;
};
std::unique_ptr<TemporaryFolder> StateFindingTest::shared_folder;

TEST_P(StateFindingTest, AgainstTheSceneNamesTheSettingAndItsCalls) {
    ExpectFinding(GetParam(), "6", "scene 6");
}

TEST_P(StateFindingTest, AgainstItsSavedFiguresNamesTheSame) { ExpectFinding(GetParam(), Saved(), Saved()); }

INSTANTIATE_TEST_SUITE_P(Scenes, StateFindingTest, testing::ValuesIn(kStateCases), CaseName());

TEST_F(StateFindingTest, FiguresSavedBeforeSayTheyHoldNoStateAndStillCompareTheBlocks) {
    const ToolRun outlines = Scenes({"11", "--frames", "1:2", "--against", SavedBefore()});
    EXPECT_EQ(outlines.status, 0) << outlines.out << outlines.error;
    EXPECT_EQ(outlines.out, SavedBefore() +
                                " holds no drawing state (saved before the report gave them): not "
                                "compared.\nScene 11 against " +
                                SavedBefore() + ": 2 frames compared, all agree.\n");

    const ToolRun no_axes = Scenes({"10", "--frames", "1:2", "--against", SavedBefore()});
    EXPECT_EQ(no_axes.status, 3);
    EXPECT_EQ(FirstLine(no_axes.out)
                  .rfind("frames 1 to 2 (2 frames): no glBegin/glEnd block here, 1 in " + SavedBefore(), 0),
              0U)
        << no_axes.out;
}

}  // namespace
