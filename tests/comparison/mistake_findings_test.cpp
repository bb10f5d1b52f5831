// How a named mistake and a check that fails on one side only become findings, on frames made by
// hand: the check is part of the finding only when the other side passes it, and stays in the line of
// a finding over frames; a reordering is flagged as one whatever its calls; the same mistake is one
// finding whichever figure it makes differ first, another mistake another finding. And the mistakes a
// frame shows by itself: solids moved by the same calls made with the projection current are one
// mistake, calls with other numbers another, each said with its calls, its solids and why.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "arm_frame.h"
#include "snap/comparison/compare_report.h"
#include "snap/comparison/frame_comparison.h"
#include "snap/comparison/frame_mistakes.h"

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

ChainEntry CallAt(const char* call, std::vector<double> arguments, int line) {
    return {call, std::move(arguments), static_cast<std::uintptr_t>(0x1000 + line),
            "display.cpp:" + std::to_string(line), std::nullopt};
}

// Moved by `calls` made with GL_PROJECTION current since line 10, undone at line 30.
ThroughProjection Through(std::vector<ChainEntry> calls) {
    ThroughProjection through;
    through.calls = std::move(calls);
    through.mode_call = CallAt("glMatrixMode", {}, 10);
    through.undone_at = CallAt("glMatrixMode", {}, 30);
    return through;
}

TEST(FrameMistakeTest, SolidsMovedByTheSameCallsInTheProjectionAreOneMistake) {
    FrameReport frame = WholeFrame();
    frame.solids.push_back(frame.solids[0]);
    frame.solids.push_back(frame.solids[0]);
    const ChainEntry turn = CallAt("glRotatef", {30, 0, 0, 1}, 12);
    frame.solids[0].through_projection = Through({CallAt("glTranslatef", {0, 1, 0}, 11), turn});
    frame.solids[2].through_projection = frame.solids[0].through_projection;
    // The same calls at the same lines with other numbers, as in a loop: another mistake.
    frame.solids[1].through_projection = Through({CallAt("glTranslatef", {0, 2, 0}, 11), turn});
    frame.solids[3].through_projection = Through({CallAt("glScalef", {2, 2, 2}, 13)});
    frame.solids[0].centre = {1.0, 2.0, 3.0};
    frame.solids[2].centre = {-1.0, 0.0, 0.25};
    frame.solids[3].centre = {0.0, 0.5, 0.0};
    FindFrameMistakes(&frame);
    ASSERT_EQ(frame.mistakes.size(), 3U);
    const FoundMistake& shared = frame.mistakes[0];
    EXPECT_EQ(shared.code, "projection-mode");
    EXPECT_EQ(shared.solids, (std::vector<std::size_t>{1, 3}));
    EXPECT_EQ(shared.lines, (std::vector<std::string>{"display.cpp:11", "display.cpp:12", "display.cpp:10"}));
    EXPECT_EQ(
        shared.sentence,
        "glTranslatef(0, 1, 0) at display.cpp:11 and glRotatef(30, 0, 0, 1) at display.cpp:12 were made "
        "with GL_PROJECTION current (glMatrixMode at display.cpp:10, undone at display.cpp:30 only after "
        "them): solids 1 and 3 land at (1.00, 2.00, 3.00) and (-1.00, 0.00, 0.25) through the projection "
        "matrix, not where their modelview puts them; call glMatrixMode(GL_MODELVIEW) after setting the "
        "projection [projection-mode]");
    EXPECT_EQ(frame.mistakes[1].solids, (std::vector<std::size_t>{2}));
    const FoundMistake& one_call = frame.mistakes[2];
    EXPECT_EQ(one_call.solids, (std::vector<std::size_t>{4}));
    EXPECT_EQ(one_call.sentence,
              "glScalef(2, 2, 2) at display.cpp:13 was made with GL_PROJECTION current (glMatrixMode at "
              "display.cpp:10, undone at display.cpp:30 only after it): solid 4 lands at (0.00, 0.50, 0.00) "
              "through the projection matrix, not where its modelview puts it; call "
              "glMatrixMode(GL_MODELVIEW) after setting the projection [projection-mode]");
}

}  // namespace
