// What --explain names without a reference, on a learner's scenes (learner_scenes.cpp): cubes placed with
// the projection current (slot 17) are reported where they land, through the projection, at the points
// the test works out itself with GLM, and the mistake is named by its code with the learner's lines; the
// steps GIF holds a picture for each call left in the projection; a push never popped (slot 18) is named
// with the push's line and the later cube its move leaks into; a correct scene with its own projection
// and a HUD (slot 19) gets no mistake; --why projection-mode --steps shows a cube's chain as written and
// then corrected, where GLM puts each. Catches centres at the origin, a mistake without its code or
// lines, a diagnosis of a correct scene, and a correction that does not move the cube.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "gif_playback.h"
#include "snap_helpers.h"

namespace {

using Json = nlohmann::json;

constexpr char kScene[] = "tests/scenes/learner_scenes.cpp:";

Json ExplainJson(int slot) {
    const SnapResult run =
        RunProgram(TOVREL_LEARNER_SCENES, {{std::to_string(slot), "--explain", "--json"}, "", {}});
    EXPECT_TRUE(run.ending.status == 0 || run.ending.status == 3) << run.error;
    return Json::parse(run.out);
}

// The number of the line of learner_scenes.cpp that holds `text`, at or after line `from`.
int LineHolding(const std::string& text, int from) {
    std::ifstream file(std::string(TOVREL_SOURCE_DIR) + "/tests/scenes/learner_scenes.cpp");
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        if (number >= from && line.find(text) != std::string::npos) return number;
    }
    return 0;
}

std::string At(int line) { return kScene + std::to_string(line); }

// Where the camera and the projection of slot 17 put a solid whose modelview is the camera and whose
// projection was moved by `moves` after its setup: the origin through projection x modelview, brought
// back to the world through the projection's setup and the camera.
glm::dvec3 Landed(const glm::dmat4& moves) {
    const glm::dmat4 camera = glm::lookAt(glm::dvec3(5, 10, 50), glm::dvec3(0.0), glm::dvec3(0, 1, 0));
    const glm::dmat4 setup =
        glm::perspective(glm::radians(40.0), static_cast<double>(800.0f / 600.0f), 1.0, 1500.0);
    const glm::dvec4 clip = setup * moves * camera * glm::dvec4(0, 0, 0, 1);
    const glm::dvec4 eye = glm::inverse(setup) * clip;
    return glm::dvec3(glm::inverse(camera) * (eye / eye.w));
}

glm::dvec3 Centre(const Json& solid) {
    const Json& centre = solid.at("centre");
    return {centre.at(0).get<double>(), centre.at(1).get<double>(), centre.at(2).get<double>()};
}

TEST(FrameMistakesTest, SolidsPlacedInProjectionModeAreReportedWhereTheyLand) {
    const Json report = ExplainJson(17);
    const glm::dmat4 left = glm::translate(glm::dmat4(1.0), {-6, 0, 0});
    const glm::dmat4 right = left * glm::translate(glm::dmat4(1.0), {12, 4, 0});
    const Json& solids = report.at("solids");
    ASSERT_EQ(solids.size(), 2u);
    for (const auto& [index, moves] : {std::pair{0, left}, std::pair{1, right}}) {
        const glm::dvec3 expected = Landed(moves);
        const glm::dvec3 seen = Centre(solids.at(static_cast<std::size_t>(index)));
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(seen[axis], expected[axis], 1e-3) << "solid " << index + 1 << " axis " << axis;
    }
    const int mode = LineHolding("glMatrixMode(GL_PROJECTION);", LineHolding("Display17", 1));
    const int first_move = LineHolding("glTranslatef(-6.0f", mode);
    const Json& through = solids.at(1).at("through_projection");
    ASSERT_EQ(through.at("calls").size(), 2u);
    EXPECT_EQ(through.at("calls").at(0).at("source"), At(first_move));
    EXPECT_EQ(through.at("mode_call").at("source"), At(mode));
    EXPECT_TRUE(through.at("undone_at").is_null());

    const Json& mistakes = report.at("mistakes");
    ASSERT_EQ(mistakes.size(), 2u) << mistakes;
    const Json& first = mistakes.at(0);
    EXPECT_EQ(first.at("code"), "projection-mode");
    EXPECT_EQ(first.at("solids"), Json::array({1}));
    EXPECT_EQ(first.at("lines"), Json::array({At(first_move), At(mode)}));
    const std::string sentence = first.at("sentence");
    EXPECT_EQ(sentence.rfind("glTranslatef(-6, 0, 0) at " + At(first_move) +
                                 " was made with GL_PROJECTION current (glMatrixMode at " + At(mode) +
                                 " never undone): solid 1 lands at (",
                             0),
              0u)
        << sentence;
    EXPECT_NE(sentence.find("[projection-mode]"), std::string::npos) << sentence;
}

TEST(FrameMistakesTest, TextReportNamesTheMistakeFirstAndWhyOpensIt) {
    const SnapResult run = RunProgram(TOVREL_LEARNER_SCENES, {{"17", "--explain"}, "", {}});
    const std::size_t heading = run.out.find("\n\nMistakes the frame shows by itself");
    ASSERT_NE(heading, std::string::npos) << run.out;
    EXPECT_EQ(heading, run.out.find('\n')) << "right after the first line";
    const std::size_t line = run.out.find("\n  ", heading);
    EXPECT_EQ(run.out.find("glTranslatef(-6, 0, 0) at ", line), line + 3) << run.out;
    EXPECT_NE(run.out.find("made with GL_PROJECTION current and still in the projection"), std::string::npos);
    const SnapResult why = RunProgram(TOVREL_LEARNER_SCENES, {{"--why", "projection-mode"}, "", {}});
    EXPECT_EQ(why.ending.status, 0) << why.error;
}

TEST(FrameMistakesTest, StepsGifHoldsEachCallLeftInTheProjection) {
    const TemporaryFolder folder;
    const std::string path = folder.File("steps.gif");
    const SnapResult run =
        RunProgram(TOVREL_LEARNER_SCENES, {{"17", "--steps", path, "--solid", "2"}, "", {}});
    ASSERT_EQ(run.ending.status, 0) << run.error;
    std::string error;
    const std::optional<PlayedGif> gif = PlayGif(path, &error);
    ASSERT_TRUE(gif) << error;
    int held = 0;
    for (const int delay : gif->delays) held += delay >= 100 ? 1 : 0;  // The start and each call's end.
    EXPECT_EQ(held, 3) << "the start and the two translates made with GL_PROJECTION current";
}

// The middle of the picture's pure cyan, the chosen solid as the steps draw it (its copies are faded).
glm::dvec2 CyanMiddle(const Image& picture) {
    glm::dvec2 sum(0.0);
    int count = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const std::uint8_t* rgb =
                &picture.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) +
                              static_cast<std::size_t>(x)) *
                             3];
            if (rgb[0] > 8 || rgb[1] < 247 || rgb[2] < 247) continue;
            sum += glm::dvec2(x, y);
            ++count;
        }
    }
    return count == 0 ? glm::dvec2(-1.0) : sum / static_cast<double>(count);
}

// Where a point lands in the 800 x 600 picture, from the top left, under slot 17's camera and setup.
glm::dvec2 Shown(const glm::dmat4& eye_moves, const glm::dvec3& world) {
    const glm::dmat4 camera = glm::lookAt(glm::dvec3(5, 10, 50), glm::dvec3(0.0), glm::dvec3(0, 1, 0));
    const glm::dmat4 setup =
        glm::perspective(glm::radians(40.0), static_cast<double>(800.0f / 600.0f), 1.0, 1500.0);
    const glm::dvec3 at = glm::project(world, eye_moves * camera, setup, glm::dvec4(0, 0, 800, 600));
    return {at.x, 600.0 - at.y};
}

// --why projection-mode --steps: the right cube's chain as written, then with the two translates made
// on the modelview, which moves it by them in the world rather than in eye space.
TEST(FrameMistakesTest, WhyStepsShowsTheChainAsWrittenThenCorrected) {
    const TemporaryFolder folder;
    const std::string path = folder.File("why.gif");
    const SnapResult run = RunProgram(
        TOVREL_LEARNER_SCENES, {{"17", "--why", "projection-mode", "--steps", path, "--solid", "2"}, "", {}});
    ASSERT_EQ(run.ending.status, 0) << run.error;
    std::string error;
    const std::optional<PlayedGif> gif = PlayGif(path, &error);
    ASSERT_TRUE(gif) << error;
    std::vector<std::size_t> held;
    for (std::size_t i = 0; i < gif->delays.size(); ++i) {
        if (gif->delays[i] >= 100) held.push_back(i);
    }
    ASSERT_EQ(held.size(), 6U) << "each chain's start and its two translates";
    const glm::dmat4 moves =
        glm::translate(glm::dmat4(1.0), {-6, 0, 0}) * glm::translate(glm::dmat4(1.0), {12, 4, 0});
    const glm::dvec2 as_written = Shown(moves, glm::dvec3(0.0));
    const glm::dvec2 corrected = Shown(glm::dmat4(1.0), {6, 4, 0});
    const glm::dvec2 seen_written = CyanMiddle(gif->frames.at(held[2]));
    const glm::dvec2 seen_corrected = CyanMiddle(gif->frames.at(held[5]));
    // Its own axes cover part of the cube alike in both: the shift between the two is exact.
    EXPECT_LT(glm::distance(seen_written, as_written), 2.0) << seen_written.x << ", " << seen_written.y;
    const glm::dvec2 shift = seen_corrected - seen_written;
    const glm::dvec2 expected = corrected - as_written;
    ASSERT_GT(glm::length(expected), 2.0);
    EXPECT_LT(glm::distance(shift, expected), 0.5) << "shifted by " << shift.x << ", " << shift.y;

    struct Refusal {
        const char* slot;
        const char* code;
        const char* says;
    };
    for (const Refusal& refusal : {Refusal{"17", "move-then-turn", "needs the chain the solid should match"},
                                   Refusal{"18", "projection-mode", "nothing to correct"},
                                   Refusal{"17", "no-such-code", "no mistake has that code"}}) {
        const SnapResult refused = RunProgram(
            TOVREL_LEARNER_SCENES, {{refusal.slot, "--why", refusal.code, "--steps", path}, "", {}});
        EXPECT_EQ(refused.ending.status, 2) << refusal.code;
        EXPECT_NE(refused.error.find(refusal.says), std::string::npos) << refused.error;
    }
}

TEST(FrameMistakesTest, PushWithoutPopIsNamedWithItsLineAndTheSolidItLeaksInto) {
    const Json report = ExplainJson(18);
    const int push = LineHolding("glPushMatrix();", LineHolding("Display18", 1));
    const int move = LineHolding("glTranslatef(-6.0f", push);
    const Json& mistakes = report.at("mistakes");
    ASSERT_EQ(mistakes.size(), 1u) << mistakes;
    EXPECT_EQ(mistakes.at(0).at("code"), "leaked-calls");
    EXPECT_EQ(mistakes.at(0).at("solids"), Json::array({2}));
    EXPECT_EQ(mistakes.at(0).at("lines"), Json::array({At(push), At(move)}));
    EXPECT_EQ(mistakes.at(0).at("sentence"),
              "glPushMatrix at " + At(push) + " has no glPopMatrix: glTranslatef(-6, 0, 0) at " + At(move) +
                  " stays on the stack and leaks into solid 2, drawn after; pop it where its solid is done "
                  "[leaked-calls]");
}

TEST(FrameMistakesTest, CorrectSceneWithItsOwnProjectionAndHudHasNoMistake) {
    const Json report = ExplainJson(19);
    EXPECT_FALSE(report.contains("mistakes")) << report.at("mistakes");
    ASSERT_EQ(report.at("solids").size(), 2u);
    for (const Json& solid : report.at("solids")) EXPECT_FALSE(solid.contains("through_projection"));
}

}  // namespace
