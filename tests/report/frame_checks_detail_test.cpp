// Every verdict and detail line of the frame checks on frames made up here, one fault at a time: the
// clear missing, partial or late, the swap missing or repeated, errors counted and named (codes GL
// does not name in hexadecimal), stack faults of either stack told once, and a frame that began
// inside a block; a push left without its pop, and a stack full since an earlier frame, which frame 1
// tells by how much deeper it left the stack. Catches a check that passes a fault, a detail that names the
// wrong buffer, stack or call, a lost count of repeats, and a fault told twice; a stack said full since a
// frame after the first that overflowed it, a push that overflowed named as left unpopped, and pushes
// named that left the stack no deeper.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "case_name.h"
#include "snap/report/frame_report.h"

namespace {

// The test includes no GL header, so the bits and modes are written out with the values GL fixes
// for them; a clear's mask is an OR of the first two.
constexpr unsigned int kColour = 0x4000;      // GL_COLOR_BUFFER_BIT
constexpr unsigned int kDepth = 0x0100;       // GL_DEPTH_BUFFER_BIT
constexpr unsigned int kModelview = 0x1700;   // GL_MODELVIEW
constexpr unsigned int kProjection = 0x1701;  // GL_PROJECTION

// One cube, cleared before, swapped once, stacks at depth 1: well formed until a case spoils it.
struct Frame {
    // The third value is the count of swaps and the fourth says whether a redisplay was posted;
    // the OneSwap and Animated rows rest on this 1 and this true.
    FrameFacts facts{10, 1, 1, true, 800, 600, {}, {}};
    std::vector<SolidCall> solids{
        SolidCall{"cube", {{"size", 2.0}}, {}, 1, {1, 0, 0, 1}, true, std::nullopt, std::nullopt}};
    FrameLog log;

    Frame() {
        // Sixteen values in GL's column order, so the translation is in the last four: the cube
        // stands 20 units in front of the eye, unturned and unscaled.
        solids[0].modelview = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -20, 1};
        // One call clears both buffers ahead of any drawing. The last number places a clear among
        // the blocks: DepthAfterABlock sets it to 1 to make a clear late.
        log.clears.push_back({kColour | kDepth, 0, 0});
        log.at_start = {1, 1};
        // The end depths are optional, unlike those at the start: the cases of a frame begun
        // inside a block empty them.
        log.at_end = StackDepths{1, 1};
    }
};

struct DetailCase {
    const char* name;
    // Runs on a newly built Frame, after its constructor, so a row states just its difference from
    // the well formed one. An empty body leaves the frame as it is.
    std::function<void(Frame&)> spoil;
    // Picks which one of the report's checks the row judges; the others may fail as well without
    // failing the row.
    const char* check;
    bool ok;
    // Compared whole, not searched for, so a change of wording or an added clause in the report
    // fails the row.
    const char* detail;
};
TOVREL_PRINT_CASE_AS_NAME(DetailCase)

const DetailCase kDetailCases[] = {
    {"WellFormedClear", [](Frame&) {}, kClearedCheck, true,
     "colour and depth cleared before the first drawing"},
    {"NoClear", [](Frame& f) { f.log.clears.clear(); }, kClearedCheck, false,
     "no glClear in this frame: it draws over the last one"},
    {"ColourOnly",
     [](Frame& f) {
         // Assigned rather than appended: the constructor's clear of both buffers would otherwise
         // remain and satisfy the check.
         f.log.clears = {{kColour, 0, 0}};
     },
     kClearedCheck, false, "depth never cleared"},
    {"DepthOnly",
     [](Frame& f) {
         f.log.clears = {{kDepth, 0, 0}};
     },
     kClearedCheck, false, "colour never cleared"},
    {"DepthAfterABlock",
     [](Frame& f) {
         // Colour is cleared in time and depth after one block, so the detail must name depth
         // alone and call it late, not missing.
         f.log.clears = {{kColour, 0, 0}, {kDepth, 0, 1}};
     },
     kClearedCheck, false, "depth cleared only after drawing began"},
    {"ClearedInTwoCallsBeforeDrawing",
     [](Frame& f) {
         // Neither call clears both buffers, so the check has to gather the masks of all clears
         // made before drawing, in whichever order they come.
         f.log.clears = {{kDepth, 0, 0}, {kColour, 0, 0}};
     },
     kClearedCheck, true, "colour and depth cleared before the first drawing"},
    {"NothingDrawnNoClear",
     [](Frame& f) {
         // With neither solid nor block there is nothing a missing clear could spoil, so the check
         // passes, with a detail different from that of a frame that did clear.
         f.solids.clear();
         f.log.clears.clear();
     },
     kClearedCheck, true, "nothing drawn"},
    {"NothingDrawnAfterTheClear", [](Frame& f) { f.solids.clear(); }, kClearedCheck, true,
     "nothing drawn after the clear"},
    {"OnlyABlockUncleared",
     [](Frame& f) {
         // A glBegin block counts as drawing even with no solid, so the missing clear fails here
         // though it passes in NothingDrawnNoClear.
         f.solids.clear();
         f.log.clears.clear();
         f.log.blocks.push_back({0x0001, 2, true, false, 0});
     },
     kClearedCheck, false, "no glClear in this frame: it draws over the last one"},
    {"OneSwap", [](Frame&) {}, kSwappedOnceCheck, true, "one glutSwapBuffers"},
    {"NoSwap", [](Frame& f) { f.facts.swaps = 0; }, kSwappedOnceCheck, false,
     "no glutSwapBuffers: the frame is never shown"},
    {"ThreeSwaps", [](Frame& f) { f.facts.swaps = 3; }, kSwappedOnceCheck, false,
     "glutSwapBuffers 3 times: only the last picture stays on screen"},
    {"Animated", [](Frame&) {}, kAnimatedCheck, true,
     "animated: it asks to be drawn again (glutPostRedisplay)"},
    {"Still", [](Frame& f) { f.facts.posted_redisplay = false; }, kAnimatedCheck, true,
     "still: it does not ask to be drawn again"},
    {"NoError", [](Frame&) {}, kNoGlErrorCheck, true, "none raised"},
    {"ErrorsCountedAndNamed",
     [](Frame& f) {
         // The two 0x0500 entries are not neighbours, yet they share code and place, so they merge
         // into one clause with "(2 times)" where the first stood. An error raised once carries no
         // count.
         f.log.errors = {{0x0500, "at glClear"},
                         {0x0501, "between glClear and glPushMatrix"},
                         {0x0500, "at glClear"},
                         {0x1234, "at glPopMatrix"}};
     },
     kNoGlErrorCheck, false,
     "GL_INVALID_ENUM at glClear (2 times); GL_INVALID_VALUE between glClear and glPushMatrix; 0x1234 at "
     "glPopMatrix"},
    {"BeganInsideABlock",
     [](Frame& f) {
         // This sentence is the whole detail, and the stacks check gives the same one in the next
         // row.
         f.log.began_inside_block = true;
         f.log.at_end.reset();
     },
     kNoGlErrorCheck, false, "the frame began inside a glBegin block an earlier frame left open"},
    {"BeganInsideABlockStacks",
     [](Frame& f) {
         f.log.began_inside_block = true;
         // With no end depths there is nothing to compare, so the detail gives the reason in place
         // of the depths.
         f.log.at_end.reset();
     },
     kStacksBalancedCheck, false, "the frame began inside a glBegin block an earlier frame left open"},
    {"Balanced", [](Frame&) {}, kStacksBalancedCheck, true,
     "modelview depth 1 at start and end, projection depth 1 at start and end"},
    {"ModelviewDeeperAtEnd",
     [](Frame& f) {
         // Modelview comes first in the pair and projection second. No matrix calls are logged, so
         // the detail can tell the depths but name no push.
         f.log.at_end = StackDepths{3, 1};
     },
     kStacksBalancedCheck, false,
     "modelview depth 1 at start, 3 at end, projection depth 1 at start and end"},
    {"ProjectionUnderflowToldOnce",
     [](Frame& f) {
         // The flag is false for an underflow and true for an overflow. The depths agree at both
         // ends, so the fault alone must fail the check, and its repeat adds no second clause.
         f.log.stack_faults = {{"projection", false}, {"projection", false}};
     },
     kStacksBalancedCheck, false,
     "modelview depth 1 at start and end, projection depth 1 at start and end; projection stack underflow at "
     "glPopMatrix: nothing to pop"},
    {"BothStacksFault",
     [](Frame& f) {
         f.log.stack_faults = {{"modelview", true}, {"projection", false}};
     },
     kStacksBalancedCheck, false,
     "modelview depth 1 at start and end, projection depth 1 at start and end; modelview stack overflow at "
     "glPushMatrix: it was full; projection stack underflow at glPopMatrix: nothing to pop"},
    {"PushWithoutPopIsNamed",
     [](Frame& f) {
         // Pairing goes by stack: two modelview pushes and one pop leave one push over, while the
         // projection pair cancels out. Pooling both stacks would still leave one, but could name
         // the wrong call.
         f.log.matrix_calls = {MatrixCall{"glPushMatrix", {}, kModelview, 0, 0, false},
                               MatrixCall{"glPushMatrix", {}, kModelview, 0, 0, false},
                               MatrixCall{"glPopMatrix", {}, kModelview, 0, 1, false},
                               MatrixCall{"glPushMatrix", {}, kProjection, 0, 1, false},
                               MatrixCall{"glPopMatrix", {}, kProjection, 0, 1, false}};
         f.log.at_end = StackDepths{2, 1};
     },
     kStacksBalancedCheck, false,
     "modelview depth 1 at start, 2 at end, projection depth 1 at start and end; glPushMatrix has no "
     "glPopMatrix"},
    {"StackFullSinceAnEarlierFrame",
     [](Frame& f) {
         // Frame 1 went from depth 1 to 2, so at that rate frame n begins at depth n. Frame 32 is
         // the first to begin at 32, the full depth, and so the first whose push overflows; the
         // detail must say 32, not the 45 reported here.
         f.facts.frame = 45;
         f.facts.first_frame_start = StackDepths{1, 1};
         f.facts.first_frame_end = StackDepths{2, 1};
         f.log.at_start = {32, 1};
         f.log.at_end = StackDepths{32, 1};
         // The last value marks the push as having raised an error. It added no level, so the
         // detail must not also say that it has no glPopMatrix.
         f.log.matrix_calls = {MatrixCall{"glPushMatrix", {}, kModelview, 0, 0, true}};
         f.log.stack_faults = {{"modelview", true}};
     },
     kStacksBalancedCheck, false,
     "modelview depth 32 at start and end, projection depth 1 at start and end; modelview stack overflow at "
     "glPushMatrix: it was full, as it has been since frame 32 (frame 1 left it 1 deeper)"},
    {"StackFullSinceThisFrame",
     [](Frame& f) {
         // The boundary of the row before: the frame reported is itself the first that overflowed,
         // and the detail still names it.
         f.facts.frame = 32;
         f.facts.first_frame_start = StackDepths{1, 1};
         f.facts.first_frame_end = StackDepths{2, 1};
         f.log.at_start = {32, 1};
         f.log.at_end = StackDepths{32, 1};
         f.log.stack_faults = {{"modelview", true}};
     },
     kStacksBalancedCheck, false,
     "modelview depth 32 at start and end, projection depth 1 at start and end; modelview stack overflow at "
     "glPushMatrix: it was full, as it has been since frame 32 (frame 1 left it 1 deeper)"},
    // Frame 16 begins at depth 31: its first push fills the stack, its second finds it full.
    {"StackFullSinceAFrameThatFilledItHalfway",
     [](Frame& f) {
         // Growing by 2, frame 16 begins at 1 + 15 * 2 = 31. Frame 17 is the first to begin full,
         // so a count of frames that begin at 32 would answer one too late.
         f.facts.frame = 20;
         f.facts.first_frame_start = StackDepths{1, 1};
         f.facts.first_frame_end = StackDepths{3, 1};
         f.log.at_start = {32, 1};
         f.log.at_end = StackDepths{32, 1};
         f.log.stack_faults = {{"modelview", true}};
     },
     kStacksBalancedCheck, false,
     "modelview depth 32 at start and end, projection depth 1 at start and end; modelview stack overflow at "
     "glPushMatrix: it was full, as it has been since frame 16 (frame 1 left it 2 deeper)"},
    {"StackFullButFrameOneBalanced",
     [](Frame& f) {
         f.facts.frame = 45;
         f.facts.first_frame_start = StackDepths{1, 1};
         // Frame 1 left the stack no deeper, so there is no growth to reckon from: the detail
         // stops at "it was full" and names no frame.
         f.facts.first_frame_end = StackDepths{1, 1};
         f.log.at_start = {32, 1};
         f.log.at_end = StackDepths{32, 1};
         f.log.stack_faults = {{"modelview", true}};
     },
     kStacksBalancedCheck, false,
     "modelview depth 32 at start and end, projection depth 1 at start and end; modelview stack overflow at "
     "glPushMatrix: it was full"},
};

class FrameCheckDetailTest : public testing::TestWithParam<DetailCase> {};

TEST_P(FrameCheckDetailTest, GivesItsVerdictAndDetail) {
    const DetailCase& row = GetParam();
    Frame frame;
    row.spoil(frame);
    // No source lookup is passed, so the expected details name calls without a file and line;
    // StacksDetail below passes one.
    const FrameReport report = BuildFrameReport(frame.facts, frame.solids, frame.log);
    // Found by name, so the rows do not depend on the order of the checks, which
    // FrameCheckOrderTest holds.
    const auto check = std::find_if(report.checks.begin(), report.checks.end(),
                                    [&](const CheckReport& entry) { return entry.name == row.check; });
    // Must stop the test here: the lines below dereference the iterator.
    ASSERT_NE(check, report.checks.end()) << row.check;
    EXPECT_EQ(check->ok, row.ok);
    EXPECT_EQ(check->detail, row.detail);
    // Holds the summary to all the checks, including those the row does not look at.
    EXPECT_EQ(report.AllPassed(), std::all_of(report.checks.begin(), report.checks.end(),
                                              [](const CheckReport& entry) { return entry.ok; }));
}

// The prefix makes the suite Frames/FrameCheckDetailTest, so the plain TEST further down can use
// the name FrameCheckDetailTest without clashing with this fixture.
INSTANTIATE_TEST_SUITE_P(Frames, FrameCheckDetailTest, testing::ValuesIn(kDetailCases), CaseName());

// The stacks check of a frame whose calls are made at display.cpp:<their address>.
std::string StacksDetail(const Frame& frame) {
    const FrameReport report =
        BuildFrameReport(frame.facts, frame.solids, frame.log, [](std::uintptr_t address) {
            return std::optional<std::string>("display.cpp:" + std::to_string(address));
        });
    const auto check =
        std::find_if(report.checks.begin(), report.checks.end(),
                     [&](const CheckReport& entry) { return entry.name == kStacksBalancedCheck; });
    // A missing check comes back as text, so the caller's comparison fails and prints it instead
    // of reading past the end.
    return check == report.checks.end() ? "no check" : check->detail;
}

// The address doubles as the line number StacksDetail prints, so Push(11) reads as display.cpp:11.
// With raised_error the push is one that GL refused.
MatrixCall Push(std::uintptr_t address, bool raised_error = false) {
    return {"glPushMatrix", {}, kModelview, address, 0, raised_error};
}

TEST(FrameCheckDetailTest, NamesOnlyThePushesThatLeftTheStackDeeper) {
    // An earlier frame's matrix popped, then two pushes: one level deeper than the frame began.
    Frame popped_first;
    popped_first.log.at_start = {2, 1};
    popped_first.log.at_end = StackDepths{3, 1};
    // The depth goes 2, 1, 2, 3. Push 10 only regains the level the pop gave up; push 11 alone
    // rises above the start, so it alone is named.
    popped_first.log.matrix_calls = {{"glPopMatrix", {}, kModelview, 9, 0, false}, Push(10), Push(11)};
    EXPECT_EQ(StacksDetail(popped_first),
              "modelview depth 2 at start, 3 at end, projection depth 1 at start and end; glPushMatrix at "
              "display.cpp:11 has no glPopMatrix");
    // A push that found the stack full pushed nothing: it is the overflow, not the push left unpopped.
    Frame filled;
    filled.log.at_start = {31, 1};
    filled.log.at_end = StackDepths{32, 1};
    // Push 10 takes the depth from 31 to 32 and stays; push 11 finds the stack full. The fault
    // entry below gives no address, so the place in the overflow clause comes from the call marked
    // as failed.
    filled.log.matrix_calls = {Push(10), Push(11, true)};
    filled.log.stack_faults = {{"modelview", true}};
    EXPECT_EQ(
        StacksDetail(filled),
        "modelview depth 31 at start, 32 at end, projection depth 1 at start and end; glPushMatrix at "
        "display.cpp:10 has no glPopMatrix; modelview stack overflow at glPushMatrix at display.cpp:11: it "
        "was full");
}

TEST(FrameCheckOrderTest, ChecksComeInTheDocumentedOrder) {
    const Frame frame;
    const FrameReport report = BuildFrameReport(frame.facts, frame.solids, frame.log);
    std::vector<std::string> names;
    for (const CheckReport& check : report.checks) names.push_back(check.name);
    // The chain and modelview mode checks have no row in kDetailCases; here they are held only to
    // their place in the list.
    EXPECT_EQ(names, (std::vector<std::string>{kStacksBalancedCheck, kNoGlErrorCheck, kClearedCheck,
                                               kSwappedOnceCheck, kChainCheck, kModelviewModeCheck,
                                               kAnimatedCheck}));
}

TEST(FrameDrewAnythingTest, AnyClearBlockSolidOrSwapCounts) {
    Frame frame;
    EXPECT_TRUE(FrameDrewAnything(frame.facts, frame.solids, frame.log));
    // Has no swap, so that each thing added to it below is the only sign of drawing and has to
    // count by itself.
    const FrameFacts no_swap{10, 1, 0, false, 800, 600, {}, {}};
    const FrameLog empty;
    EXPECT_FALSE(FrameDrewAnything(no_swap, {}, empty)) << "an open slot";
    EXPECT_TRUE(FrameDrewAnything(no_swap, frame.solids, empty)) << "a solid";
    FrameLog cleared;
    cleared.clears.push_back({kColour, 0, 0});
    EXPECT_TRUE(FrameDrewAnything(no_swap, {}, cleared)) << "a clear";
    FrameLog block;
    block.blocks.push_back({0x0001, 2, true, false, 0});
    EXPECT_TRUE(FrameDrewAnything(no_swap, {}, block)) << "a block";
    // The reverse of the cases above: no solid and an empty log, with the one swap of the default
    // facts.
    EXPECT_TRUE(FrameDrewAnything(frame.facts, {}, empty)) << "a swap";
}

}  // namespace
