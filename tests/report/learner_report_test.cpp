// What the report tells a learner about scenes of a learner's own in slots (learner_scenes.cpp).
// A push left without its pop (slot 10): at frame 1 the stacks check names the line of that push; at a later
// frame, when the stack has been full for a while and the frame leaves it as full as it found it, it names
// the line of the push that overflowed and the frame since which the stack has been full. Catches a check
// that gives the depths alone, the line of another call, and a "since" that is not the first frame that found
// it full. The annotated picture of a small turned cube (slot 14) draws its own axes at least 30 pixels long
// along the directions the test projects with GLM; the cube itself is a few pixels wide. Catches own
// axes only as long as the solid is, which no one can see turn. The README's chains of the planet
// that orbits (slot 15) and the one that spins in place (slot 16) are the real ones of frame 45.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <optional>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "frame.h"
#include "program.h"
#include "snap_helpers.h"
#include "view.h"

namespace {

std::string StacksDetail(int frame) {
    Program program({TOVREL_LEARNER_SCENES, "10", "--frame", std::to_string(frame), "--explain", "--json"});
    const auto ending = program.WaitForEnd(std::chrono::seconds(120));
    EXPECT_TRUE(ending && ending->exited) << "tovrel-snap did not end by itself";
    EXPECT_EQ(ending ? ending->status : -1, 3) << program.Stderr();
    const nlohmann::json report = nlohmann::json::parse(program.Stdout());
    for (const nlohmann::json& check : report.at("checks")) {
        if (check.at("name") == "stacks balanced") {
            EXPECT_FALSE(check.at("ok").get<bool>());
            return check.at("detail");
        }
    }
    ADD_FAILURE() << "no stacks check";
    return "";
}

// The text of line `number` (from 1) of the learner's scenes.
std::string SceneLine(int number) {
    std::ifstream file(std::string(TOVREL_SOURCE_DIR) + "/tests/scenes/learner_scenes.cpp");
    std::string line;
    for (int i = 0; i < number && std::getline(file, line); ++i) {
    }
    return file ? line : "";
}

constexpr char kScene[] = "tests/scenes/learner_scenes.cpp:";

// The line number after `before` in the detail, which must be followed by `after`.
int LineBetween(const std::string& detail, const std::string& before, const std::string& after) {
    const std::size_t at = detail.find(before);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no \"" << before << "\" in: " << detail;
        return 0;
    }
    const std::size_t start = at + before.size();
    const std::size_t end = detail.find_first_not_of("0123456789", start);
    EXPECT_EQ(detail.compare(end, after.size(), after), 0) << detail;
    return std::atoi(detail.substr(start, end - start).c_str());
}

TEST(LearnerStackTest, PushWithoutPopNamesTheLineOfThePush) {
    const std::string detail = StacksDetail(1);
    EXPECT_EQ(detail.rfind("modelview depth 1 at start, 2 at end", 0), 0U) << detail;
    const int line = LineBetween(detail, std::string("glPushMatrix at ") + kScene, " has no glPopMatrix");
    EXPECT_NE(SceneLine(line).find("glPushMatrix();"), std::string::npos) << "line " << line;
}

TEST(LearnerStackTest, FullStackSaysSinceWhichFrame) {
    const std::string detail = StacksDetail(45);
    // Frame 1 starts at depth 1 and ends one deeper; the frame that first finds the stack full, at its
    // limit L, is frame L, and every frame after it finds and leaves it so.
    const std::string opening = "modelview depth ";
    ASSERT_EQ(detail.rfind(opening, 0), 0U) << detail;
    const int limit = std::atoi(detail.c_str() + opening.size());
    ASSERT_GT(limit, 1);
    ASSERT_LT(limit, 45);
    EXPECT_NE(detail.find(opening + std::to_string(limit) + " at start and end"), std::string::npos)
        << detail;
    const int line = LineBetween(
        detail, std::string("modelview stack overflow at glPushMatrix at ") + kScene,
        ": it was full, as it has been since frame " + std::to_string(limit) + " (frame 1 left it 1 deeper)");
    EXPECT_NE(SceneLine(line).find("glPushMatrix();"), std::string::npos) << "line " << line;
    EXPECT_EQ(detail.find("has no glPopMatrix"), std::string::npos) << "the overflowing push changed nothing";
}

// The overlay's colours are exact: it draws flat, unlit, without blending. Rows from the top.
bool IsColour(const Frame& frame, int x, int top_row, Rgb colour) {
    const int y = frame.height - 1 - top_row;
    if (!frame.Contains(x, y)) return false;
    const Rgb at = frame.At(x, y);
    return at.r == colour.r && at.g == colour.g && at.b == colour.b;
}

TEST(LearnerAnnotateTest, SmallSolidsOwnAxesAreLongEnoughToSee) {
    const TemporaryFolder folder;
    const std::string picture = folder.File("moon.png");
    const SnapResult run = RunProgram(TOVREL_LEARNER_SCENES, {{"14", "--annotate", "-o", picture}, "", {}});
    ASSERT_EQ(run.ending.status, 0) << run.error;
    const std::optional<Frame> frame = ReadPng(picture);
    ASSERT_TRUE(frame) << "no picture";
    const glm::dmat4 model = glm::rotate(glm::translate(glm::dmat4(1.0), {-8.0, 4.0, 0.0}),
                                         glm::radians(30.0), glm::dvec3(0.0, 0.0, 1.0));
    const glm::dmat4 modelview = StandardView() * model;
    const glm::dvec4 viewport(0, 0, kWindowWidth, kWindowHeight);
    const glm::dvec3 centre = glm::project(glm::dvec3(0.0), modelview, ExpectedProjection(), viewport);
    const glm::dvec3 half_edge =
        glm::project(glm::dvec3(0.1, 0.0, 0.0), modelview, ExpectedProjection(), viewport);
    ASSERT_LT(glm::length(glm::dvec2(half_edge - centre)), 6.0) << "the cube is not small on screen";
    const std::pair<glm::dvec3, Rgb> axes[] = {{{1, 0, 0}, kRed}, {{0, 1, 0}, kGreen}};
    for (const auto& [direction, colour] : axes) {
        // A point far along the axis gives its direction on screen.
        const glm::dvec3 far = glm::project(direction * 2.0, modelview, ExpectedProjection(), viewport);
        const glm::dvec2 along = glm::normalize(glm::dvec2(far - centre));
        int seen = 0;
        int probes = 0;
        for (int step = 10; step <= 26; step += 2, ++probes) {
            const glm::dvec2 at = glm::dvec2(centre) + along * static_cast<double>(step);
            bool found = false;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = static_cast<int>(std::floor(at.x)) + dx;
                    const int top = kWindowHeight - 1 - static_cast<int>(std::floor(at.y)) + dy;
                    found |= IsColour(*frame, x, top, colour) || IsColour(*frame, x, top, Rgb{0, 0, 0});
                }
            }
            seen += found ? 1 : 0;
        }
        EXPECT_EQ(seen, probes) << "axis of colour (" << colour.r << ", " << colour.g << ", " << colour.b
                                << ") 10 to 26 pixels from the centre";
    }
}

// The chain lines of solid 2 in the text report of frame 45 of a slot, its heading first.
std::string PlanetChain(int slot) {
    Program program({TOVREL_LEARNER_SCENES, std::to_string(slot), "--frame", "45", "--explain"});
    const auto ending = program.WaitForEnd(std::chrono::seconds(120));
    EXPECT_TRUE(ending && ending->exited && ending->status == 0) << program.Stderr();
    std::string text = program.Stdout();
    const std::size_t solid = text.find("\nSolid 2:");
    const std::size_t start = text.find("  chain, from", solid);
    const std::size_t end = text.find("\n\n", start);
    if (solid == std::string::npos || start == std::string::npos || end == std::string::npos) return text;
    return text.substr(start, end + 1 - start);
}

TEST(LearnerReadmeTest, PlanetsChainsAreTheRealOnes) {
    const std::string orbits =
        ReadmeBlockAfter(std::string(TOVREL_SOURCE_DIR) + "/README.md", "Frame 45 of the");
    const std::string spins = ReadmeBlockAfter(std::string(TOVREL_SOURCE_DIR) + "/README.md",
                                               "and of the one that spins in place:");
    ASSERT_FALSE(orbits.empty() || spins.empty()) << "the README shows no planet";
    EXPECT_EQ(orbits, PlanetChain(15));
    EXPECT_EQ(spins, PlanetChain(16));
}

}  // namespace
