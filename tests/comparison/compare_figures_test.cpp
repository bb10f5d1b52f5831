// The comparison's first difference on figures made up here: the solid count, then each solid's kind,
// size, colour, lighting and model matrix in that order, matrices within the tolerance, numbers given
// with as many decimals as it takes to tell them apart, and the first chain entry that differs; pixels
// counted and the first one found in reading order. Catches a comparison that stops at the wrong field,
// ignores the tolerance, numbers rows or columns from 0, reads the matrix column by column, or prints two
// different numbers alike.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "case_name.h"
#include "snap/comparison/frame_comparison.h"

namespace {

// A matrix element counted row by row from 0, as the report lists them.
double& At(glm::dmat4& matrix, int index) { return matrix[index % 4][index / 4]; }

glm::dmat4 Rows(const std::array<double, 16>& rows) {
    glm::dmat4 matrix(1.0);
    for (int i = 0; i < 16; ++i) At(matrix, i) = rows[static_cast<std::size_t>(i)];
    return matrix;
}

// Scene 6's frame 1 as a report: the base, then the arm.
FrameReport ArmOnBase() {
    SolidReport base;
    base.kind = "cube";
    base.parameters = {{"size", 2.0}};
    base.colour = {{1.0f, 0.0f, 0.0f, 1.0f}};
    base.lit = true;
    base.model = Rows({2, 0, 0, 0, 0, 3, 0, 3, 0, 0, 2, 0, 0, 0, 0, 1});
    SolidReport arm = base;
    arm.model = Rows({0.866, -2.5, 0, -2.5, 0.5, 4.33, 0, 7.33, 0, 0, 1, 0, 0, 0, 0, 1});
    FrameReport report;
    report.solids = {base, arm};
    return report;
}

ChainEntry Translation(double y, const char* source) {
    return {"glTranslatef", {0.0, y, 0.0}, 0, source, std::nullopt};
}

struct DifferenceCase {
    const char* name;
    std::function<void(FrameReport&)> change;  // Made to "here"; "there" stays scene 6.
    double tolerance;
    const char* what;
    const char* sentence;  // Empty: the frames agree.
};
TOVREL_PRINT_CASE_AS_NAME(DifferenceCase)

const DifferenceCase kDifferenceCases[] = {
    {"ExtraSolid", [](FrameReport& f) { f.solids.push_back(f.solids[0]); }, 1e-4, "solid count",
     "3 solids here, 2 in scene 6"},
    {"OtherKind", [](FrameReport& f) { f.solids[1].kind = "sphere"; }, 1e-4, "kind",
     "solid 2 is a sphere here and a cube in scene 6"},
    {"OtherEdge", [](FrameReport& f) { f.solids[1].parameters[0].value = 3.0; }, 1e-4, "size",
     "solid 2 (cube, edge 3): edge is 3.00 here and 2.00 in scene 6"},
    {"OtherColour",
     [](FrameReport& f) {
         f.solids[0].colour = {{0.0f, 0.0f, 1.0f, 1.0f}};
     },
     1e-4, "colour",
     "solid 1 (cube, edge 2): colour is (0.00, 0.00, 1.00) here and (1.00, 0.00, 0.00) in scene 6"},
    {"Unlit", [](FrameReport& f) { f.solids[0].lit = false; }, 1e-4, "lighting",
     "solid 1 (cube, edge 2): lighting is off here and on in scene 6"},
    {"KindBeforeMatrix",
     [](FrameReport& f) {
         f.solids[1].kind = "wire cube";
         At(f.solids[1].model, 3) = 9.0;
     },
     1e-4, "kind", "solid 2 is a wire cube here and a cube in scene 6"},
    {"PivotTooHigh", [](FrameReport& f) { At(f.solids[1].model, 7) = 8.33; }, 1e-4, "model matrix",
     "solid 2 (cube, edge 2): model matrix row 2, column 4 is 8.33 here and 7.33 in scene 6"},
    {"FirstElementRowByRow",
     [](FrameReport& f) {
         At(f.solids[1].model, 4) = 0.6;  // Row 2, column 1 comes before row 4, column 2 ...
         At(f.solids[1].model, 13) = 1.0;
         At(f.solids[1].model, 1) = -2.5;  // ... and an equal element before both is no difference.
     },
     1e-4, "model matrix",
     "solid 2 (cube, edge 2): model matrix row 2, column 1 is 0.60 here and 0.50 in scene 6"},
    {"DecimalsToTellApart", [](FrameReport& f) { At(f.solids[1].model, 7) = 7.3302; }, 1e-5, "model matrix",
     "solid 2 (cube, edge 2): model matrix row 2, column 4 is 7.3302 here and 7.3300 in scene 6"},
    {"OtherAlpha", [](FrameReport& f) { f.solids[0].colour[3] = 0.5f; }, 1e-4, "colour",
     "solid 1 (cube, edge 2): colour is (1.00, 0.00, 0.00, 0.50) here and (1.00, 0.00, 0.00, 1.00) in "
     "scene 6"},
    {"EdgeNotGiven", [](FrameReport& f) { f.solids[1].parameters.clear(); }, 1e-4, "size",
     "solid 2 (cube): edge is not given here and 2.00 in scene 6"},
    {"WithinTolerance", [](FrameReport& f) { At(f.solids[1].model, 7) = 7.33009; }, 1e-4, "", ""},
    {"ZeroToleranceSeesAnything", [](FrameReport& f) { At(f.solids[1].model, 7) = 7.330001; }, 0.0,
     "model matrix",
     "solid 2 (cube, edge 2): model matrix row 2, column 4 is 7.330001 here and 7.330000 in scene 6"},
};

class FirstDifferenceTest : public testing::TestWithParam<DifferenceCase> {};

TEST_P(FirstDifferenceTest, NamesTheFirstFieldThatDiffers) {
    const DifferenceCase& row = GetParam();
    FrameReport here = ArmOnBase();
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
    std::vector<ChainEntry> here;
    std::vector<ChainEntry> there;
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
     {{"glRotatef", {30, 0, 0, 1}, 0, "a.cpp:2", std::nullopt}, Translation(4, "a.cpp:3")},
     {{"glRotatef", {30, 0, 0, 1}, 0, "b.cpp:7", std::nullopt}, Translation(3, "b.cpp:8")},
     "; here glTranslatef(0, 4, 0) at a.cpp:3, there glTranslatef(0, 3, 0) at b.cpp:8"},
    {"OneCallMore",
     {Translation(3, "a.cpp:3"), Translation(1, "a.cpp:4")},
     {Translation(3, "a.cpp:3")},
     "; here glTranslatef(0, 1, 0) at a.cpp:4, there nothing"},
    {"UnknownSource",
     {{"glRotatef", {30, 0, 0, 1}, 0, std::nullopt, std::nullopt}},
     {Translation(3, "a.cpp:3")},
     "; here glRotatef(30, 0, 0, 1), there glTranslatef(0, 3, 0) at a.cpp:3"},
    {"OnlyOneSideKnown", {Translation(4, "a.cpp:3")}, {}, "8.33 here and 7.33 in scene 6"},
};

class ChainDifferenceTest : public testing::TestWithParam<ChainCase> {};

TEST_P(ChainDifferenceTest, NamesTheFirstEntryThatDiffers) {
    const ChainCase& row = GetParam();
    FrameReport here = ArmOnBase();
    FrameReport there = ArmOnBase();
    At(here.solids[1].model, 7) = 8.33;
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
