// tovrel-snap --annotate on a small solid (slot 14 of learner_scenes.cpp: a cube of edge 0.2 turned 30
// degrees about z, its half-edge a few pixels on screen): each own axis is drawn true to size, dashed
// over its black edge, to the point GLM puts at its half-edge, and goes on from there only as a thin
// line without an edge, to 30 pixels from the centre and no further. Catches a short axis stretched
// in the style of its true part (drawn longer than it is, unmarked), and one stretched past 30 pixels.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <optional>
#include <string>

#include "snap_helpers.h"
#include "view.h"

namespace {

// The overlay draws flat and unlit: exact colours.
bool IsExactly(const Frame& frame, int x, int y, float r, float g, float b) {
    if (!frame.Contains(x, y)) return false;
    const Rgb at = frame.At(x, y);
    return at.r == r && at.g == g && at.b == b;
}

// Whether a pixel of the colour lies within one pixel of a window point (GL rows, from the bottom).
bool Near(const Frame& frame, const glm::dvec2& at, float r, float g, float b) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int x = static_cast<int>(std::floor(at.x)) + dx;
            const int y = static_cast<int>(std::floor(at.y)) + dy;
            if (IsExactly(frame, x, y, r, g, b)) return true;
        }
    }
    return false;
}

struct OwnAxisCase {
    const char* name;
    glm::dvec3 direction;
    float colour[3];
};

const OwnAxisCase kOwnAxisCases[] = {
    {"X", {1, 0, 0}, {1.0f, 0.0f, 0.0f}},
    {"Y", {0, 1, 0}, {0.0f, 1.0f, 0.0f}},
};

TEST(SnapAnnotateAxesTest, ShortOwnAxesAreTrueToSizeAndMarkedWhereTheyGoOn) {
    const TemporaryFolder folder;
    const std::string picture = folder.File("moon.png");
    const SnapResult run = RunProgram(TOVREL_LEARNER_SCENES, {{"14", "--annotate", "-o", picture}, "", {}});
    ASSERT_EQ(run.ending.status, 0) << run.error;
    const std::optional<Frame> frame = ReadPng(picture);
    ASSERT_TRUE(frame) << "no picture";
    const glm::dmat4 modelview =
        StandardView() * glm::rotate(glm::translate(glm::dmat4(1.0), {-8.0, 4.0, 0.0}), glm::radians(30.0),
                                     glm::dvec3(0.0, 0.0, 1.0));
    const glm::dvec4 viewport(0, 0, kWindowWidth, kWindowHeight);
    const glm::dvec2 centre(glm::project(glm::dvec3(0.0), modelview, ExpectedProjection(), viewport));
    for (const OwnAxisCase& axis : kOwnAxisCases) {
        SCOPED_TRACE(axis.name);
        const glm::dvec2 tip(glm::project(axis.direction * 0.1, modelview, ExpectedProjection(), viewport));
        const double length = glm::length(tip - centre);
        ASSERT_GT(length, 1.0);
        ASSERT_LT(length, 8.0) << "the cube is not small on screen";
        const glm::dvec2 along = (tip - centre) / length;
        const float* c = axis.colour;
        EXPECT_TRUE(Near(*frame, centre + along * (length * 0.5), 0.0f, 0.0f, 0.0f) ||
                    Near(*frame, centre + along * (length * 0.5), c[0], c[1], c[2]))
            << "the true part, dashed over black";
        // Past the label (12 by 14 pixels at the rectangle's top left) and the true tip's edge.
        int coloured = 0;
        for (int step = 14; step <= 28; step += 2) {
            const glm::dvec2 at = centre + along * static_cast<double>(step);
            EXPECT_FALSE(Near(*frame, at, 0.0f, 0.0f, 0.0f)) << "a black edge " << step << " px out";
            coloured += Near(*frame, at, c[0], c[1], c[2]) ? 1 : 0;
        }
        EXPECT_GE(coloured, 4) << "the axis goes on, dotted, to 30 px";
        for (int step = 34; step <= 60; step += 2) {
            EXPECT_FALSE(Near(*frame, centre + along * static_cast<double>(step), c[0], c[1], c[2]))
                << "the axis reaches " << step << " px";
        }
    }
}

}  // namespace
