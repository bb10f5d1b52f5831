// Scene 6's frame 1 as a report made by hand, for tests of the comparison: the base and the arm, red
// lit cubes of edge 2, and, whole, with all a report gives beside its solids. Matrices are written row
// by row, as the report lists them.
#pragma once

#include <array>
#include <cstddef>

#include "snap/image/image.h"
#include "snap/report/frame_report.h"

// A matrix element counted row by row from 0.
inline double& At(glm::dmat4& matrix, int index) { return matrix[index % 4][index / 4]; }

inline glm::dmat4 Rows(const std::array<double, 16>& rows) {
    glm::dmat4 matrix(1.0);
    for (int i = 0; i < 16; ++i) At(matrix, i) = rows[static_cast<std::size_t>(i)];
    return matrix;
}

// The base, then the arm; nothing else.
inline FrameReport ArmOnBase() {
    SolidReport base;
    base.kind = "cube";
    base.parameters = {{"size", 2.0}};
    base.colour = {{1.0f, 0.0f, 0.0f, 1.0f}};
    base.lit = true;
    base.model = Rows({2, 0, 0, 0, 0, 3, 0, 3, 0, 0, 2, 0, 0, 0, 0, 1});
    SolidReport arm = base;
    arm.model = Rows({0.866, -2.5, 0, -2.5, 0.5, 4.33, 0, 7.33, 0, 0, 1, 0, 0, 0, 0, 1});
    FrameReport report;
    report.solids = {base, arm};
    return report;
}

// With the camera, projection, viewport, light 0, the white clear colour, screen rectangles and two
// passing checks.
inline FrameReport WholeFrame() {
    FrameReport report = ArmOnBase();
    report.camera = Rows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -50, 0, 0, 0, 1});
    report.projection = Rows({2.06, 0, 0, 0, 0, 2.75, 0, 0, 0, 0, -1.0, -2.0, 0, 0, -1, 0});
    report.viewport = std::array<int, 4>{0, 0, 800, 600};
    report.lights = std::vector<LightReport>{{0, {-150.0, 150.0, 300.0, 1.0}}};
    report.clear_colour = std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f};
    report.solids[0].screen = ScreenRect{363, 200, 435, 307};
    report.solids[1].screen = ScreenRect{299, 98, 415, 262};
    report.checks = {
        {"stacks balanced", true, "modelview depth 1 at start and end"},
        {"modelview calls in modelview mode", true, "every modelview call with GL_MODELVIEW current"}};
    return report;
}

// A white picture.
inline Image White(int width, int height) {
    Image image;
    image.width = width;
    image.height = height;
    image.rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 255);
    return image;
}
