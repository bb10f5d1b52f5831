// A frame report read back from its own JSON: every built-in scene's report, written by the real tool,
// read and written again gives the same text, twice over; fields are read into the report's own
// places (matrices row by row, chains with their sources, every parameter); and a document that is
// not the shape the tool writes is refused with the field named. A learner's frame mistakes and calls
// through the projection come back too; catches a comparison page without what --explain says.
#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include <string>
#include <vector>

#include "case_name.h"
#include "snap/report/report_format.h"
#include "snap/report/report_reading.h"
#include "snap_helpers.h"

namespace {

// One run of the tool for the round trip. Scene and frame stay text because they go straight into
// the tool's argument list and nothing here counts with them.
struct SceneFrame {
    const char* name;
    const char* scene;
    const char* frame;
};
TOVREL_PRINT_CASE_AS_NAME(SceneFrame)

// Every built-in drawing scene and the default one, at a frame where the animated ones have moved.
const SceneFrame kSceneFrames[] = {
    {"Default", "0", "1"},    {"Cube", "1", "1"},       {"Pillar", "2", "1"},
    {"Spinning", "3", "30"},  {"Tilted", "4", "30"},    {"Arm", "5", "45"},
    {"ArmOnBase", "6", "45"}, {"OnItsSide", "7", "45"}, {"Walk", "9", "45"},
};

// Holds nothing of its own; it only carries the row. The plain TEST further down uses the same
// suite name without a clash, since googletest registers the parameterised tests under the prefix
// "Scenes/".
class ReportRoundTripTest : public testing::TestWithParam<SceneFrame> {};

TEST_P(ReportRoundTripTest, JsonReadBackWritesTheSameText) {
    const SceneFrame& row = GetParam();
    const SnapResult run = RunSnap({{row.scene, "--frame", row.frame, "--explain", "--json"}, "", {}});
    // These runs must end with status 0, while the learner's slots further down are only asked to
    // exit.
    ASSERT_TRUE(run.ending.exited && run.ending.status == 0) << run.error;
    std::string wrong;
    const std::optional<FrameReport> first = ReportFromJsonText(run.out, &wrong);
    ASSERT_TRUE(first) << wrong;
    const std::string again = ReportJson(*first);
    // Compared character for character with what the tool printed, so a field dropped in reading,
    // a key out of order or a number in another form fails here.
    EXPECT_EQ(again, run.out);
    // The line above is an EXPECT, so this second pass runs even when the first text differed, and
    // then shows whether the text at least settles after one reading.
    const std::optional<FrameReport> second = ReportFromJsonText(again, &wrong);
    ASSERT_TRUE(second) << wrong;
    EXPECT_EQ(ReportJson(*second), again);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ReportRoundTripTest, testing::ValuesIn(kSceneFrames), CaseName());

// A learner's frame with mistakes of its own: solids placed with the projection current (slot 17) and a
// push never popped (slot 18). Their calls through the projection and the mistakes come back whole, so
// that a comparison's page holds what --explain says.
TEST(ReportRoundTripTest, FrameMistakesAndCallsThroughTheProjectionReadBackWhole) {
    for (const char* slot : {"17", "18"}) {
        const SnapResult run = RunProgram(TOVREL_LEARNER_SCENES, {{slot, "--explain", "--json"}, "", {}});
        // The status is left unchecked on purpose: a run whose checks fail can print its whole
        // report and still end with a status other than 0.
        ASSERT_TRUE(run.ending.exited) << run.error;
        // Without this a report that held no mistakes would pass the round trip and prove nothing
        // about them.
        ASSERT_NE(run.out.find("\"mistakes\""), std::string::npos) << "slot " << slot << ": " << run.out;
        std::string wrong;
        const std::optional<FrameReport> read = ReportFromJsonText(run.out, &wrong);
        ASSERT_TRUE(read) << wrong;
        EXPECT_EQ(ReportJson(*read), run.out) << "slot " << slot;
    }
    std::string wrong;
    // Slot 17 is run again because the reports read in the loop end with each turn; here the
    // numbers themselves are looked at, not the text.
    const std::optional<FrameReport> landed = ReportFromJsonText(
        RunProgram(TOVREL_LEARNER_SCENES, {{"17", "--explain", "--json"}, "", {}}).out, &wrong);
    ASSERT_TRUE(landed && landed->camera) << wrong;
    // The second solid, counted from 0 here but called solid 2 in the report's sentences. at()
    // throws if the frame holds fewer, which fails the test instead of reading past the end.
    const SolidReport& moved = landed->solids.at(1);
    ASSERT_TRUE(moved.through_projection);
    // Multiplying the point (0, 0, 0, 1) picks out the matrix's fourth column, its translation,
    // which is where the solid's own origin lands.
    const glm::dvec4 at_origin = moved.through_projection->landed * glm::dvec4(0, 0, 0, 1);
    // The tolerance leaves room for numbers that were rounded when written as JSON.
    EXPECT_NEAR(glm::distance(glm::dvec3(at_origin), moved.centre), 0.0, 1e-3)
        << "a cube lands on its centre";
    // Read from right to left: world_from_eye goes from eye to world, then the camera goes back to
    // the eye. GLM indexes columns first, so undone[3] is the translation left over.
    const glm::dmat4 undone = *landed->camera * moved.through_projection->world_from_eye;
    EXPECT_NEAR(undone[3][0] + undone[3][1] + undone[3][2], 0.0, 1e-3) << "world_from_eye undoes the camera";
}

// Solids are numbered from 1 in a mistake's list, so with one solid in the frame, 2 is the first
// number out of range.
TEST(ReportReadingTest, RefusesAMistakeAboutASolidTheFrameDoesNotHold) {
    const std::string text =
        R"({"frame":1,"solids":[{"kind":"cube","colour":[1,0,0,1],"lit":true,)"
        R"("model":[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]}],)"
        R"("mistakes":[{"code":"leaked-calls","sentence":"pop it [leaked-calls]","lines":[],"solids":[2]}]})";
    std::string wrong;
    EXPECT_FALSE(ReportFromJsonText(text, &wrong));
    EXPECT_EQ(wrong, "frame 1 has a mistake about solid 2, which it does not hold");
}

TEST(ReportReadingTest, ReadsEachFieldIntoItsPlace) {
    // The two solids differ in lit, colour, depth and screen, so a value read into the wrong solid
    // shows.
    const std::string text =
        R"({"scene":6,"frame":3,"camera":[1,0,0,0,0,1,0,0,0,0,1,-50,0,0,0,1],"solids":[)"
        R"({"kind":"cube","size":2,"depth":2,"colour":[1,0,0,1],"lit":true,)"
        R"("model":[1,0,0,0,0,1,0,4,0,0,1,0,0,0,0,1],"centre":[0,4,0],"bounds":[[-1,3,-1],[1,5,1]],)"
        R"("screen":[10,20,30,40],"chain":[{"call":"glTranslatef","args":[0,4,0],)"
        R"("source":"src/scenes/display.cpp:301"},{"call":"glRotatef","args":[30,0,0,1],"source":null}]},)"
        R"({"kind":"sphere","size":1,"slices":10,"stacks":8,"depth":1,"colour":[0,0,1,0.5],"lit":false,)"
        R"("model":[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1],"screen":null}],)"
        R"("primitives":[{"mode":"GL_LINES","vertices":6}],)"
        R"("checks":[{"name":"stacks balanced","ok":false,"detail":"depth 2 at end"}],"printed":"hello\n"})";
    std::string wrong;
    const std::optional<FrameReport> report = ReportFromJsonText(text, &wrong);
    ASSERT_TRUE(report) << wrong;
    EXPECT_EQ(report->test_number, 6);
    EXPECT_EQ(report->frame, 3);
    ASSERT_TRUE(report->camera);
    // The -50 is the twelfth number of the list: two full rows of four, then the fourth place of
    // row 3. GLM names the column first, hence [3][2]; a reading column by column would put it at
    // [2][3].
    EXPECT_EQ((*report->camera)[3][2], -50.0) << "row 3, column 4, read row by row";
    ASSERT_EQ(report->solids.size(), 2U);
    const SolidReport& cube = report->solids[0];
    // The 4 is the eighth number, the end of row 2, so it belongs at [3][1]; read the other way
    // round it would be at [1][3].
    EXPECT_EQ(cube.model[3][1], 4.0) << "row 2, column 4, read row by row";
    EXPECT_EQ(cube.depth, 2);
    EXPECT_TRUE(cube.lit);
    // The second point of "bounds" is the high corner.
    EXPECT_EQ(cube.high, glm::dvec3(1, 5, 1));
    ASSERT_TRUE(cube.screen);
    EXPECT_EQ(cube.screen->right, 30);
    ASSERT_EQ(cube.chain.size(), 2U);
    EXPECT_EQ(cube.chain[0].arguments, (std::vector<double>{0, 4, 0}));
    EXPECT_EQ(cube.chain[0].source, "src/scenes/display.cpp:301");
    // A source of null is read as no source at all, not as an empty text.
    EXPECT_FALSE(cube.chain[1].source);
    const SolidReport& sphere = report->solids[1];
    // An ASSERT, because the next line indexes the third parameter.
    ASSERT_EQ(sphere.parameters.size(), 3U) << "size, slices and stacks; depth is no parameter";
    EXPECT_EQ(sphere.parameters[2].name, "stacks");
    // 0.5 has an exact float form, so plain equality holds.
    EXPECT_EQ(sphere.colour[3], 0.5f);
    EXPECT_FALSE(sphere.screen);
    ASSERT_EQ(report->primitives.size(), 1U);
    EXPECT_EQ(report->primitives[0].vertices, 6);
    ASSERT_EQ(report->checks.size(), 1U);
    EXPECT_FALSE(report->checks[0].ok);
    // In the raw string the \n is a backslash and an n; it is the JSON parser that turns it into a
    // line break.
    EXPECT_EQ(report->printed, "hello\n");
}

TEST(ReportReadingTest, ReadsEveryParameterOfATorus) {
    const std::string torus =
        R"({"frame":1,"solids":[{"kind":"torus","inner radius":0.5,"outer radius":2,"sides":8,"rings":16,)"
        R"("depth":1,"colour":[1,1,1,1],"lit":true,"model":[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]}]})";
    std::string wrong;
    const std::optional<FrameReport> report = ReportFromJsonText(torus, &wrong);
    ASSERT_TRUE(report) << wrong;
    std::vector<std::string> names;
    for (const SolidParameter& parameter : report->solids[0].parameters) names.push_back(parameter.name);
    // The order counts as well as the names: keys taken alphabetically would put "rings" before
    // "sides" and fail.
    EXPECT_EQ(names, (std::vector<std::string>{"inner radius", "outer radius", "sides", "rings"}));
}

// The solid is a std::string because its text is joined with kIdentity when the program starts, so
// kIdentity has to stay defined above the table.
struct BadReportCase {
    const char* name;
    std::string solid;  // Inside the frame's list of solids.
    const char* wrong;
};
TOVREL_PRINT_CASE_AS_NAME(BadReportCase)

const std::string kIdentity = "[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]";

// Each row spoils one field of a cube, so the message can only be about that field. None gives a
// size, and no message complains of it.
const BadReportCase kBadReportCases[] = {
    {"NoColour", R"({"kind":"cube","lit":true,"model":)" + kIdentity + "}",
     "frame 1, solid 1 has no \"colour\""},
    {"NoLit", R"({"kind":"cube","colour":[1,0,0,1],"model":)" + kIdentity + "}",
     "frame 1, solid 1 has no \"lit\""},
    {"ChainArgumentsAsText",
     R"({"kind":"cube","colour":[1,0,0,1],"lit":true,"model":)" + kIdentity +
         R"(,"chain":[{"call":"glMultMatrixf","args":"shift"}]})",
     "frame 1, solid 1, chain entry 1 has an \"args\" that is not a list of numbers"},
    {"ChainEntryWithoutCall",
     R"({"kind":"cube","colour":[1,0,0,1],"lit":true,"model":)" + kIdentity + R"(,"chain":[{"args":[]}]})",
     "frame 1, solid 1, chain entry 1 has no \"call\" text"},
    {"ScreenOfThree",
     R"({"kind":"cube","colour":[1,0,0,1],"lit":true,"model":)" + kIdentity + R"(,"screen":[1,2,3]})",
     "frame 1, solid 1 has a \"screen\" that is not 4 whole numbers or null"},
    {"DepthAsText",
     R"({"kind":"cube","colour":[1,0,0,1],"lit":true,"model":)" + kIdentity + R"(,"depth":"one"})",
     "frame 1, solid 1 has a \"depth\" that is not a whole number"},
    {"ThroughProjectionWithoutModel",
     R"({"kind":"cube","colour":[1,0,0,1],"lit":true,"model":)" + kIdentity +
         R"(,"through_projection":{"calls":[],"mode_call":null,"undone_at":null}})",
     "frame 1, solid 1, through_projection has no \"model\""},
};

class ReportReadingRefusalTest : public testing::TestWithParam<BadReportCase> {};

TEST_P(ReportReadingRefusalTest, NamesTheFieldThatIsWrong) {
    const BadReportCase& row = GetParam();
    std::string wrong;
    // The row's solid is the only one of frame 1, which is why each expected message opens with
    // "frame 1, solid 1".
    EXPECT_FALSE(ReportFromJsonText(R"({"frame":1,"solids":[)" + row.solid + "]}", &wrong));
    EXPECT_EQ(wrong, row.wrong);
}

INSTANTIATE_TEST_SUITE_P(Fields, ReportReadingRefusalTest, testing::ValuesIn(kBadReportCases), CaseName());

}  // namespace
