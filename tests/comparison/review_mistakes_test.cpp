// The diagnosis of two chains, on chains written out by hand, for the mistakes the learners' scenes of
// the catalogue test do not make: three calls in another order, a turn about a
// reversed axis, a turn a hair short of a whole one apart, a reference that does not turn, a parent's
// calls made up for with other numbers, calls left on the stack by the latest of two solids, and a
// chain whose numbers are no numbers, which is a finding of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "case_name.h"
#include "snap/comparison/chain_mistakes.h"

namespace {

ChainEntry Call(const std::string& call, std::vector<double> arguments, int line) {
    ChainEntry entry;
    entry.call = call;
    entry.arguments = std::move(arguments);
    entry.source = "display.cpp:" + std::to_string(line);
    return entry;
}
ChainEntry Move(double x, double y, double z, int line) { return Call("glTranslatef", {x, y, z}, line); }
ChainEntry Turn(double angle, double x, double y, double z, int line) {
    return Call("glRotatef", {angle, x, y, z}, line);
}
ChainEntry Scale(double x, double y, double z, int line) { return Call("glScalef", {x, y, z}, line); }

// A chain's model matrix holds what is no number where one of its calls does.
SolidReport Solid(std::vector<ChainEntry> chain) {
    SolidReport solid;
    solid.kind = "cube";
    for (const ChainEntry& entry : chain) {
        for (const double argument : entry.arguments) {
            if (!std::isfinite(argument)) solid.model[3][0] = argument;
        }
    }
    solid.chain = std::move(chain);
    return solid;
}

constexpr double kTolerance = 1e-4;

struct ChainCase {
    const char* name;
    std::vector<ChainEntry> here;
    std::vector<ChainEntry> there;
    std::vector<std::vector<ChainEntry>> there_earlier;  // The chains of the solids before, there.
    std::vector<std::vector<ChainEntry>> here_earlier;   // And here.
    const char* code;                                    // "" for no diagnosis.
    const char* words;                                   // Part of the sentence.
};
TOVREL_PRINT_CASE_AS_NAME(ChainCase)

const ChainCase kCases[] = {
    {"ThreeTurnsTheOtherWayRound",
     {Turn(30, 1, 0, 0, 10), Turn(45, 0, 1, 0, 11), Turn(60, 0, 0, 1, 12)},
     {Turn(60, 0, 0, 1, 20), Turn(45, 0, 1, 0, 21), Turn(30, 1, 0, 0, 22)},
     {},
     {},
     "other-order",
     "here glRotatef(30, 1, 0, 0) at display.cpp:10, glRotatef(45, 0, 1, 0) at display.cpp:11 and "
     "glRotatef(60, 0, 0, 1) at display.cpp:12, there glRotatef(60, 0, 0, 1) at display.cpp:20, "
     "glRotatef(45, 0, 1, 0) at display.cpp:21 and glRotatef(30, 1, 0, 0) at display.cpp:22 [other-order]"},
    {"TwoTurnsSwapped",
     {Turn(30, 1, 0, 0, 10), Turn(45, 0, 1, 0, 11)},
     {Turn(45, 0, 1, 0, 20), Turn(30, 1, 0, 0, 21)},
     {},
     {},
     "other-order",
     "glRotatef(30, 1, 0, 0) at display.cpp:10 comes before glRotatef(45, 0, 1, 0) at display.cpp:11 here, "
     "the other way round in scene 6 [other-order]"},
    {"AboutAReversedAxis",
     {Turn(20, 0, -1, 0, 10)},
     {Turn(20, 0, 0, 1, 20)},
     {},
     {},
     "wrong-axis",
     "glRotatef(20, 0, -1, 0) at display.cpp:10 turns about -y, the turn in scene 6 is about z [wrong-axis]"},
    {"OtherWayAHairShortOfAWholeTurnApart",
     {Turn(29.996, 0, 1, 0, 10)},
     {Turn(330, 0, 1, 0, 20)},
     {},
     {},
     "wrong-sign",
     "the solid turns the other way"},
    {"NoNumber", {Move(NAN, 0, 0, 10), Turn(20, 0, 0, 1, 11)}, {Turn(20, 0, 0, 1, 20)}, {}, {}, "", ""},
    {"TheReferenceDoesNotTurn", {Turn(20, 0, 0, 1, 10)}, {Turn(0, 0, 1, 0, 20)}, {}, {}, "", ""},
    {"ParentsCallsMadeUpForWithOtherNumbers",
     {Move(8, 2, 0, 10), Turn(40, 0, 0, 1, 11)},
     {Turn(-20, 0, 0, 1, 20), Move(0, 2, 0, 21), Turn(40, 0, 0, 1, 22)},
     {{Turn(-20, 0, 0, 1, 20)}},
     {},
     "not-nested",
     "the calls of its parent, solid 1, are missing: glRotatef(-20, 0, 0, 1) at display.cpp:20"},
    {"LeakedFromTheLatestOfTwo",
     {Move(0, 1, 0, 12), Turn(40, 0, 0, 1, 13)},
     {Turn(40, 0, 0, 1, 23)},
     {},
     {{Move(0, 1, 0, 10)}, {Move(0, 1, 0, 12), Scale(2, 2, 2, 11)}},
     "leaked-calls",
     "the calls of solid 2 leak into this one: glTranslatef(0, 1, 0) at display.cpp:12 is still in effect"},
};

class ReviewChainDiagnosisTest : public testing::TestWithParam<ChainCase> {};

TEST_P(ReviewChainDiagnosisTest, NamesTheMistakeWithItsLinesOrNone) {
    const ChainCase& row = GetParam();
    std::vector<SolidReport> here_earlier;
    for (const auto& chain : row.here_earlier) here_earlier.push_back(Solid(chain));
    std::vector<SolidReport> there_earlier;
    for (const auto& chain : row.there_earlier) there_earlier.push_back(Solid(chain));
    const std::optional<ChainDiagnosis> diagnosis =
        DiagnoseChains(Solid(row.here), Solid(row.there), {&here_earlier, here_earlier.size()},
                       {&there_earlier, there_earlier.size()}, kTolerance, "in scene 6");
    if (std::string(row.code).empty()) {
        EXPECT_FALSE(diagnosis.has_value()) << diagnosis->sentence;
        return;
    }
    ASSERT_TRUE(diagnosis.has_value());
    EXPECT_EQ(MistakeOf(diagnosis->mistake).code, std::string(row.code)) << diagnosis->sentence;
    EXPECT_NE(diagnosis->sentence.find(row.words), std::string::npos) << diagnosis->sentence;
}

INSTANTIATE_TEST_SUITE_P(Chains, ReviewChainDiagnosisTest, testing::ValuesIn(kCases), CaseName());

}  // namespace
