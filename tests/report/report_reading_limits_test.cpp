// A frame report read back from JSON at the edges of each field's shape: a list one longer than the
// field holds, a whole number with a fraction or beyond an int, a frame numbered 0, a check without
// its detail, a chain argument that is text among numbers; and the fields a built-in scene's report
// never holds read into their places (a light other than light 0, its w, every colour channel, a
// solid's offsets). Catches a length checked only from below, a number's kind not checked, a frame
// counted from 0, a missing field taken as empty, and a field read into the wrong place. And the
// drawing states as the report keeps them: one for each state that differs in any part (a line, a
// switch without effect), each setting's numbers as their text, no line for a call of unknown place,
// none kept for a log that lacks a block's; written with no minus zero and read back whole, a
// setting without a value or a solid pointing past the states refused, a "states" of null taken as
// none.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>

#include "case_name.h"
#include "snap/report/drawing_state.h"
#include "snap/report/report_reading.h"

namespace {

const std::string kIdentity = "[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]";
const std::string kCube = R"({"kind":"cube","size":2,"colour":[1,0,0,1],"lit":true,"model":)" + kIdentity;

struct WrongFrameCase {
    const char* name;
    std::string frame;
    const char* wrong;
};
TOVREL_PRINT_CASE_AS_NAME(WrongFrameCase)

const WrongFrameCase kWrongFrameCases[] = {
    {"ScreenOfFive", R"({"frame":1,"solids":[)" + kCube + R"(,"screen":[1,2,3,4,5]}]})",
     "frame 1, solid 1 has a \"screen\" that is not 4 whole numbers or null"},
    {"BoundsOfThreePoints", R"({"frame":1,"solids":[)" + kCube + R"(,"bounds":[[0,0,0],[1,1,1],[2,2,2]]}]})",
     "frame 1, solid 1 has a \"bounds\" that is not two points"},
    {"DepthWithAFraction", R"({"frame":1,"solids":[)" + kCube + R"(,"depth":1.5}]})",
     "frame 1, solid 1 has a \"depth\" that is not a whole number"},
    {"DepthBeyondAnInt", R"({"frame":1,"solids":[)" + kCube + R"(,"depth":2147483648}]})",
     "frame 1, solid 1 has a \"depth\" that is not a whole number"},
    {"ViewportBelowAnInt", R"({"frame":1,"viewport":[0,0,-2147483649,600],"solids":[]})",
     "frame 1 has a \"viewport\" that is not a whole number"},
    {"ArgumentsWithAText",
     R"({"frame":1,"solids":[)" + kCube + R"(,"chain":[{"call":"glTranslatef","args":[0,"up",0]}]}]})",
     "frame 1, solid 1, chain entry 1 has an \"args\" that is not a list of numbers"},
    {"FrameZero", R"({"frame":0,"solids":[]})", "a frame has no frame number (\"frame\": 1 or more)"},
    {"FrameBeyondAnInt", R"({"frame":2147483648,"solids":[]})",
     "a frame has no frame number (\"frame\": 1 or more)"},
    {"CheckWithoutDetail", R"({"frame":1,"solids":[],"checks":[{"name":"stacks balanced","ok":true}]})",
     "frame 1 has a check without its name, ok and detail"},
    {"LightWithoutPosition", R"({"frame":1,"solids":[],"lights":[{"light":0}]})",
     "frame 1 has a light without its number and position"},
};

class ReportReadingEdgeTest : public testing::TestWithParam<WrongFrameCase> {};

TEST_P(ReportReadingEdgeTest, IsRefusedWithTheFieldNamed) {
    const WrongFrameCase& row = GetParam();
    std::string wrong;
    EXPECT_FALSE(ReportFromJsonText(row.frame, &wrong));
    EXPECT_EQ(wrong, row.wrong);
}

INSTANTIATE_TEST_SUITE_P(Fields, ReportReadingEdgeTest, testing::ValuesIn(kWrongFrameCases), CaseName());

TEST(ReportReadingEdgeTest, ReadsFieldsNoBuiltInSceneGivesIntoTheirPlaces) {
    const std::string text = R"({"frame":2147483647,"lights":[{"light":7,"position":[1,2,3,0]}],"solids":[)"
                             R"({"kind":"teapot","size":1,"offset x":0.25,"offset y":-0.5,"offset z":3,)"
                             R"("colour":[0.1,0.2,0.3,0.4],"lit":false,"model":)" +
                             kIdentity + R"(,"screen":[-5,-6,2147483647,-2147483648]}]})";
    std::string wrong;
    const std::optional<FrameReport> report = ReportFromJsonText(text, &wrong);
    ASSERT_TRUE(report) << wrong;
    EXPECT_EQ(report->frame, 2147483647);
    ASSERT_TRUE(report->lights);
    ASSERT_EQ(report->lights->size(), 1U);
    EXPECT_EQ((*report->lights)[0].number, 7);
    EXPECT_EQ((*report->lights)[0].position, glm::dvec4(1, 2, 3, 0)) << "a light in a direction: w is 0";
    ASSERT_EQ(report->solids.size(), 1U);
    const SolidReport& teapot = report->solids[0];
    EXPECT_EQ(teapot.colour, (std::array<float, 4>{0.1f, 0.2f, 0.3f, 0.4f}));
    EXPECT_FALSE(teapot.lit);
    ASSERT_EQ(teapot.parameters.size(), 4U);
    EXPECT_EQ(teapot.parameters[3].name, "offset z");
    EXPECT_EQ(teapot.parameters[3].value, 3.0);
    ASSERT_TRUE(teapot.screen);
    EXPECT_EQ(teapot.screen->left, -5);
    EXPECT_EQ(teapot.screen->bottom, -2147483648LL);
}

StateEntry Entry(const std::string& name, const std::string& value, std::vector<double> numbers,
                 std::uintptr_t address, bool no_effect = false) {
    return {name,    value,    std::move(numbers), value.empty() ? "glLineWidth(2)" : "glEnable(GL_BLEND)",
            address, no_effect};
}

// Each call made at scene.cpp:<its address>.
std::optional<std::string> LineOf(std::uintptr_t address) { return "scene.cpp:" + std::to_string(address); }

TEST(DrawingStatesTest, KeepsEachStateThatDiffersInAnyPartOnce) {
    FrameLog log;
    const DrawState lined = {Entry("line width", "", {2.0}, 7), Entry("blending", "on", {}, 8)};
    DrawState at_another_line = lined;
    at_another_line[0].address = 9;
    DrawState without_effect = lined;
    without_effect[1].no_effect = true;
    DrawState of_unknown_place = lined;
    of_unknown_place[0].address = 0;
    log.solid_states = {lined, at_another_line, lined, without_effect, of_unknown_place};
    const DrawingStates states = BuildDrawingStates(log, 5, LineOf);
    ASSERT_TRUE(states.recorded);
    EXPECT_EQ(states.of_solids, (std::vector<std::size_t>{0, 1, 0, 2, 3}));
    const DrawingState& first = *states.OfSolid(0);
    EXPECT_EQ(first[0].value, "2");
    EXPECT_EQ(first[0].numbers, std::vector<double>{2.0});
    EXPECT_EQ(first[0].source, "scene.cpp:7");
    EXPECT_EQ(first[1].value, "on");
    EXPECT_EQ(states.OfSolid(1)->at(0).source, "scene.cpp:9");
    EXPECT_TRUE(states.OfSolid(3)->at(1).no_effect);
    EXPECT_EQ(states.OfSolid(4)->at(0).source, std::nullopt);

    log.solid_states = {{Entry("colour mask", "", {1.0, 0.5, 0.0, 1.0}, 7)}};
    EXPECT_EQ(BuildDrawingStates(log, 1, LineOf).OfSolid(0)->at(0).value, "(1, 0.5, 0, 1)");
    log.blocks.push_back({0x0001, 2, true, false, 0});  // A block whose state the log lacks.
    EXPECT_FALSE(BuildDrawingStates(log, 1, LineOf).recorded);
}

TEST(DrawingStatesTest, WrittenWithoutMinusZeroAndReadBackWhole) {
    FrameLog log;
    log.solid_states = {{Entry("line width", "", {-0.000001, 1.5}, 7), Entry("blending", "on", {}, 8, true)}};
    const DrawingStates states = BuildDrawingStates(log, 1, LineOf);
    nlohmann::ordered_json document = {
        {"solids", nlohmann::ordered_json::array({nlohmann::ordered_json::object()})}};
    AddDrawingStatesJson(states, &document);
    EXPECT_EQ(document["states"][0]["line width"]["value"].dump(), "[0.0,1.5]");
    EXPECT_EQ(document["states"][0]["blending"]["no_effect"], true);
    DrawingStates read;
    std::string wrong;
    ASSERT_TRUE(ReadDrawingStates(document, &read, &wrong)) << wrong;
    ASSERT_TRUE(read.recorded);
    const DrawingState& setting = *read.OfSolid(0);
    ASSERT_EQ(setting.size(), 2U);
    EXPECT_EQ(setting[0].numbers, (std::vector<double>{0.0, 1.5}));
    EXPECT_EQ(setting[0].source, "scene.cpp:7");
    EXPECT_TRUE(setting[1].no_effect);
}

struct StatesJsonCase {
    const char* name;
    const char* frame;
    const char* wrong;  // Empty: read, with nothing recorded when it holds no states.
};
TOVREL_PRINT_CASE_AS_NAME(StatesJsonCase)

const StatesJsonCase kStatesJsonCases[] = {
    {"StatesOfNull", R"({"states":null,"solids":[{}]})", ""},
    {"ValueOfNoNumbers", R"({"states":[{"line width":{"value":[]}}],"solids":[{"state":0}]})",
     "has a state setting \"line width\" whose value is not text or numbers"},
    {"StatePastTheLast", R"({"states":[{"fog":{"value":"on"}}],"solids":[{"state":1}]})",
     "has an entry of \"solids\" without the number of its state"},
};

class DrawingStatesJsonTest : public testing::TestWithParam<StatesJsonCase> {};

TEST_P(DrawingStatesJsonTest, ReadsTheShapeWrittenOnly) {
    const StatesJsonCase& row = GetParam();
    DrawingStates read;
    std::string wrong;
    const bool ok = ReadDrawingStates(nlohmann::ordered_json::parse(row.frame), &read, &wrong);
    EXPECT_EQ(wrong, row.wrong);
    EXPECT_EQ(ok, *row.wrong == '\0');
    if (ok) {
        EXPECT_FALSE(read.recorded);
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, DrawingStatesJsonTest, testing::ValuesIn(kStatesJsonCases), CaseName());

}  // namespace
