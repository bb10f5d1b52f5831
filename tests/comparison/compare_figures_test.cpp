// The comparison's first difference on figures made up here: the solid count, then each solid's kind,
// size, colour, lighting and model matrix in that order, matrices within the tolerance, numbers given
// with as many decimals as it takes to tell them apart, and the first chain entry that differs; the
// chain read from a report's JSON when it is there and skipped when it is not; pixels counted and the
// first one found in reading order. Catches a comparison that stops at the wrong field, ignores the
// tolerance, numbers rows or columns from 0, reads the matrix column by column, or prints two
// different numbers alike.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "case_name.h"
#include "snap/comparison/frame_comparison.h"
#include "snap/comparison/saved_figures.h"

namespace {

// Scene 6's frame 1 as figures: the base, then the arm.
FrameFigures ArmOnBase() {
    SolidFigures base;
    base.kind = "cube";
    base.parameters = {{"size", 2.0}};
    base.colour = {{1.0, 0.0, 0.0, 1.0}};
    base.lit = true;
    base.model = {2, 0, 0, 0, 0, 3, 0, 3, 0, 0, 2, 0, 0, 0, 0, 1};
    SolidFigures arm = base;
    arm.model = {0.866, -2.5, 0, -2.5, 0.5, 4.33, 0, 7.33, 0, 0, 1, 0, 0, 0, 0, 1};
    return {1, {base, arm}};
}

ChainStep Translation(double y, const char* source) { return {"glTranslatef", {0.0, y, 0.0}, "", source}; }

struct DifferenceCase {
    const char* name;
    std::function<void(FrameFigures&)> change;  // Made to "here"; "there" stays scene 6.
    double tolerance;
    const char* what;
    const char* sentence;  // Empty: the frames agree.
};
TOVREL_PRINT_CASE_AS_NAME(DifferenceCase)

const DifferenceCase kDifferenceCases[] = {
    {"ExtraSolid", [](FrameFigures& f) { f.solids.push_back(f.solids[0]); }, 1e-4, "solid count",
     "3 solids here, 2 in scene 6"},
    {"OtherKind", [](FrameFigures& f) { f.solids[1].kind = "sphere"; }, 1e-4, "kind",
     "solid 2 is a sphere here and a cube in scene 6"},
    {"OtherEdge", [](FrameFigures& f) { f.solids[1].parameters[0].value = 3.0; }, 1e-4, "size",
     "solid 2 (cube, edge 3): edge is 3.00 here and 2.00 in scene 6"},
    {"OtherColour",
     [](FrameFigures& f) {
         f.solids[0].colour = {{0.0, 0.0, 1.0, 1.0}};
     },
     1e-4, "colour",
     "solid 1 (cube, edge 2): colour is (0.00, 0.00, 1.00) here and (1.00, 0.00, 0.00) in scene 6"},
    {"Unlit", [](FrameFigures& f) { f.solids[0].lit = false; }, 1e-4, "lighting",
     "solid 1 (cube, edge 2): lighting is off here and on in scene 6"},
    {"KindBeforeMatrix",
     [](FrameFigures& f) {
         f.solids[1].kind = "wire cube";
         f.solids[1].model[3] = 9.0;
     },
     1e-4, "kind", "solid 2 is a wire cube here and a cube in scene 6"},
    {"PivotTooHigh", [](FrameFigures& f) { f.solids[1].model[7] = 8.33; }, 1e-4, "model matrix",
     "solid 2 (cube, edge 2): model matrix row 2, column 4 is 8.33 here and 7.33 in scene 6"},
    {"FirstElementRowByRow",
     [](FrameFigures& f) {
         f.solids[1].model[4] = 0.6;  // Row 2, column 1 comes before row 4, column 2 ...
         f.solids[1].model[13] = 1.0;
         f.solids[1].model[1] = -2.5;  // ... and an equal element before both is no difference.
     },
     1e-4, "model matrix",
     "solid 2 (cube, edge 2): model matrix row 2, column 1 is 0.60 here and 0.50 in scene 6"},
    {"DecimalsToTellApart", [](FrameFigures& f) { f.solids[1].model[7] = 7.3302; }, 1e-5, "model matrix",
     "solid 2 (cube, edge 2): model matrix row 2, column 4 is 7.3302 here and 7.3300 in scene 6"},
    {"OtherAlpha", [](FrameFigures& f) { (*f.solids[0].colour)[3] = 0.5; }, 1e-4, "colour",
     "solid 1 (cube, edge 2): colour is (1.00, 0.00, 0.00, 0.50) here and (1.00, 0.00, 0.00, 1.00) in "
     "scene 6"},
    {"EdgeNotGiven", [](FrameFigures& f) { f.solids[1].parameters.clear(); }, 1e-4, "size",
     "solid 2 (cube): edge is not given here and 2.00 in scene 6"},
    {"WithinTolerance", [](FrameFigures& f) { f.solids[1].model[7] = 7.33009; }, 1e-4, "", ""},
    {"ZeroToleranceSeesAnything", [](FrameFigures& f) { f.solids[1].model[7] = 7.330001; }, 0.0,
     "model matrix",
     "solid 2 (cube, edge 2): model matrix row 2, column 4 is 7.330001 here and 7.330000 in scene 6"},
};

class FirstDifferenceTest : public testing::TestWithParam<DifferenceCase> {};

TEST_P(FirstDifferenceTest, NamesTheFirstFieldThatDiffers) {
    const DifferenceCase& row = GetParam();
    FrameFigures here = ArmOnBase();
    row.change(here);
    const std::optional<Difference> difference =
        FirstSolidDifference(here, ArmOnBase(), row.tolerance, "in scene 6");
    if (std::string(row.sentence).empty()) {
        EXPECT_FALSE(difference) << difference->sentence;
        return;
    }
    ASSERT_TRUE(difference);
    EXPECT_EQ(difference->what, row.what);
    EXPECT_EQ(difference->sentence, row.sentence);
}

INSTANTIATE_TEST_SUITE_P(Figures, FirstDifferenceTest, testing::ValuesIn(kDifferenceCases), CaseName());

struct ChainCase {
    const char* name;
    std::vector<ChainStep> here;
    std::vector<ChainStep> there;
    const char* sentence_ends;  // Empty: the sentence names no chain entry.
};
TOVREL_PRINT_CASE_AS_NAME(ChainCase)

const ChainCase kChainCases[] = {
    {"SameLineOtherArguments",
     {Translation(4, "src/scenes/display.cpp:301")},
     {Translation(3, "src/scenes/display.cpp:301")},
     "7.33 in scene 6; here glTranslatef(0, 4, 0) at src/scenes/display.cpp:301, there glTranslatef(0, 3, "
     "0)"},
    {"OtherLine",
     {{"glRotatef", {30, 0, 0, 1}, "", "a.cpp:2"}, Translation(4, "a.cpp:3")},
     {{"glRotatef", {30, 0, 0, 1}, "", "b.cpp:7"}, Translation(3, "b.cpp:8")},
     "; here glTranslatef(0, 4, 0) at a.cpp:3, there glTranslatef(0, 3, 0) at b.cpp:8"},
    {"OneCallMore",
     {Translation(3, "a.cpp:3"), Translation(1, "a.cpp:4")},
     {Translation(3, "a.cpp:3")},
     "; here glTranslatef(0, 1, 0) at a.cpp:4, there nothing"},
    {"ArgumentsAsText",
     {{"glMultMatrixf", {}, "shift", "a.cpp:9"}},
     {Translation(3, "a.cpp:3")},
     "; here glMultMatrixf(shift) at a.cpp:9, there glTranslatef(0, 3, 0) at a.cpp:3"},
    {"OnlyOneSideKnown", {Translation(4, "a.cpp:3")}, {}, "8.33 here and 7.33 in scene 6"},
};

class ChainDifferenceTest : public testing::TestWithParam<ChainCase> {};

TEST_P(ChainDifferenceTest, NamesTheFirstEntryThatDiffers) {
    const ChainCase& row = GetParam();
    FrameFigures here = ArmOnBase();
    FrameFigures there = ArmOnBase();
    here.solids[1].model[7] = 8.33;
    here.solids[1].chain = row.here;
    there.solids[1].chain = row.there;
    const std::optional<Difference> difference = FirstSolidDifference(here, there, 1e-4, "in scene 6");
    ASSERT_TRUE(difference);
    const std::string& sentence = difference->sentence;
    const std::string ending = row.sentence_ends;
    ASSERT_GE(sentence.size(), ending.size()) << sentence;
    EXPECT_EQ(sentence.substr(sentence.size() - ending.size()), ending) << sentence;
}

INSTANTIATE_TEST_SUITE_P(Chains, ChainDifferenceTest, testing::ValuesIn(kChainCases), CaseName());

TEST(FiguresFromReportTest, ReadsTheChainWhenThereAndSkipsItWhenNot) {
    const std::string with_chain =
        R"({"frame":3,"solids":[{"kind":"cube","size":2,"depth":1,"model":[1,0,0,0,0,1,0,4,0,0,1,0,0,0,0,1],)"
        R"("chain":[{"call":"glTranslatef","args":[0,4,0],"source":"src/scenes/display.cpp:301"},)"
        R"({"call":"glMultMatrixf","args":"shift"}]},)"
        R"({"kind":"sphere","size":1,"slices":10,"model":[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]}]})";
    std::string wrong;
    const std::optional<FrameFigures> figures = FiguresFromReport(with_chain, &wrong);
    ASSERT_TRUE(figures) << wrong;
    EXPECT_EQ(figures->frame, 3);
    ASSERT_EQ(figures->solids.size(), 2U);
    EXPECT_EQ(figures->solids[0].model[7], 4.0) << "row 2, column 4, read row by row";
    ASSERT_EQ(figures->solids[0].chain.size(), 2U);
    EXPECT_EQ(figures->solids[0].chain[1].arguments, "shift") << "arguments given as text";
    EXPECT_EQ(figures->solids[0].chain[1].source, "");
    EXPECT_EQ(figures->solids[0].chain[0].call, "glTranslatef");
    EXPECT_EQ(figures->solids[0].chain[0].numbers, (std::vector<double>{0, 4, 0}));
    EXPECT_EQ(figures->solids[0].chain[0].source, "src/scenes/display.cpp:301");
    EXPECT_TRUE(figures->solids[1].chain.empty());
    ASSERT_EQ(figures->solids[1].parameters.size(), 2U) << "size and slices; depth is no parameter";
    EXPECT_EQ(figures->solids[1].parameters[1].name, "slices");
    EXPECT_FALSE(figures->solids[1].colour);
}

TEST(FiguresFromReportTest, ReadsEveryParameterOfATorus) {
    const std::string torus =
        R"({"frame":1,"solids":[{"kind":"torus","inner radius":0.5,"outer radius":2,"sides":8,"rings":16,)"
        R"("depth":1,"model":[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1],"centre":[0,0,0]}]})";
    std::string wrong;
    const std::optional<FrameFigures> figures = FiguresFromReport(torus, &wrong);
    ASSERT_TRUE(figures) << wrong;
    ASSERT_EQ(figures->solids.size(), 1U);
    std::vector<std::string> names;
    for (const SolidParameter& parameter : figures->solids[0].parameters) names.push_back(parameter.name);
    EXPECT_EQ(names, (std::vector<std::string>{"inner radius", "outer radius", "sides", "rings"}));
}

Image Blank(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 255);
    return image;
}

TEST(ComparePixelsTest, CountsPixelsBeyondTheToleranceAndFindsTheFirstRowByRow) {
    const Image there = Blank(5, 4);
    Image here = there;
    const auto set = [&](std::size_t x, std::size_t y, std::size_t channel, int value) {
        here.rgb[(y * 5 + x) * 3 + channel] = static_cast<std::uint8_t>(value);
    };
    set(4, 1, 2, 250);  // Within a tolerance of 5.
    set(3, 2, 1, 240);
    set(1, 3, 0, 0);
    set(0, 2, 2, 249);
    const PixelComparison exact = ComparePixels(here, there, 0);
    EXPECT_EQ(exact.differing, 4);
    EXPECT_EQ(exact.first_x, 4);
    EXPECT_EQ(exact.first_y, 1);
    const PixelComparison tolerant = ComparePixels(here, there, 5);
    EXPECT_EQ(tolerant.differing, 3);
    EXPECT_EQ(tolerant.first_x, 0);
    EXPECT_EQ(tolerant.first_y, 2);
    EXPECT_EQ(ComparePixels(here, there, 255).differing, 0);
    EXPECT_EQ(PixelDifference(tolerant)->sentence, "solids agree; 3 pixels differ, the first at (0, 2)");
    EXPECT_EQ(PixelDifference(ComparePixels(here, there, 15))->sentence,
              "solids agree; 1 pixel differs, at (1, 3)");
    EXPECT_FALSE(PixelDifference(ComparePixels(there, there, 0)));
}

}  // namespace
