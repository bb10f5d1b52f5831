// The comparison's edges that a one-line slip breaks while every ordinary frame still compares alike:
// a figure that is infinite one way or the other, a parameter under another name, the last of the
// eight lights, a light's w (a light at a point against one in a direction), the clear colour's
// alpha, a check that fails on the other side, solids matched as a set (a solid there taken twice,
// the nearest of two candidates when one differs only in its lighting, the number of each side in
// the JSON), pictures of two sizes; and the report over frames: its JSON fields, the findings kept
// up to their limit, its summary's words for one frame, and the line of a run a scene ended. Then
// what a frame one ahead becomes (its sides, pixels the next frame does not match, no pictures to
// tell); the drawing state compared (a block's vertices, the block count, numbers against text, the
// tolerance's edge, a setting only there, the solid matched elsewhere, the calls of a light moved or
// switched, the same call made at another line); and the reference hidden from a learner (every
// mistake that names its calls, a check that passes here, the figures a page carries).
// Each expected sentence and number is worked out here from the figures the case changes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "case_name.h"
#include "arm_frame.h"
#include "snap/comparison/chain_mistakes.h"
#include "snap/comparison/compare_report.h"
#include "snap/comparison/frame_comparison.h"
#include "snap/comparison/frame_shift.h"
#include "snap/comparison/hidden_reference.h"
#include "snap/output/run_ending.h"

namespace {

// A comparison with `there_name` ("in scene 6"), its solids matched as a set when `any_order`.
ComparisonSettings SettingsAgainst(const std::string& there_name, bool any_order = false) {
    ComparisonSettings settings;
    settings.options.any_order = any_order;
    settings.there_name = there_name;
    return settings;
}

using Json = nlohmann::json;

// Scene 6's frame 1, whole, with light 7 on beside light 0 and one check.
FrameReport TwoLightsFrame() {
    FrameReport report = WholeFrame();
    // Light 0 has w 1, so it stands at a point, and light 7 has w 0, so it shines from a
    // direction. Light 7 is the entry at index 1 of the list: the cases reach it as (*lights)[1],
    // yet the sentences must call it light 7, which catches a message that prints the index in
    // place of the number.
    report.lights = std::vector<LightReport>{{0, {-150.0, 150.0, 300.0, 1.0}}, {7, {0.0, 0.0, 1.0, 0.0}}};
    // The assignment replaces the whole list, so this check sits at index 0, where CheckFailsThere
    // overwrites it.
    report.checks = {{"stacks balanced", true, "modelview depth 1 at start and end"}};
    return report;
}

// The JSON report's entry for one differing frame.
Json DifferenceJson(const Difference& difference) {
    ComparisonOptions options;
    options.against_scene = 6;
    std::ostringstream out;
    ComparisonReport report(out, options, 10, true, "scene 6");
    report.Add(1, difference);
    report.Finish(std::nullopt);
    return Json::parse(out.str())["differences"].at(0);
}

// One change to a pair of frames that start out equal, with the difference it must give. The
// change receives both sides, so a case can alter either one, or both, and the expected words
// "here" and "there" follow from that choice.
struct EdgeCase {
    const char* name;
    std::function<void(FrameReport& here, FrameReport& there)> change;
    // Passed on to CompareReports: true pairs the solids as a set, false pairs them by their place
    // in the list.
    bool any_order;
    const char* what;
    // 0 also stands for a difference that belongs to no solid, such as a light, the clear colour
    // or a check.
    int solid;        // The JSON's "solid" and "there_solid" of the difference.
    int there_solid;  // 0: not given.
    // nullptr leaves the wording unchecked; the kind of difference and the solid are still
    // compared.
    const char* sentence;
};
TOVREL_PRINT_CASE_AS_NAME(EdgeCase)

const EdgeCase kEdgeCases[] = {
    {"InfinityHere",
     [](FrameReport& here, FrameReport&) {
         // The matrix is counted row by row from 0: index 7 is 1 * 4 + 3, which is row 2, column 4
         // when both count from 1, as the sentence does.
         At(here.solids[1].model, 7) = std::numeric_limits<double>::infinity();
     },
     false, "model matrix", 2, 0,
     "solid 2 (cube, edge 2): model matrix row 2, column 4 is infinity here and 7.33 in scene 6"},
    {"MinusInfinityThere",
     [](FrameReport&, FrameReport& there) {
         // The infinite figure is now on the other side and negative, so both the sign and the
         // side it is printed on have to be right.
         At(there.solids[1].model, 7) = -std::numeric_limits<double>::infinity();
     },
     false, "model matrix", 2, 0,
     "solid 2 (cube, edge 2): model matrix row 2, column 4 is 7.33 here and minus infinity in scene 6"},
    {"ParameterUnderAnotherName",
     [](FrameReport&, FrameReport& there) {
         // The value 2 equals the cube's edge, so a comparison that looked at values and not at
         // names would find nothing here.
         there.solids[0].parameters = {{"radius", 2.0}};
     },
     false, "size", 1, 0, nullptr},
    {"LastLightMoved", [](FrameReport& here, FrameReport&) { (*here.lights)[1].position.y = 2.0; }, false,
     "light", 0, 0, "light 7 position y is 2.00 here and 0.00 in scene 6"},
    {"LightAtAPointAgainstADirection",
     [](FrameReport& here, FrameReport&) { (*here.lights)[0].position.w = 0.0; }, false, "light", 0, 0,
     "light 0 position w is 0.00 here and 1.00 in scene 6"},
    {"ClearColourAlpha", [](FrameReport& here, FrameReport&) { (*here.clear_colour)[3] = 0.0f; }, false,
     "clear colour", 0, 0,
     "clear colour is (1.00, 1.00, 1.00, 0.00) here and (1.00, 1.00, 1.00, 1.00) in scene 6"},
    {"CheckFailsThere",
     [](FrameReport&, FrameReport& there) {
         // Only the side there fails. The sentence must quote the detail of the failing side, with
         // its depth 3, and not the detail of the one that passes.
         there.checks[0] = {"stacks balanced", false, "modelview depth 1 at start, 3 at end"};
     },
     false, "check", 0, 0,
     "check \"stacks balanced\" passes here; it fails in scene 6: modelview depth 1 at start, 3 at end"},
    {"ScreenOfASolidMatchedInAnotherPlace",
     [](FrameReport& here, FrameReport&) {
         // After the swap, solid 2 here is the solid that is first there, hence the expected pair
         // 2 and 1. The pairing must still succeed with another screen rectangle, or the
         // difference would be an unmatched solid rather than a screen.
         std::swap(here.solids[0], here.solids[1]);
         here.solids[1].screen->top = 250;
     },
     true, "screen", 2, 1,
     "solid 2 (cube, edge 2): screen rectangle is (363, 250) to (435, 307) here and (363, 200) to (435, 307) "
     "in scene 6"},
    {"OneSolidThereIsNotMatchedTwice",
     [](FrameReport& here, FrameReport&) { here.solids[1] = here.solids[0]; }, true, "unmatched solid", 2, 0,
     "solid 2 here (cube, edge 2) matches nothing in scene 6; nearest: solid 2 there, model matrix row 1, "
     "column 1 is 2.00 here and 0.87 there"},
    // The unlit base is 1 from the lit one (its lighting) and 0.5 from the one moved by 0.5.
    {"NearestCountsTheLighting",
     [](FrameReport& here, FrameReport& there) {
         // One solid is left here against two there, so both candidates compete for the same
         // solid.
         here.solids.pop_back();
         here.solids[0].lit = false;
         // The copy is taken after the lighting is switched off, so solid 2 there is unlit as well
         // and differs from the one here only by the move on the next line. Solid 1 there stays
         // lit and unmoved; if lighting counted for nothing it would be at distance 0 and would be
         // named instead.
         there.solids[1] = here.solids[0];
         At(there.solids[1].model, 3) = 0.5;
     },
     true, "unmatched solid", 1, 2,
     "solid 1 here (cube, edge 2) matches nothing in scene 6; nearest: solid 2 there, model matrix row 1, "
     "column 4 is 0.00 here and 0.50 there"},
};

class EdgeDifferenceTest : public testing::TestWithParam<EdgeCase> {};

TEST_P(EdgeDifferenceTest, IsTheDifferenceWithItsSidesAndPlace) {
    const EdgeCase& row = GetParam();
    FrameReport here = TwoLightsFrame();
    FrameReport there = TwoLightsFrame();
    row.change(here, there);
    const FrameVerdict verdict = CompareReports(here, there, SettingsAgainst("in scene 6", row.any_order));
    ASSERT_TRUE(verdict.difference);
    EXPECT_EQ(verdict.difference->what, row.what) << verdict.difference->sentence;
    if (row.sentence != nullptr) {
        EXPECT_EQ(verdict.difference->sentence, row.sentence);
    }

    const Json entry = DifferenceJson(*verdict.difference);
    EXPECT_EQ(entry.value("solid", 0), row.solid) << entry.dump();
    EXPECT_EQ(entry.value("there_solid", 0), row.there_solid) << entry.dump();
}

INSTANTIATE_TEST_SUITE_P(Frames, EdgeDifferenceTest, testing::ValuesIn(kEdgeCases), CaseName());

TEST(ComparePixelsTest, PicturesOfTwoSizesDifferOverTheLargerOfEach) {
    // 5 x 2 against 3 x 4: every pixel of a 5 x 4 picture.
    EXPECT_EQ(ComparePixels(White(5, 2), White(3, 4), {0, 0}).differing, 20);
    EXPECT_EQ(ComparePixels(White(3, 4), White(5, 2), {255, 0}).differing, 20);
}

TEST(ComparePixelsTest, JsonGivesTheFirstPixelAsXThenY) {
    const Image there = White(5, 4);
    Image here = there;
    constexpr std::size_t kWidth = 5;
    here.rgb[(1 * kWidth + 4) * 3] = 0;  // (4, 1): column 4 of row 1.
    const std::optional<Difference> difference = PixelDifference(ComparePixels(here, there, {0, 0}));
    ASSERT_TRUE(difference);
    const Json entry = DifferenceJson(*difference);
    EXPECT_EQ(entry["first_pixel"], Json::array({4, 1})) << entry.dump();
    EXPECT_EQ(entry.value("pixels", 0), 1);
}

TEST(ComparisonJsonTest, CallsInAnotherOrderAreMarkedReorderedInTheChain) {
    FrameReport here = TwoLightsFrame();
    FrameReport there = TwoLightsFrame();
    At(here.solids[1].model, 3) = -0.5;
    const ChainEntry lift{"glTranslatef", {0, 1, 0}, 0, "a.cpp:4", std::nullopt};
    const ChainEntry stretch{"glScalef", {1, 5, 1}, 0, "a.cpp:5", std::nullopt};
    here.solids[1].chain = {lift, stretch};
    there.solids[1].chain = {stretch, lift};
    const FrameVerdict reordered = CompareReports(here, there, SettingsAgainst("in scene 6"));
    ASSERT_TRUE(reordered.difference);
    const Json chain = DifferenceJson(*reordered.difference)["chain"];
    EXPECT_EQ(chain.value("reordered", false), true) << chain.dump();
    EXPECT_EQ(chain["here"].value("call", ""), "glTranslatef");
    EXPECT_EQ(chain["there"].value("call", ""), "glScalef");

    there.solids[1].chain = {lift, {"glScalef", {1, 6, 1}, 0, "a.cpp:5", std::nullopt}};
    const FrameVerdict other = CompareReports(here, there, SettingsAgainst("in scene 6"));
    ASSERT_TRUE(other.difference);
    EXPECT_FALSE(DifferenceJson(*other.difference)["chain"].contains("reordered"));
}

TEST(ComparisonJsonTest, DiffIsNullWithoutAPictureAndNamesItsFrameWithOne) {
    ComparisonOptions options;
    options.against_scene = 6;
    std::ostringstream agreeing;
    ComparisonReport all_agree(agreeing, options, 10, true, "scene 6");
    all_agree.Add(1, std::nullopt);
    all_agree.Finish(std::nullopt);
    const Json none = Json::parse(agreeing.str());
    ASSERT_TRUE(none.contains("diff")) << none.dump();
    EXPECT_TRUE(none["diff"].is_null()) << none.dump();
    EXPECT_FALSE(none.contains("diff_frame"));

    std::ostringstream marked;
    ComparisonReport with_picture(marked, options, 10, true, "scene 6");
    with_picture.Add(1, std::nullopt);
    with_picture.Finish(DiffPictureNote{"most.png", 4, 120, false});
    const Json picture = Json::parse(marked.str());
    EXPECT_EQ(picture.value("diff", ""), "most.png");
    EXPECT_EQ(picture.value("diff_frame", 0), 4);
    EXPECT_EQ(picture.value("diff_pixels", 0), 120);
}

// A report over frames fed the differences the changes make, one frame each (nothing: it agrees).
using FrameChange = std::function<void(FrameReport& here)>;

std::string Fed(const std::vector<FrameChange>& frames, bool json) {
    ComparisonOptions options;
    options.against_scene = 6;
    std::ostringstream out;
    ComparisonReport report(out, options, 10, json, "scene 6");
    int frame = 0;
    for (const FrameChange& change : frames) {
        FrameReport here = TwoLightsFrame();
        if (change) change(here);
        report.Add(++frame, CompareReports(here, TwoLightsFrame(), SettingsAgainst("in scene 6")).difference);
    }
    report.Finish(std::nullopt);
    return out.str();
}

// Frames 1 and 2 both differ in a colour, and frames 3 and 4 both in a light's position x. Joining
// them by the kind of difference alone would give two lines, not four, and hide the second solid
// and light 7.
TEST(ComparisonFindingsTest, AnotherSolidOrLightInTheNextFrameIsAnotherFinding) {
    const FrameChange base_blue = [](FrameReport& f) { f.solids[0].colour = {{0.0f, 0.0f, 1.0f, 1.0f}}; };
    const FrameChange arm_blue = [](FrameReport& f) { f.solids[1].colour = {{0.0f, 0.0f, 1.0f, 1.0f}}; };
    const FrameChange first_light = [](FrameReport& f) { (*f.lights)[0].position.x = 0.0; };
    const FrameChange last_light = [](FrameReport& f) { (*f.lights)[1].position.x = 1.0; };
    EXPECT_EQ(Fed({base_blue, arm_blue, first_light, last_light}, false),
              "frame 1: solid 1 (cube, edge 2): colour is (0.00, 0.00, 1.00) here and (1.00, 0.00, 0.00) in "
              "scene 6\n"
              "frame 2: solid 2 (cube, edge 2): colour is (0.00, 0.00, 1.00) here and (1.00, 0.00, 0.00) in "
              "scene 6\n"
              "frame 3: light 0 position x is 0.00 here and -150.00 in scene 6\n"
              "frame 4: light 7 position x is 1.00 here and 0.00 in scene 6\n"
              "Scene 10 against scene 6: 4 frames compared, 0 agree; the first that differs is frame 1.\n");
}

TEST(ComparisonFindingsTest, MostIsTheLargestGapOfNumbersNotAFigureThatIsNone) {
    // NaN has no measurable gap from 7.33, yet its frame must still count as differing and belong
    // to the finding.
    const FrameChange not_a_number = [](FrameReport& f) { At(f.solids[1].model, 7) = std::nan(""); };
    // 7.33 + 3 gives the 10.33 expected at frame 2. Were NaN taken as the largest gap, the line
    // would name frame 1.
    const FrameChange three_higher = [](FrameReport& f) { At(f.solids[1].model, 7) += 3.0; };
    EXPECT_EQ(
        Fed({not_a_number, three_higher}, false),
        "frames 1 to 2 (2 frames): solid 2 (cube, edge 2): model matrix row 2, column 4 differs, most at "
        "frame 2: 10.33 here and 7.33 in scene 6\n"
        "Scene 10 against scene 6: 2 frames compared, 0 agree; the first that differs is frame 1.\n");
}

// `findings` findings, each a frame that differs after one that agrees, in the JSON report.
Json FindingsOf(std::size_t findings) {
    ComparisonOptions options;
    options.against_scene = 6;
    std::ostringstream out;
    ComparisonReport report(out, options, 10, true, "scene 6");
    FrameReport moved = TwoLightsFrame();
    At(moved.solids[1].model, 7) = 8.33;
    const std::optional<Difference> difference =
        CompareReports(moved, TwoLightsFrame(), SettingsAgainst("in scene 6")).difference;
    for (std::size_t i = 0; i < findings; ++i) {
        report.Add(static_cast<int>(2 * i + 1), difference);
        report.Add(static_cast<int>(2 * i + 2), std::nullopt);
    }
    report.Finish(std::nullopt);
    return Json::parse(out.str());
}

TEST(ComparisonFindingsTest, JsonKeepsFindingsUpToItsLimitAndCountsTheRest) {
    const Json at_limit = FindingsOf(kMostFindingsKept);
    EXPECT_EQ(at_limit["findings"].size(), kMostFindingsKept);
    EXPECT_FALSE(at_limit.contains("findings_left_out"));
    // The last one kept has i = limit - 1, so it starts at frame 2 * (limit - 1) + 1 = 2 * limit -
    // 1. This shows that the earliest findings are kept, in order.
    EXPECT_EQ(at_limit["findings"].back().value("first", 0), static_cast<int>(2 * kMostFindingsKept - 1));
    const Json beyond = FindingsOf(kMostFindingsKept + 2);
    EXPECT_EQ(beyond["findings"].size(), kMostFindingsKept);
    // Two more than the limit must be counted as two left out, while at the limit the field is
    // absent altogether.
    EXPECT_EQ(beyond.value("findings_left_out", 0), 2);
    EXPECT_EQ(beyond["differences"].size(), kMostFindingsKept + 2) << "every differing frame is listed";
}

struct EndedCase {
    const char* name;
    RunEnding ending;
    int frame;  // The frame the run was waiting for.
    // Compared as a whole, so a key too many fails as well as one missing. NotASceneLine expects
    // neither a scene nor a frame.
    Json ended;
};
TOVREL_PRINT_CASE_AS_NAME(EndedCase)

const EndedCase kEndedCases[] = {
    {"ThrewWithoutWhat",
     RunEnding::Exception(10, 40, ""),
     40,
     {{"scene", 10},
      {"frame", 40},
      {"how", "threw an exception"},
      {"detail", "scene 10 threw an exception during frame 40"}}},
    {"EndedTheProgram",
     RunEnding::ExitCall(17, 40, 3),
     40,
     {{"scene", 17},
      {"frame", 40},
      {"how", "exit status 3"},
      {"detail", "scene 17 ended the program during frame 40 (exit status 3)"}}},
    {"DrawsNothing",
     RunEnding::DrawsNothing(8),
     1,
     {{"scene", 8}, {"frame", 1}, {"how", "draws nothing"}, {"detail", "scene 8 draws nothing"}}},
    {"NotASceneLine",
     RunEnding::Said("saved.json: changed while it was read"),
     5,
     {{"how", "saved.json: changed while it was read"}, {"detail", "saved.json: changed while it was read"}}},
};

class ComparisonEndedTest : public testing::TestWithParam<EndedCase> {};

TEST_P(ComparisonEndedTest, NamesTheSceneFrameAndHowInTheJson) {
    const EndedCase& row = GetParam();
    ComparisonOptions options;
    options.against_scene = 6;
    std::ostringstream out;
    ComparisonReport report(out, options, 10, true, "scene 6");
    report.Add(1, std::nullopt);
    report.End(row.ending.WithFrame(row.frame), true);
    EXPECT_EQ(Json::parse(out.str())["ended"], row.ended);
}

INSTANTIATE_TEST_SUITE_P(Lines, ComparisonEndedTest, testing::ValuesIn(kEndedCases), CaseName());

// A frame whose figures differ from the frame there but agree with the one after it.
struct ShiftCase {
    const char* name;
    const char* what;        // Of the frame's own difference.
    int next_pixel_changed;  // -1: no pictures; else pixels of the next frame's picture changed.
    bool accept;             // --accept-frame-shift.
    const char* becomes;     // The difference's `what` after; empty: none is left.
};
TOVREL_PRINT_CASE_AS_NAME(ShiftCase)

const ShiftCase kShiftCases[] = {
    {"FiguresAheadAreAShift", "model matrix", -1, false, "frame shift"},
    {"AcceptedShiftAgrees", "model matrix", -1, true, ""},
    {"PixelsWithoutPicturesToTellStay", "pixels", -1, false, "pixels"},
    {"PixelsTheNextFrameAlsoDiffersInStay", "pixels", 40, false, "pixels"},
    {"PixelsTheNextFrameMatchesAreAShift", "pixels", 0, false, "frame shift"},
    {"AcceptedShiftKeepsThePixelsItDiffersIn", "model matrix", 40, true, "pixels"},
};

class FrameShiftTest : public testing::TestWithParam<ShiftCase> {};

TEST_P(FrameShiftTest, IsTheShiftWithBothFramesOrWhatItLeaves) {
    const ShiftCase& row = GetParam();
    FrameReport here = WholeFrame();
    here.frame = 4;
    const FrameReport next = WholeFrame();
    const Image here_picture = White(8, 8);
    Image next_picture = White(8, 8);
    for (int i = 0; i < row.next_pixel_changed; ++i) next_picture.rgb[static_cast<std::size_t>(i) * 3] = 0;
    FrameAfter after{&next};
    if (row.next_pixel_changed >= 0) {
        after.picture = &next_picture;
        after.here_picture = &here_picture;
    }
    ComparisonSettings settings = SettingsAgainst("in scene 6");
    settings.there_title = "scene 6";
    settings.options.accept_frame_shift = row.accept;
    Difference own;
    own.what = row.what;
    const std::optional<Difference> shifted = WithFrameShift(own, here, after, settings, PixelRule{});
    if (*row.becomes == '\0') {
        EXPECT_FALSE(shifted) << shifted->sentence;
        return;
    }
    ASSERT_TRUE(shifted);
    EXPECT_EQ(shifted->what, row.becomes);
    if (shifted->what != "frame shift") return;
    EXPECT_EQ(shifted->here, "frame 4");
    EXPECT_EQ(shifted->there, "frame 5");
    EXPECT_EQ(shifted->here_number, 4.0);
    EXPECT_EQ(shifted->there_number, 5.0);
    EXPECT_EQ(shifted->sentence.rfind("matches scene 6 one frame later: ", 0), 0U) << shifted->sentence;
}

INSTANTIATE_TEST_SUITE_P(Frames, FrameShiftTest, testing::ValuesIn(kShiftCases), CaseName());

StateSetting Setting(const std::string& name, const std::string& value, std::vector<double> numbers = {},
                     const std::string& set_by = "", std::optional<std::string> source = std::nullopt) {
    StateSetting setting;
    setting.name = name;
    setting.value = value;
    setting.numbers = std::move(numbers);
    setting.set_by = set_by;
    setting.source = std::move(source);
    return setting;
}

// Lit by light 0 at the position the frame gives it, as the shell sets it.
DrawingState LitState() {
    return {Setting("lighting", "on", {}, "glEnable(GL_LIGHTING)", "shell.cpp:40"),
            Setting("line width", "1", {1.0}),
            Setting("light 0", "on", {}, "glEnable(GL_LIGHT0)", "shell.cpp:41"),
            Setting("light 0 position", "(-150, 150, 300, 1)", {-150.0, 150.0, 300.0, 1.0},
                    "glLightfv(GL_LIGHT0, GL_POSITION, {-150, 150, 300, 1})", "shell.cpp:42")};
}

// Each solid drawn with its own state, in order, then each block.
void SetStates(FrameReport& frame, const std::vector<DrawingState>& solids,
               const std::vector<DrawingState>& blocks = {}) {
    frame.drawing = DrawingStates{};
    frame.drawing.recorded = true;
    for (const DrawingState& state : solids) {
        frame.drawing.of_solids.push_back(frame.drawing.distinct.size());
        frame.drawing.distinct.push_back(state);
    }
    for (const DrawingState& state : blocks) {
        frame.drawing.of_blocks.push_back(frame.drawing.distinct.size());
        frame.drawing.distinct.push_back(state);
    }
}

// Scene 6's frame with both solids drawn lit as the shell lights them, and one line block.
FrameReport StatedFrame() {
    FrameReport frame = WholeFrame();
    frame.primitives = {{"GL_LINES", 6}};
    SetStates(frame, {LitState(), LitState()}, {{Setting("line width", "1", {1.0})}});
    return frame;
}

struct StateCase {
    const char* name;
    std::function<void(FrameReport& here, FrameReport& there)> change;
    bool any_order;
    double tolerance;
    const char* what;  // Empty: the frames agree.
    int solid;         // The difference's solid and block.
    int block;
    const char* sentence;
};
TOVREL_PRINT_CASE_AS_NAME(StateCase)

const StateCase kStateCases[] = {
    {"BlockWithOtherVertices", [](FrameReport& here, FrameReport&) { here.primitives[0].vertices = 4; },
     false, 1e-4, "block", 0, 1,
     "block 1: glBegin(GL_LINES) with 4 vertices here and glBegin(GL_LINES) with 6 vertices in scene 6"},
    {"AnotherBlockCount",
     [](FrameReport& here, FrameReport&) {
         here.primitives.push_back({"GL_POINTS", 1});
     },
     false, 1e-4, "blocks", 0, 0,
     "2 glBegin/glEnd blocks here, 1 in scene 6; the first that differs is block 2: glBegin(GL_POINTS) with "
     "1 "
     "vertex here and nothing in scene 6"},
    {"NumbersAgainstTheSameText",
     [](FrameReport&, FrameReport& there) { there.drawing.distinct[0][1] = Setting("line width", "1"); },
     false, 1e-4, "drawing state", 1, 0,
     "solid 1 (cube, edge 2): line width is 1 here, GL's initial value; 1 in scene 6, GL's initial value"},
    {"NumbersApartByTheTolerance",
     [](FrameReport& here, FrameReport&) {
         here.drawing.distinct[1][1] = Setting("line width", "1.25", {1.25});
     },
     false, 0.25, "", 0, 0, ""},
    {"SettingOnlyThere",
     [](FrameReport&, FrameReport& there) {
         there.drawing.distinct[0].push_back(Setting("fog", "on", {}, "glEnable(GL_FOG)", "display.cpp:9"));
     },
     false, 1e-4, "drawing state", 1, 0,
     "solid 1 (cube, edge 2): fog is not in force here; on in scene 6, set by glEnable(GL_FOG) at "
     "display.cpp:9"},
    // Solid 1 here is solid 2 there: its state is compared with that one's, and the finding is its own.
    {"StateOfTheSolidMatchedElsewhere",
     [](FrameReport& here, FrameReport&) {
         std::swap(here.solids[0], here.solids[1]);
         here.drawing.distinct[0][1] = Setting("line width", "3", {3.0}, "glLineWidth(3)", "display.cpp:30");
     },
     true, 1e-4, "drawing state", 1, 0,
     "solid 1 (cube, edge 2): line width is 3 here, set by glLineWidth(3) at display.cpp:30; 1 in scene 6, "
     "GL's "
     "initial value"},
    // The last solid is drawn unlit: the light's calls are those of the last state that holds them.
    {"LightMovedNamesTheCallsThatPlacedIt",
     [](FrameReport& here, FrameReport& there) {
         (*here.lights)[0].position.z = 200.0;
         here.drawing.distinct[0][3] =
             Setting("light 0 position", "(-150, 150, 200, 1)", {-150.0, 150.0, 200.0, 1.0},
                     "glLightfv(GL_LIGHT0, GL_POSITION, {-150, 150, 200, 1})", "display.cpp:20");
         for (FrameReport* frame : {&here, &there}) {
             frame->solids[1].lit = false;
             frame->drawing.distinct[1] = {
                 Setting("lighting", "off", {}, "glDisable(GL_LIGHTING)", "display.cpp:25")};
         }
     },
     false, 1e-4, "light", 0, 0,
     "light 0 position z is 200.00 here and 300.00 in scene 6; here glLightfv(GL_LIGHT0, GL_POSITION, {-150, "
     "150, 200, 1}) at display.cpp:20, there glLightfv(GL_LIGHT0, GL_POSITION, {-150, 150, 300, 1}) at "
     "shell.cpp:42"},
    {"LightSwitchedOffNamesItsCalls",
     [](FrameReport& here, FrameReport&) {
         here.lights->clear();
         for (const std::size_t solid : {std::size_t{0}, std::size_t{1}})
             here.drawing.distinct[solid] = {
                 LitState()[0], LitState()[1],
                 Setting("light 0", "off", {}, "glDisable(GL_LIGHT0)", "display.cpp:21")};
     },
     false, 1e-4, "light", 0, 0,
     "light 0 is off here and on in scene 6; here glDisable(GL_LIGHT0) at display.cpp:21, there "
     "glEnable(GL_LIGHT0) at shell.cpp:41"},
    {"LightMovedByTheSameCallAtAnotherLine",
     [](FrameReport& here, FrameReport&) {
         (*here.lights)[0].position.z = 200.0;
         for (const std::size_t solid : {std::size_t{0}, std::size_t{1}})
             here.drawing.distinct[solid][3].source = "display.cpp:20";
     },
     false, 1e-4, "light", 0, 0,
     "light 0 position z is 200.00 here and 300.00 in scene 6; here glLightfv(GL_LIGHT0, GL_POSITION, {-150, "
     "150, 300, 1}) at display.cpp:20, there glLightfv(GL_LIGHT0, GL_POSITION, {-150, 150, 300, 1}) at "
     "shell.cpp:42"},
};

class DrawingStateTest : public testing::TestWithParam<StateCase> {};

TEST_P(DrawingStateTest, NamesTheFirstSettingOrBlockThatDiffersWithItsCalls) {
    const StateCase& row = GetParam();
    FrameReport here = StatedFrame();
    FrameReport there = StatedFrame();
    row.change(here, there);
    ComparisonSettings settings = SettingsAgainst("in scene 6", row.any_order);
    settings.options.tolerance = row.tolerance;
    const FrameVerdict verdict = CompareReports(here, there, settings);
    if (*row.what == '\0') {
        EXPECT_FALSE(verdict.difference) << verdict.difference->sentence;
        return;
    }
    ASSERT_TRUE(verdict.difference);
    EXPECT_EQ(verdict.difference->what, row.what);
    EXPECT_EQ(verdict.difference->solid, row.solid);
    EXPECT_EQ(verdict.difference->block, row.block);
    EXPECT_EQ(verdict.difference->sentence, row.sentence);
}

INSTANTIATE_TEST_SUITE_P(Frames, DrawingStateTest, testing::ValuesIn(kStateCases), CaseName());

// Each mistake whose sentence gives the reference's calls or numbers is said by its name and the
// learner's own call; the others keep their sentence, the reference's call taken out.
TEST(HiddenReferenceTest, MistakesThatNameTheReferenceAreSaidByTheLearnersCallAlone) {
    const std::string there_step = "glRotatef(30, 0, 0, 1) at ref.cpp:12";
    for (const Mistake mistake :
         {Mistake::kMissingParent, Mistake::kMissingCalls, Mistake::kOtherOrder, Mistake::kWrongAxis,
          Mistake::kWrongSign, Mistake::kRadians, Mistake::kMoveThenTurn, Mistake::kExtraCalls}) {
        Difference difference;
        difference.what = "model matrix";
        difference.solid = 2;
        difference.mistake = mistake;
        difference.here_step = "glRotatef(-30, 0, 0, 1) at display.cpp:40";
        difference.there_step = there_step;
        difference.sentence =
            "turned: here " + difference.here_step + ", there " + there_step + " (30 degrees)";
        HideReference(difference, WholeFrame(), "in scene 6");
        const MistakeEntry& entry = MistakeOf(mistake);
        const bool names_the_reference = mistake != Mistake::kMoveThenTurn && mistake != Mistake::kExtraCalls;
        EXPECT_EQ(
            difference.sentence,
            names_the_reference
                ? "solid 2 (cube, edge 2): " + std::string(entry.name) +
                      ": here glRotatef(-30, 0, 0, 1) at display.cpp:40, the expected call differs [" +
                      entry.code + "]"
                : "turned: here glRotatef(-30, 0, 0, 1) at display.cpp:40, the expected call differs (30 "
                  "degrees)")
            << entry.code;
    }
}

TEST(HiddenReferenceTest, CheckThatPassesHereFailsThereWithoutTheReferencesDetail) {
    FrameReport there = TwoLightsFrame();
    there.checks[0] = {"stacks balanced", false, "modelview depth 1 at start, 3 at end"};
    std::optional<Difference> difference =
        CompareReports(TwoLightsFrame(), there, SettingsAgainst("in scene 6")).difference;
    ASSERT_TRUE(difference);
    HideReference(*difference, TwoLightsFrame(), "in scene 6");
    EXPECT_EQ(difference->sentence, "check \"stacks balanced\" passes here and fails in scene 6");
}

TEST(HiddenReferenceTest, FiguresForAPageHoldNeitherChainsNorCheckDetails) {
    FrameReport there = WholeFrame();
    there.solids[1].chain = {{"glTranslatef", {0.0, 3.0, 0.0}, 0x10, "ref.cpp:7", std::nullopt}};
    const FrameReport shown = WithoutReferenceCode(there);
    ASSERT_EQ(shown.solids.size(), 2U);
    EXPECT_TRUE(shown.solids[1].chain.empty());
    ASSERT_EQ(shown.checks.size(), 2U);
    EXPECT_EQ(shown.checks[0].name, "stacks balanced");
    EXPECT_TRUE(shown.checks[0].detail.empty());
    EXPECT_TRUE(shown.checks[1].detail.empty());
}

}  // namespace
