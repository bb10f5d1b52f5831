// How a named mistake and a check that fails on one side only become findings, on frames made by
// hand: the check is part of the finding only when the other side passes it, and stays in the line of
// a finding over frames; a reordering is flagged as one whatever its calls; the same mistake is one
// finding whichever figure it makes differ first, another mistake another finding.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "arm_frame.h"
#include "snap/comparison/compare_report.h"
#include "snap/comparison/frame_comparison.h"

namespace {

ComparisonSettings InScene6() {
    ComparisonSettings settings;
    settings.there_name = "in scene 6";
    return settings;
}
const ComparisonSettings kSettings = InScene6();

// The arm's pivot `gap` higher here; here's first check fails when `fails_here`, there's when
// `fails_there`.
Difference ArmDifference(double gap, bool fails_here, bool fails_there) {
    FrameReport here = WholeFrame();
    FrameReport there = WholeFrame();
    At(here.solids[1].model, 7) += gap;
    if (fails_here) here.checks[0] = {"stacks balanced", false, "modelview depth 1 at start, 2 at end"};
    if (fails_there) there.checks[0] = {"stacks balanced", false, "modelview depth 1 at start, 3 at end"};
    const std::optional<Difference> difference = CompareReports(here, there, kSettings).difference;
    EXPECT_TRUE(difference);
    return difference.value_or(Difference{});
}

constexpr const char* kHereOnly =
    "; check \"stacks balanced\" fails here only: modelview depth 1 at start, 2 at end";

TEST(MistakeFindingTest, ACheckIsPartOfTheFindingOnlyWhenItFailsOnOneSide) {
    const std::string alone = ArmDifference(1.0, true, false).sentence;
    ASSERT_GE(alone.size(), std::string(kHereOnly).size());
    EXPECT_EQ(alone.substr(alone.size() - std::string(kHereOnly).size()), kHereOnly) << alone;
    EXPECT_EQ(ArmDifference(1.0, true, true).sentence.find("fails here only"), std::string::npos)
        << "both sides fail it: it tells the two apart in nothing";
    EXPECT_EQ(ArmDifference(1.0, false, false).sentence.find("check"), std::string::npos);
}

TEST(MistakeFindingTest, AOneSidedCheckStaysInTheLineOfAFindingOverFrames) {
    ComparisonOptions options;
    options.against_scene = 6;
    std::ostringstream out;
    ComparisonReport report(out, options, 10, false, "scene 6");
    report.Add(1, ArmDifference(1.0, true, false));
    report.Add(2, ArmDifference(2.0, true, false));
    report.Finish(std::nullopt);
    const std::string line = out.str().substr(0, out.str().find('\n'));
    EXPECT_EQ(line.rfind("frames 1 to 2 (2 frames): ", 0), 0U) << line;
    EXPECT_NE(line.find(kHereOnly), std::string::npos) << line;
}

ChainEntry Turn(double angle, double x, double y, double z, int line) {
    return {"glRotatef", {angle, x, y, z}, 0, "display.cpp:" + std::to_string(line), std::nullopt};
}

// The arm's chain here and there, its matrix apart from the reference's.
std::optional<Difference> ChainsApart(std::vector<ChainEntry> here_chain,
                                      std::vector<ChainEntry> there_chain) {
    FrameReport here = ArmOnBase();
    FrameReport there = ArmOnBase();
    At(here.solids[1].model, 0) = 0.5;
    here.solids[1].chain = std::move(here_chain);
    there.solids[1].chain = std::move(there_chain);
    return FirstSolidDifference(here, there, 1e-4, "in scene 6");
}

TEST(MistakeFindingTest, AnyReorderingIsFlaggedAsOneAndOtherMistakesAreNot) {
    const std::optional<Difference> three =
        ChainsApart({Turn(30, 1, 0, 0, 10), Turn(45, 0, 1, 0, 11), Turn(60, 0, 0, 1, 12)},
                    {Turn(60, 0, 0, 1, 20), Turn(45, 0, 1, 0, 21), Turn(30, 1, 0, 0, 22)});
    ASSERT_TRUE(three && three->mistake);
    EXPECT_EQ(*three->mistake, Mistake::kOtherOrder);
    EXPECT_TRUE(three->reordered);
    const std::optional<Difference> axis = ChainsApart({Turn(30, 1, 0, 0, 10)}, {Turn(30, 0, 1, 0, 20)});
    ASSERT_TRUE(axis && axis->mistake);
    EXPECT_EQ(*axis->mistake, Mistake::kWrongAxis);
    EXPECT_FALSE(axis->reordered);
}

TEST(MistakeFindingTest, OneMistakeIsOneFindingWhicheverFigureItMakesDifferFirst) {
    Difference first;
    first.what = "model matrix";
    first.solid = 2;
    first.row = 1;
    first.mistake = Mistake::kWrongAxis;
    Difference later = first;
    later.what = "screen";
    later.row = 0;
    EXPECT_TRUE(SameFinding(first, later));
    later.mistake = Mistake::kWrongSign;
    EXPECT_FALSE(SameFinding(first, later));
    later.mistake = first.mistake;
    later.solid = 3;
    EXPECT_FALSE(SameFinding(first, later)) << "the same mistake in another solid";
}

}  // namespace
