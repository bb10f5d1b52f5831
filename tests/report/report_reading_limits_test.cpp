// A frame report read back from JSON at the edges of each field's shape: a list one longer than the
// field holds, a whole number with a fraction or beyond an int, a frame numbered 0, a check without
// its detail, a chain argument that is text among numbers; and the fields a built-in scene's report
// never holds read into their places (a light other than light 0, its w, every colour channel, a
// solid's offsets). Catches a length checked only from below, a number's kind not checked, a frame
// counted from 0, a missing field taken as empty, and a field read into the wrong place.
#include <gtest/gtest.h>

#include <string>

#include "case_name.h"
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

}  // namespace
