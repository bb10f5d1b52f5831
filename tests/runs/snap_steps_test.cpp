// tovrel-snap --steps on a learner's scenes in slots (learner_scenes.cpp): one unlit cyan cube, a colour
// no other part of the picture uses, moved by a chain of a rotate, a translate and a scale (slot 11)
// or of a translate, a rotate, a scale and a whole matrix (slot 12). The GIF holds one picture for a
// second per call plus the start, the last for three; in each held picture the cube's cyan pixels
// cover the rectangle the test projects from that step's matrix (the product of the calls so far,
// made with GLM, under the standard camera and projection), so its centre is where that matrix puts
// the cube's; the last held picture's rectangle is the one --explain reports; read in the world, the
// held pictures are where the products of the last calls put the cube; a translate, rotate or scale
// moves in pictures of its own, a whole matrix cuts. What each picture explains: a rotate's held
// picture has its arc and axis in orange where GLM puts them, and no other step's has; the frame's
// other solids (the sun round which slot 15's planet turns) are drawn faded behind the solid; an
// earlier step's copy where the solid still is leaves no faded pixel on it; the caption's last line
// names the reading, in letters sized to the picture; a solid out of the picture (steps_scenes.cpp)
// gets a line saying so. Bad input ends with status 2 and one line, and writes nothing. Catches steps
// applied in the wrong order or on the wrong side, a step missing or repeated, the last picture off
// the frame's own, a cut animated or a move not, and a turn, context, reading or notice left out,
// misplaced or kept past its step.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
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
constexpr int kLastHold = 300;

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
    std::vector<bool> smooth;              // Whether each call moves in pictures of its own.
    std::vector<std::string> first_lines;  // Of each held picture's caption, read locally.
};
TOVREL_PRINT_CASE_AS_NAME(StepsCase)

const std::vector<std::string> kPlanetFirstLines = {"0/3  start: the world's origin",
                                                    "1/3  glRotatef(60, 0, 1, 0)",
                                                    "2/3  glTranslatef(12, 0, 0)", "3/3  glScalef(2, 2, 2)"};

const StepsCase kStepsCases[] = {
    {"Planet",
     11,
     1,
     {Rotate(60, 0, 1, 0), Translate(12, 0, 0), Scale(2, 2, 2)},
     {true, true, true},
     kPlanetFirstLines},
    {"PlanetAtALaterFrame",
     11,
     45,
     {Rotate(60, 0, 1, 0), Translate(12, 0, 0), Scale(2, 2, 2)},
     {true, true, true},
     kPlanetFirstLines},
    {"EveryKindOfCall",
     12,
     1,
     {Translate(-6, 0, 0), Rotate(90, 0, 0, 1), Scale(1, 3, 1), Translate(0, 3, 0)},
     {true, true, true, false},
     // The whole matrix's sixteen numbers wrap after a comma.
     {"0/4  start: the world's origin", "1/4  glTranslatef(-6, 0, 0)", "2/4  glRotatef(90, 0, 0, 1)",
      "3/4  glScalef(1, 3, 1)", "4/4  glMultTransposeMatrixf(1, 0, 0,"}},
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

const std::uint8_t* PixelAt(const Image& image, int x, int y) {
    return &image.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                       static_cast<std::size_t>(x)) *
                      3];
}

// Where a world point shows in the picture under the standard camera, from the top left.
glm::dvec2 OnPicture(const glm::dvec3& world) {
    const glm::dvec3 window = glm::project(world, StandardView(), ExpectedProjection(),
                                           glm::dvec4(0, 0, kWindowWidth, kWindowHeight));
    return {window.x, kWindowHeight - window.y};
}

using ColourClass = bool (*)(const std::uint8_t* rgb);
bool IsTurnOrange(const std::uint8_t* p) { return p[0] > 200 && p[1] > 80 && p[1] < 180 && p[2] < 80; }
// Cyan a quarter of the way from white: a faded copy of the cube.
bool IsFadedCyan(const std::uint8_t* p) { return p[0] > 175 && p[0] < 210 && p[1] > 245 && p[2] > 245; }
// The lit red sun a quarter of the way from white: pink, neither white nor the red it was drawn in.
bool IsFadedRed(const std::uint8_t* p) {
    return p[0] > 170 && p[1] > 130 && p[1] < 248 && p[2] > 130 && p[2] < 248;
}
// The planet in its own lit red.
bool IsLitRed(const std::uint8_t* p) { return p[0] > 50 && p[1] < 60 && p[2] < 60; }

// A pixel of the class within `reach` pixels of a point (lines are 2 or 3 wide, their ends rounded).
testing::AssertionResult ColourNear(const Image& image, const glm::dvec2& at, int reach, ColourClass holds,
                                    const char* what) {
    const int cx = static_cast<int>(std::floor(at.x));
    const int cy = static_cast<int>(std::floor(at.y));
    for (int y = cy - reach; y <= cy + reach; ++y) {
        for (int x = cx - reach; x <= cx + reach; ++x) {
            if (x >= 0 && y >= 0 && x < image.width && y < image.height && holds(PixelAt(image, x, y))) {
                return testing::AssertionSuccess();
            }
        }
    }
    if (cx < 0 || cy < 0 || cx >= image.width || cy >= image.height) {
        return testing::AssertionFailure() << "(" << cx << ", " << cy << ") is outside the picture";
    }
    const std::uint8_t* p = PixelAt(image, cx, cy);
    return testing::AssertionFailure()
           << "no " << what << " within " << reach << " px of (" << cx << ", " << cy << "): there ("
           << int{p[0]} << ", " << int{p[1]} << ", " << int{p[2]} << ")";
}

int CountOf(const Image& image, ColourClass holds, int left = 0, int top = 0, int right = kWindowWidth,
            int bottom = kWindowHeight) {
    int count = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height); ++y) {
        for (int x = std::max(left, 0); x < std::min(right, image.width); ++x)
            count += holds(PixelAt(image, x, y));
    }
    return count;
}

// The caption: black letters of a fixed-width font on lines kWindowWidth / 26 apart, capitals 0.62 of
// a line high, each letter 1.0476 capitals wide, on a white label framed in grey.
constexpr double kCaptionLine = kWindowWidth / 26.0;
constexpr double kCaptionAdvance = 1.0476 * 0.62 * kCaptionLine;

struct TextLine {
    int top = 0;
    int bottom = 0;  // Exclusive.
    int left = kWindowWidth;
    int right = 0;  // Exclusive.
    // Letters from the span of their ink: the first letter's bearing and the last's narrow ink take
    // about half a letter's advance off.
    double Letters() const { return (right - left) / kCaptionAdvance + 0.45; }
};

bool IsInk(const std::uint8_t* p) {
    const int high = std::max({p[0], p[1], p[2]});
    const int low = std::min({p[0], p[1], p[2]});
    return high < 100 && high - low < 30;
}
bool IsFrameGrey(const std::uint8_t* p) {
    return std::abs(p[0] - 128) < 4 && std::abs(p[1] - 128) < 4 && std::abs(p[2] - 128) < 4;
}

// The label: the bounding rectangle of the frame's grey pixels; nothing without one.
std::optional<Rect> CaptionLabel(const Image& image) {
    std::optional<Rect> label;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (!IsFrameGrey(PixelAt(image, x, y))) continue;
            if (!label) label = Rect{x, y, x + 1, y + 1};
            label = Rect{std::min(label->left, x), std::min(label->top, y), std::max(label->right, x + 1),
                         std::max(label->bottom, y + 1)};
        }
    }
    return label;
}

// The caption's lines: the label holds them one under another, a margin of 0.3 line inside its frame;
// each line's ink where the letters are. A line without ink has no width.
std::vector<TextLine> CaptionLines(const Image& image) {
    std::vector<TextLine> lines;
    const std::optional<Rect> label = CaptionLabel(image);
    if (!label) return lines;
    const double margin = 0.3 * kCaptionLine;
    const double first = label->top + 1 + margin;
    const auto count =
        static_cast<int>(std::lround((label->bottom - label->top - 2 - 2 * margin) / kCaptionLine));
    for (int i = 0; i < count; ++i) {
        TextLine line;
        line.top = static_cast<int>(std::lround(first + i * kCaptionLine));
        line.bottom = static_cast<int>(std::lround(first + (i + 1) * kCaptionLine));
        for (int y = line.top + 3; y < line.bottom - 3; ++y) {  // Clear of the lines above and below.
            for (int x = label->left + 1; x + 1 < label->right; ++x) {
                if (!IsInk(PixelAt(image, x, y))) continue;
                line.left = std::min(line.left, x);
                line.right = std::max(line.right, x + 1);
            }
        }
        lines.push_back(line);
    }
    return lines;
}

testing::AssertionResult LineOfLetters(const TextLine& line, std::size_t letters) {
    const double seen = line.Letters();
    auto result = std::abs(seen - static_cast<double>(letters)) < 0.75 ? testing::AssertionSuccess()
                                                                       : testing::AssertionFailure();
    return result << "a line " << line.right - line.left << " px wide at rows " << line.top << " to "
                  << line.bottom << ": " << seen << " letters, expected " << letters;
}

struct Steps {
    std::vector<Image> held;
    std::vector<int> held_delays;
    std::vector<int> moving;  // Pictures between one held picture and the next.
};

// The held pictures of `program slot --frame F --steps FILE more...`.
Steps RunSteps(const char* program, int slot, int frame, const std::vector<std::string>& more) {
    const TemporaryFolder folder;
    const std::string path = folder.File("steps.gif");
    std::vector<std::string> arguments{std::to_string(slot), "--frame", std::to_string(frame), "--steps",
                                       path};
    arguments.insert(arguments.end(), more.begin(), more.end());
    const SnapResult run = RunProgram(program, {arguments, "", {}});
    EXPECT_EQ(run.ending.status, 0) << run.error;
    std::string error;
    const std::optional<PlayedGif> gif = PlayGif(path, &error);
    EXPECT_TRUE(gif) << error;
    Steps steps;
    if (!gif) return steps;
    EXPECT_EQ(gif->loop_count, 0) << "the GIF loops for ever";
    int moving = 0;
    for (std::size_t i = 0; i < gif->frames.size(); ++i) {
        if (gif->delays[i] >= kHold) {
            if (!steps.held.empty()) steps.moving.push_back(moving);
            steps.held.push_back(gif->frames[i]);
            steps.held_delays.push_back(gif->delays[i]);
            moving = 0;
        } else {
            ++moving;
        }
    }
    EXPECT_EQ(moving, 0) << "the GIF ends on a held picture";
    return steps;
}

Steps RunSteps(const StepsCase& row, const std::vector<std::string>& more) {
    return RunSteps(TOVREL_LEARNER_SCENES, row.slot, row.frame, more);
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

TEST_P(SnapStepsTest, HoldsTheLastStateThreeTimesAsLong) {
    const Steps steps = RunSteps(GetParam(), {});
    ASSERT_FALSE(steps.held_delays.empty());
    for (std::size_t k = 0; k + 1 < steps.held_delays.size(); ++k) {
        EXPECT_EQ(steps.held_delays[k], kHold) << "held picture " << k;
    }
    EXPECT_EQ(steps.held_delays.back(), kLastHold) << "the last state, before the loop starts again";
}

// The cube's own axes reach 1.6 half-edges from its origin, over everything, over a black edge; no
// copy, and nothing else faded, before the first step.
TEST_P(SnapStepsTest, OwnAxesGoFromTheSolidsOriginAlongItsOwnAxes) {
    const StepsCase& row = GetParam();
    const Steps steps = RunSteps(row, {});
    ASSERT_EQ(steps.held.size(), row.calls.size() + 1);
    glm::dmat4 model(1.0);
    for (std::size_t k = 0; k < steps.held.size(); ++k) {
        SCOPED_TRACE("held picture " + std::to_string(k));
        if (k > 0) model = model * row.calls[k - 1];
        for (int axis = 0; axis < 3; ++axis) {
            for (const double along : {0.5, 0.9}) {
                glm::dvec4 own(0, 0, 0, 1);
                own[axis] = along * 1.6;
                EXPECT_TRUE(
                    ColourNear(steps.held[k], OnPicture(glm::dvec3(model * own)), 2, IsInk, "black edge"))
                    << "own axis " << axis << " at " << along << " of its length";
            }
        }
    }
    EXPECT_EQ(CountOf(steps.held[0], IsFadedCyan), 0) << "a faded cube at the start";
}

TEST_P(SnapStepsTest, CaptionEndsWithTheReadingInLettersSizedToThePicture) {
    const StepsCase& row = GetParam();
    struct Reading {
        std::vector<std::string> arguments;
        std::string label;
    };
    const Reading readings[] = {{{}, "read locally"},
                                {{"--reading", "local"}, "read locally"},
                                {{"--reading", "world"}, "read in the world"}};
    for (const Reading& reading : readings) {
        SCOPED_TRACE(reading.label + (reading.arguments.empty() ? " (by default)" : ""));
        const Steps steps = RunSteps(row, reading.arguments);
        ASSERT_EQ(steps.held.size(), row.calls.size() + 1);
        for (std::size_t k = 0; k < steps.held.size(); ++k) {
            SCOPED_TRACE("held picture " + std::to_string(k));
            const std::optional<Rect> label = CaptionLabel(steps.held[k]);
            ASSERT_TRUE(label) << "no framed label";
            EXPECT_TRUE(label->left > 0 && label->top > 0 && label->right < kWindowWidth &&
                        label->bottom < kWindowHeight)
                << "the label's frame is cut by the picture's edge";
            const std::vector<TextLine> lines = CaptionLines(steps.held[k]);
            ASSERT_GE(lines.size(), 2U) << "a step and the reading";
            for (const TextLine& line : lines)
                EXPECT_GT(line.right, line.left) << "an empty line in the label";
            if (reading.label == "read locally") {
                EXPECT_TRUE(LineOfLetters(lines.front(), row.first_lines[k].size())) << row.first_lines[k];
            }
            EXPECT_TRUE(LineOfLetters(lines.back(), reading.label.size()));
            // At a width of 320 pixels, as the README shows it, capitals at least 7 pixels high.
            EXPECT_GE(lines.back().bottom - lines.back().top, kWindowWidth * 7 / 320);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Chains, SnapStepsTest, testing::ValuesIn(kStepsCases), CaseName());

// A rotate's step: At(t) is left x the rotate t of the way x right, and the arc is what it does to a
// point of the cube: its own origin when that is further from the axis than its own axes reach (1.6
// half-edges), else the tip of its own x axis (the first of those furthest from the axis).
struct TurnCase {
    const char* name;
    const char* program;
    int slot;
    bool world_reading;
    std::size_t held;  // The rotate's held picture.
    glm::dmat4 left;
    double degrees;
    glm::dvec3 axis;
    glm::dmat4 right;
    glm::dvec3 traced;  // In the cube's own coordinates.
};
TOVREL_PRINT_CASE_AS_NAME(TurnCase)

const TurnCase kTurnCases[] = {
    {"TurnOnTheSpot",
     TOVREL_LEARNER_SCENES,
     11,
     false,
     1,
     glm::dmat4(1.0),
     60,
     {0, 1, 0},
     glm::dmat4(1.0),
     {1.6, 0, 0}},
    {"Orbit",
     TOVREL_LEARNER_SCENES,
     11,
     true,
     3,
     glm::dmat4(1.0),
     60,
     {0, 1, 0},
     Translate(12, 0, 0) * Scale(2, 2, 2),
     {0, 0, 0}},
    {"TurnAfterASlide",
     TOVREL_LEARNER_SCENES,
     12,
     false,
     2,
     Translate(-6, 0, 0),
     90,
     {0, 0, 1},
     glm::dmat4(1.0),
     {1.6, 0, 0}},
    // Its own y axis, turned by the first call, lies along the world's -x.
    {"TurnAfterATurn",
     TOVREL_STEPS_SCENES,
     13,
     false,
     2,
     Rotate(90, 0, 0, 1),
     60,
     {0, 1, 0},
     glm::dmat4(1.0),
     {1.6, 0, 0}},
};

class SnapStepsTurnTest : public testing::TestWithParam<TurnCase> {};

TEST_P(SnapStepsTurnTest, RotateShowsItsArcAndAxisWhereTheMatricesPutThem) {
    const TurnCase& row = GetParam();
    const Steps steps = RunSteps(
        row.program, row.slot, 1,
        row.world_reading ? std::vector<std::string>{"--reading", "world"} : std::vector<std::string>{});
    ASSERT_GT(steps.held.size(), row.held);
    const Image& held = steps.held[row.held];
    for (const double t : {0.25, 0.5, 0.75, 1.0}) {
        const glm::dmat4 at =
            row.left * Rotate(row.degrees * t, row.axis.x, row.axis.y, row.axis.z) * row.right;
        const glm::dvec3 point(at * glm::dvec4(row.traced, 1.0));
        EXPECT_TRUE(ColourNear(held, OnPicture(point), 2, IsTurnOrange, "arc")) << "at t = " << t;
    }
    const glm::dvec3 through(row.left * glm::dvec4(0, 0, 0, 1));
    const glm::dvec3 direction = glm::normalize(glm::dvec3(row.left * glm::dvec4(row.axis, 0.0)));
    const glm::dvec3 start(row.left * row.right * glm::dvec4(row.traced, 1.0));
    const glm::dvec3 offset = start - through;
    const double radius = glm::length(offset - glm::dot(offset, direction) * direction);
    for (const double along : {-0.6, 0.6}) {
        EXPECT_TRUE(
            ColourNear(held, OnPicture(through + direction * (along * radius)), 2, IsTurnOrange, "axis"))
            << along << " of the arc's radius along the axis";
    }
    // Before the first step, and once the next call is done, no turn shows.
    EXPECT_EQ(CountOf(steps.held[0], IsTurnOrange), 0) << "at the start";
    if (row.held + 1 < steps.held.size()) {
        EXPECT_EQ(CountOf(steps.held[row.held + 1], IsTurnOrange), 0) << "after the next call";
    }
}

INSTANTIATE_TEST_SUITE_P(Rotates, SnapStepsTurnTest, testing::ValuesIn(kTurnCases), CaseName());

// Slot 15's planet (solid 2) turns about the lit red sun (solid 1, radius 3, at the origin), starting
// inside it: the sun shows faded in every held picture, and the planet in front of it.
TEST(SnapStepsContextTest, TheFramesOtherSolidsShowFadedBehindTheSolid) {
    const Steps steps = RunSteps(TOVREL_LEARNER_SCENES, 15, 45, {"--solid", "2"});
    ASSERT_EQ(steps.held.size(), 3U);
    for (std::size_t k = 0; k < steps.held.size(); ++k) {
        SCOPED_TRACE("held picture " + std::to_string(k));
        for (const glm::dvec3& sun : {glm::dvec3(-2.2, 1.5, 0.0), glm::dvec3(2.2, -1.5, 0.0)}) {
            EXPECT_TRUE(ColourNear(steps.held[k], OnPicture(sun), 0, IsFadedRed, "faded sun"));
        }
    }
    // At the start the planet of radius 1 stands at the sun's centre.
    EXPECT_TRUE(ColourNear(steps.held[0], OnPicture({0.35, -0.45, 0.7}), 0, IsLitRed, "planet"));
}

// Slot 12 turns the cube by 90 degrees about z where the slide left it: the turned cube fills exactly
// the copy of the step before. No faded pixel shows on the cube; the start's copy shows at the origin.
TEST(SnapStepsCopiesTest, CopyWhereTheSolidStillIsLeavesNoStripesOnIt) {
    const Steps steps = RunSteps(TOVREL_LEARNER_SCENES, 12, 1, {});
    ASSERT_EQ(steps.held.size(), 5U);
    const Image& turned = steps.held[2];
    const Rect cube = ProjectedCube(Translate(-6, 0, 0) * Rotate(90, 0, 0, 1));
    EXPECT_EQ(CountOf(turned, IsFadedCyan, cube.left + 3, cube.top + 3, cube.right - 3, cube.bottom - 3), 0);
    EXPECT_TRUE(ColourNear(turned, OnPicture({0.6, -0.6, 1.0}), 0, IsFadedCyan, "the start's copy"));
}

// Slot 10 of steps_scenes.cpp slides the cube 60 to the right, out of the picture, and back; slot 11
// puts it behind the eye, then past the far plane. The caption gains "out of the picture" above the reading
// just there.
struct NoticeCase {
    const char* name;
    int slot;
    std::vector<bool> out;  // For each held picture.
};
TOVREL_PRINT_CASE_AS_NAME(NoticeCase)

const NoticeCase kNoticeCases[] = {
    {"PastTheRightEdge", 10, {false, true, false}},
    {"BehindTheEyeThenPastTheFarPlane", 11, {false, true, true}},
};

class SnapStepsNoticeTest : public testing::TestWithParam<NoticeCase> {};

TEST_P(SnapStepsNoticeTest, CaptionSaysWhenTheSolidIsOutOfThePicture) {
    const NoticeCase& row = GetParam();
    const Steps steps = RunSteps(TOVREL_STEPS_SCENES, row.slot, 1, {});
    ASSERT_EQ(steps.held.size(), row.out.size());
    const std::size_t notice = std::string("out of the picture").size();
    for (std::size_t k = 0; k < steps.held.size(); ++k) {
        SCOPED_TRACE("held picture " + std::to_string(k));
        const std::vector<TextLine> lines = CaptionLines(steps.held[k]);
        ASSERT_GE(lines.size(), 2U);
        EXPECT_EQ(CyanRect(steps.held[k]).has_value(), !row.out[k]);
        const testing::AssertionResult said = LineOfLetters(lines[lines.size() - 2], notice);
        EXPECT_EQ(static_cast<bool>(said), row.out[k]) << said.message();
    }
}

INSTANTIATE_TEST_SUITE_P(Leaving, SnapStepsNoticeTest, testing::ValuesIn(kNoticeCases), CaseName());

// Slot 12 of steps_scenes.cpp draws every GLUT shape twice, solid and wire, unlit cyan: the last held
// picture draws it as the frame did, so where the frame's own picture has it cyan, so has the GIF,
// unless something else is drawn over it there (its own axes, a faded neighbour), and nowhere else.
struct ShapeCase {
    const char* name;
    int solid;  // The solid one; the wire one follows.
};
TOVREL_PRINT_CASE_AS_NAME(ShapeCase)

const ShapeCase kShapeCases[] = {
    {"Cube", 1},
    {"Sphere", 3},
    {"Cone", 5},
    {"Torus", 7},
    {"Cylinder", 9},
    {"Teapot", 11},
    {"Teacup", 13},
    {"Teaspoon", 15},
    {"Tetrahedron", 17},
    {"Octahedron", 19},
    {"Dodecahedron", 21},
    {"Icosahedron", 23},
    {"RhombicDodecahedron", 25},
    {"SierpinskiSponge", 27},
};

bool IsCyan(const std::uint8_t* p) { return p[0] < 8 && p[1] > 247 && p[2] > 247; }
bool IsWhite(const std::uint8_t* p) { return p[0] > 250 && p[1] > 250 && p[2] > 250; }

class SnapStepsShapeTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(SnapStepsShapeTest, LastHeldPictureDrawsTheShapeAsTheFrameDid) {
    const TemporaryFolder folder;
    const std::string frame = folder.File("frame.png");
    ASSERT_EQ(RunProgram(TOVREL_STEPS_SCENES, {{"12", "-o", frame}, "", {}}).ending.status, 0);
    const std::optional<Frame> png = ReadPng(frame);
    ASSERT_TRUE(png);
    Image drawn{png->width, png->height, {}};  // Rows from the top, as the GIF's.
    for (int y = png->height - 1; y >= 0; --y) {
        const std::ptrdiff_t width = static_cast<std::ptrdiff_t>(png->width) * 3;
        const auto row = png->rgb.begin() + static_cast<std::ptrdiff_t>(y) * width;
        drawn.rgb.insert(drawn.rgb.end(), row, row + width);
    }
    const SnapResult report = RunProgram(TOVREL_STEPS_SCENES, {{"12", "--explain", "--json"}, "", {}});
    const nlohmann::json solids = nlohmann::json::parse(report.out).at("solids");
    for (const int solid : {GetParam().solid, GetParam().solid + 1}) {
        SCOPED_TRACE("solid " + std::to_string(solid));
        const nlohmann::json screen = solids.at(static_cast<std::size_t>(solid - 1)).at("screen");
        ASSERT_TRUE(screen.is_array()) << screen;
        const Steps steps = RunSteps(TOVREL_STEPS_SCENES, 12, 1, {"--solid", std::to_string(solid)});
        ASSERT_FALSE(steps.held.empty());
        const Image& held = steps.held.back();
        int shown = 0;
        int missing = 0;
        int extra = 0;
        for (int y = screen.at(1).get<int>(); y < screen.at(3).get<int>(); ++y) {
            for (int x = screen.at(0).get<int>(); x < screen.at(2).get<int>(); ++x) {
                const bool in_frame = IsCyan(PixelAt(drawn, x, y));
                const bool in_gif = IsCyan(PixelAt(held, x, y));
                shown += in_frame && in_gif;
                missing += in_frame && IsWhite(PixelAt(held, x, y));
                extra += in_gif && !in_frame;
            }
        }
        EXPECT_GT(shown, 0);
        EXPECT_EQ(missing, 0) << "cyan in the frame, background in the GIF";
        EXPECT_EQ(extra, 0) << "cyan in the GIF only";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryShape, SnapStepsShapeTest, testing::ValuesIn(kShapeCases), CaseName());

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
