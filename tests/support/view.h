// The cameras and projection the scenes should use, built here from plain numbers so that probes
// never rely on matrices the code under test produced.
#pragma once

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 600;

inline glm::dmat4 ExpectedProjection() {
    return glm::perspective(glm::radians(40.0), 800.0 / 600.0, 1.0, 1500.0);
}
// Eye (5, 10, 50) looking at the origin: scenes 1 to 7 and 9.
inline glm::dmat4 StandardView() {
    return glm::lookAt(glm::dvec3(5, 10, 50), glm::dvec3(0, 0, 0), glm::dvec3(0, 1, 0));
}
// Eye (5, 30, 60) looking at (0, 10, 0): the default scene.
inline glm::dmat4 DefaultView() {
    return glm::lookAt(glm::dvec3(5, 30, 60), glm::dvec3(0, 10, 0), glm::dvec3(0, 1, 0));
}

struct WindowPoint {
    int x;
    int y;
};

// The pixel that shows a world point under the given view, bottom-left origin as glReadPixels uses.
inline WindowPoint Project(const glm::dmat4& view, const glm::dvec3& world) {
    const glm::dvec3 window =
        glm::project(world, view, ExpectedProjection(), glm::dvec4(0, 0, kWindowWidth, kWindowHeight));
    return {static_cast<int>(glm::floor(window.x)), static_cast<int>(glm::floor(window.y))};
}

// Column-major floats of a matrix, as glGetFloatv returns them.
testing::AssertionResult MatrixNear(const float* observed, const glm::dmat4& expected,
                                    double tolerance = 1e-4);
