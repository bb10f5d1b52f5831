// The comparison's edges that a one-line slip breaks while every ordinary frame still compares alike:
// a figure that is infinite one way or the other, a parameter under another name, the last of the
// eight lights, a light's w (a light at a point against one in a direction), the clear colour's
// alpha, a check that fails on the other side, solids matched as a set (a solid there taken twice,
// the nearest of two candidates when one differs only in its lighting, the number of each side in
// the JSON), pictures of two sizes; and the report over frames: its JSON fields, the findings kept
// up to their limit, its summary's words for one frame, and the line of a run a scene ended.
// Each expected sentence and number is worked out here from the figures the case changes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <string>

#include "case_name.h"
#include "arm_frame.h"
#include "snap/comparison/compare_report.h"
#include "snap/comparison/frame_comparison.h"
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
    report.lights = std::vector<LightReport>{{0, {-150.0, 150.0, 300.0, 1.0}}, {7, {0.0, 0.0, 1.0, 0.0}}};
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

struct EdgeCase {
    const char* name;
    std::function<void(FrameReport& here, FrameReport& there)> change;
    bool any_order;
    const char* what;
    int solid;        // The JSON's "solid" and "there_solid" of the difference.
    int there_solid;  // 0: not given.
    const char* sentence;
};
TOVREL_PRINT_CASE_AS_NAME(EdgeCase)

const EdgeCase kEdgeCases[] = {
    {"InfinityHere",
     [](FrameReport& here, FrameReport&) {
         At(here.solids[1].model, 7) = std::numeric_limits<double>::infinity();
     },
     false, "model matrix", 2, 0,
     "solid 2 (cube, edge 2): model matrix row 2, column 4 is infinity here and 7.33 in scene 6"},
    {"MinusInfinityThere",
     [](FrameReport&, FrameReport& there) {
         At(there.solids[1].model, 7) = -std::numeric_limits<double>::infinity();
     },
     false, "model matrix", 2, 0,
     "solid 2 (cube, edge 2): model matrix row 2, column 4 is 7.33 here and minus infinity in scene 6"},
    {"ParameterUnderAnotherName",
     [](FrameReport&, FrameReport& there) {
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
         there.checks[0] = {"stacks balanced", false, "modelview depth 1 at start, 3 at end"};
     },
     false, "check", 0, 0,
     "check \"stacks balanced\" passes here; it fails in scene 6: modelview depth 1 at start, 3 at end"},
    {"ScreenOfASolidMatchedInAnotherPlace",
     [](FrameReport& here, FrameReport&) {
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
         here.solids.pop_back();
         here.solids[0].lit = false;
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
    const FrameChange not_a_number = [](FrameReport& f) { At(f.solids[1].model, 7) = std::nan(""); };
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
    EXPECT_EQ(at_limit["findings"].back().value("first", 0), static_cast<int>(2 * kMostFindingsKept - 1));
    const Json beyond = FindingsOf(kMostFindingsKept + 2);
    EXPECT_EQ(beyond["findings"].size(), kMostFindingsKept);
    EXPECT_EQ(beyond.value("findings_left_out", 0), 2);
    EXPECT_EQ(beyond["differences"].size(), kMostFindingsKept + 2) << "every differing frame is listed";
}

struct EndedCase {
    const char* name;
    RunEnding ending;
    int frame;  // The frame the run was waiting for.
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

}  // namespace
