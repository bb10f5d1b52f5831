// tovrel-snap --steps on a learner's scenes in slots (learner_scenes.cpp): one unlit cyan cube, a colour
// no other part of the picture uses, moved by a chain of a rotate, a translate and a scale (slot 11)
// or of a translate, a rotate, a scale and a whole matrix (slot 12). The GIF holds one picture for a
// second per call plus the start; in each held picture the cube's cyan pixels cover the rectangle the
// test projects from that step's matrix (the product of the calls so far, made with GLM, under the
// standard camera and projection), so its centre is where that matrix puts the cube's; the last held
// picture's rectangle is the one --explain reports; read in the world, the held pictures are where
// the products of the last calls put the cube; a translate, rotate or scale moves in pictures of its
// own, a whole matrix cuts. Bad input ends with status 2 and one line, and writes nothing. Catches
// steps applied in the wrong order or on the wrong side, a step missing or repeated, the last picture
// off the frame's own, and a cut animated or a move not.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "case_name.h"
#include "gif_playback.h"
#include "snap_helpers.h"
#include "view.h"

namespace {

constexpr int kHold = 100;  // Centiseconds.

glm::dmat4 Translate(double x, double y, double z) { return glm::translate(glm::dmat4(1.0), {x, y, z}); }
glm::dmat4 Rotate(double degrees, double x, double y, double z) {
    return glm::rotate(glm::dmat4(1.0), glm::radians(degrees), glm::dvec3(x, y, z));
}
glm::dmat4 Scale(double x, double y, double z) { return glm::scale(glm::dmat4(1.0), {x, y, z}); }

// The calls of each slot's chain, as the scene makes them; a cube of edge 2 each time.
struct StepsCase {
    const char* name;
    int slot;
    int frame;  // After frames the tool drew cheaply, a later frame's steps are drawn in full too.
    std::vector<glm::dmat4> calls;
    std::vector<bool> smooth;  // Whether each call moves in pictures of its own.
};
TOVREL_PRINT_CASE_AS_NAME(StepsCase)

const StepsCase kStepsCases[] = {
    {"Planet", 11, 1, {Rotate(60, 0, 1, 0), Translate(12, 0, 0), Scale(2, 2, 2)}, {true, true, true}},
    {"PlanetAtALaterFrame",
     11,
     45,
     {Rotate(60, 0, 1, 0), Translate(12, 0, 0), Scale(2, 2, 2)},
     {true, true, true}},
    {"EveryKindOfCall",
     12,
     1,
     {Translate(-6, 0, 0), Rotate(90, 0, 0, 1), Scale(1, 3, 1), Translate(0, 3, 0)},
     {true, true, true, false}},
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;  // Pixels from the top left, right and bottom exclusive.
};

// The cyan pixels' bounding rectangle; nothing when there are none.
std::optional<Rect> CyanRect(const Image& image) {
    std::optional<Rect> rect;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                                    static_cast<std::size_t>(x)) *
                                   3;
            const std::uint8_t* pixel = &image.rgb[at];
            if (!(pixel[0] < 8 && pixel[1] > 247 && pixel[2] > 247)) continue;
            if (!rect) rect = Rect{x, y, x + 1, y + 1};
            rect->left = std::min(rect->left, x);
            rect->top = std::min(rect->top, y);
            rect->right = std::max(rect->right, x + 1);
            rect->bottom = std::max(rect->bottom, y + 1);
        }
    }
    return rect;
}

// The window rectangle of the cube of edge 2 under a model matrix: its corners projected, top left origin.
Rect ProjectedCube(const glm::dmat4& model) {
    double left = 1e9;
    double right = -1e9;
    double low = 1e9;
    double high = -1e9;
    for (int i = 0; i < 8; ++i) {
        const glm::dvec3 corner((i & 1) ? 1 : -1, (i & 2) ? 1 : -1, (i & 4) ? 1 : -1);
        const glm::dvec3 window = glm::project(corner, StandardView() * model, ExpectedProjection(),
                                               glm::dvec4(0, 0, kWindowWidth, kWindowHeight));
        left = std::min(left, window.x);
        right = std::max(right, window.x);
        low = std::min(low, window.y);
        high = std::max(high, window.y);
    }
    return {static_cast<int>(std::lround(left)), static_cast<int>(std::lround(kWindowHeight - high)),
            static_cast<int>(std::lround(right)), static_cast<int>(std::lround(kWindowHeight - low))};
}

testing::AssertionResult RectsNear(const std::optional<Rect>& seen, const Rect& expected, int tolerance) {
    if (!seen) return testing::AssertionFailure() << "no cyan pixel";
    const int differences[] = {seen->left - expected.left, seen->top - expected.top,
                               seen->right - expected.right, seen->bottom - expected.bottom};
    const bool near = std::all_of(std::begin(differences), std::end(differences),
                                  [&](int difference) { return std::abs(difference) <= tolerance; });
    auto result = near ? testing::AssertionSuccess() : testing::AssertionFailure();
    return result << "cyan (" << seen->left << ", " << seen->top << ") to (" << seen->right << ", "
                  << seen->bottom << "), expected (" << expected.left << ", " << expected.top << ") to ("
                  << expected.right << ", " << expected.bottom << ")";
}

struct Steps {
    std::vector<Image> held;
    std::vector<int> moving;  // Pictures between one held picture and the next.
};

Steps RunSteps(const StepsCase& row, const std::vector<std::string>& more) {
    const TemporaryFolder folder;
    const std::string path = folder.File("steps.gif");
    std::vector<std::string> arguments{std::to_string(row.slot), "--frame", std::to_string(row.frame),
                                       "--steps", path};
    arguments.insert(arguments.end(), more.begin(), more.end());
    const SnapResult run = RunProgram(TOVREL_LEARNER_SCENES, {arguments, "", {}});
    EXPECT_EQ(run.ending.status, 0) << run.error;
    std::string error;
    const std::optional<PlayedGif> gif = PlayGif(path, &error);
    EXPECT_TRUE(gif) << error;
    Steps steps;
    if (!gif) return steps;
    EXPECT_EQ(gif->loop_count, 0) << "the GIF loops for ever";
    int moving = 0;
    for (std::size_t i = 0; i < gif->frames.size(); ++i) {
        if (gif->delays[i] == kHold) {
            if (!steps.held.empty()) steps.moving.push_back(moving);
            steps.held.push_back(gif->frames[i]);
            moving = 0;
        } else {
            ++moving;
        }
    }
    EXPECT_EQ(moving, 0) << "the GIF ends on a held picture";
    return steps;
}

class SnapStepsTest : public testing::TestWithParam<StepsCase> {};

TEST_P(SnapStepsTest, EachHeldPictureIsTheProductOfTheCallsSoFar) {
    const StepsCase& row = GetParam();
    const Steps steps = RunSteps(row, {});
    ASSERT_EQ(steps.held.size(), row.calls.size() + 1) << "one held picture per call, and the start";
    glm::dmat4 model(1.0);
    for (std::size_t k = 0; k < steps.held.size(); ++k) {
        SCOPED_TRACE("held picture " + std::to_string(k));
        if (k > 0) model = model * row.calls[k - 1];
        const Rect expected = ProjectedCube(model);
        const std::optional<Rect> seen = CyanRect(steps.held[k]);
        EXPECT_TRUE(RectsNear(seen, expected, 2));
        if (!seen) continue;
        const glm::dvec3 centre = glm::project(glm::dvec3(0.0), StandardView() * model, ExpectedProjection(),
                                               glm::dvec4(0, 0, kWindowWidth, kWindowHeight));
        EXPECT_NEAR((seen->left + seen->right) / 2.0, centre.x, 3.0);
        EXPECT_NEAR((seen->top + seen->bottom) / 2.0, kWindowHeight - centre.y, 3.0);
    }
    ASSERT_EQ(steps.moving.size(), row.smooth.size());
    for (std::size_t i = 0; i < row.smooth.size(); ++i) {
        if (row.smooth[i]) {
            EXPECT_GE(steps.moving[i], 5) << "call " << i + 1 << " moves in pictures of its own";
        } else {
            EXPECT_EQ(steps.moving[i], 0) << "call " << i + 1 << " cuts";
        }
    }
}

TEST_P(SnapStepsTest, LastHeldPictureIsWhereTheReportHasTheSolid) {
    const StepsCase& row = GetParam();
    const Steps steps = RunSteps(row, {});
    ASSERT_FALSE(steps.held.empty());
    const SnapResult report = RunProgram(
        TOVREL_LEARNER_SCENES,
        {{std::to_string(row.slot), "--frame", std::to_string(row.frame), "--explain", "--json"}, "", {}});
    const nlohmann::json screen = nlohmann::json::parse(report.out).at("solids").at(0).at("screen");
    ASSERT_TRUE(screen.is_array()) << screen;
    const Rect reported{screen.at(0).get<int>(), screen.at(1).get<int>(), screen.at(2).get<int>(),
                        screen.at(3).get<int>()};
    EXPECT_TRUE(RectsNear(CyanRect(steps.held.back()), reported, 1));
}

TEST_P(SnapStepsTest, WorldReadingAppliesTheLastCallsFirst) {
    const StepsCase& row = GetParam();
    const Steps steps = RunSteps(row, {"--reading", "world"});
    ASSERT_EQ(steps.held.size(), row.calls.size() + 1);
    glm::dmat4 model(1.0);
    for (std::size_t k = 0; k < steps.held.size(); ++k) {
        SCOPED_TRACE("held picture " + std::to_string(k));
        if (k > 0) model = row.calls[row.calls.size() - k] * model;
        EXPECT_TRUE(RectsNear(CyanRect(steps.held[k]), ProjectedCube(model), 2));
    }
}

INSTANTIATE_TEST_SUITE_P(Chains, SnapStepsTest, testing::ValuesIn(kStepsCases), CaseName());

struct RefusalCase {
    const char* name;
    std::vector<std::string> arguments;  // After the slot; the GIF follows --steps.
    const char* says;
};
TOVREL_PRINT_CASE_AS_NAME(RefusalCase)

const RefusalCase kRefusalCases[] = {
    {"NoSuchSolid", {"11", "--solid", "5"}, "draws 1 solid: there is no solid 5"},
    {"WithGif", {"11", "--gif", "other.gif", "--frames", "1:3"}, "excludes --steps"},
    {"WithFrames", {"11", "--frames", "1:3"}, "excludes --steps"},
    {"FrameDrawsNoSolid", {"13", "--frame", "2"}, "frame 2 of scene 13 draws no solid"},
    {"UnknownReading", {"11", "--reading", "sideways"}, "--reading sideways is neither local nor world"},
};

class SnapStepsRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(SnapStepsRefusalTest, SaysWhyInOneLineWithStatusTwo) {
    const RefusalCase& row = GetParam();
    const TemporaryFolder folder;
    const std::string path = folder.File("steps.gif");
    std::vector<std::string> arguments = row.arguments;
    arguments.insert(arguments.begin() + 1, {"--steps", path});
    const SnapResult run = RunProgram(TOVREL_LEARNER_SCENES, {arguments, folder.Path(), {}});
    EXPECT_EQ(run.ending.status, 2) << run.error;
    EXPECT_EQ(std::count(run.error.begin(), run.error.end(), '\n'), 1) << run.error;
    EXPECT_EQ(run.error.rfind("tovrel-snap: ", 0), 0U) << run.error;
    EXPECT_NE(run.error.find(row.says), std::string::npos) << run.error;
    EXPECT_FALSE(std::filesystem::exists(path)) << "a GIF was written";
}

INSTANTIATE_TEST_SUITE_P(BadInput, SnapStepsRefusalTest, testing::ValuesIn(kRefusalCases), CaseName());

}  // namespace
