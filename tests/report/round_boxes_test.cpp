// The world box of a round solid is its own exact box under its model matrix: the test samples the
// surface of each shape densely, moves the points by the matrix with GLM and takes their least and
// greatest coordinates. A turned sphere of radius 1 is 2 wide, not the 2.83 of its turned bounding
// cube; a turned, stretched cylinder, cone or torus likewise; a cube keeps its corners. Catches a box
// made of the turned own box's corners, a circle's reach taken along the wrong axes, and a cone's apex
// or a cylinder's top left out.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "case_name.h"
#include "snap/report/frame_report.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSamples = 720;

using Surface = std::function<void(const std::function<void(const glm::dvec3&)>& visit)>;

// Points of a circle of radius `radius` in the plane z = `height`, and of every circle inside it.
void Disc(double radius, double height, const std::function<void(const glm::dvec3&)>& visit) {
    for (int i = 0; i < kSamples; ++i) {
        const double angle = 2.0 * kPi * i / kSamples;
        visit({radius * std::cos(angle), radius * std::sin(angle), height});
    }
}

struct BoxCase {
    const char* name;
    SolidCall solid;
    glm::dmat4 model;
    Surface surface;  // Its points in its own coordinates.
};
TOVREL_PRINT_CASE_AS_NAME(BoxCase)

SolidCall Solid(const char* kind, std::vector<SolidParameter> parameters) {
    return SolidCall{kind, std::move(parameters), {}, 1, {1, 1, 1, 1}, false, std::nullopt, std::nullopt};
}

glm::dmat4 Turned(double degrees, const glm::dvec3& axis, const glm::dvec3& stretch = glm::dvec3(1.0)) {
    return glm::scale(glm::rotate(glm::translate(glm::dmat4(1.0), {1.0, -2.0, 3.0}), glm::radians(degrees),
                                  glm::normalize(axis)),
                      stretch);
}

void Sphere(double radius, const std::function<void(const glm::dvec3&)>& visit) {
    for (int i = 0; i <= kSamples / 2; ++i) {
        const double polar = 2.0 * kPi * i / kSamples;
        for (int j = 0; j < kSamples; ++j) {
            const double around = 2.0 * kPi * j / kSamples;
            visit(radius * glm::dvec3(std::sin(polar) * std::cos(around), std::sin(polar) * std::sin(around),
                                      std::cos(polar)));
        }
    }
}

const BoxCase kBoxCases[] = {
    {"SphereTurnedAboutZ", Solid("sphere", {{"radius", 1.0}, {"slices", 20}, {"stacks", 20}}),
     Turned(45.0, {0, 0, 1}), [](const auto& visit) { Sphere(1.0, visit); }},
    {"WireSphereTurnedAndStretched", Solid("wire sphere", {{"radius", 1.5}, {"slices", 20}, {"stacks", 20}}),
     Turned(30.0, {1, 1, 0}, {2.0, 1.0, 0.5}), [](const auto& visit) { Sphere(1.5, visit); }},
    {"CylinderTurned", Solid("cylinder", {{"radius", 0.5}, {"height", 2.0}, {"slices", 20}, {"stacks", 4}}),
     Turned(60.0, {1, 0, 1}),
     [](const auto& visit) {
         Disc(0.5, 0.0, visit);
         Disc(0.5, 2.0, visit);
     }},
    {"ConeTurnedAndStretched", Solid("cone", {{"base", 1.0}, {"height", 3.0}, {"slices", 20}, {"stacks", 4}}),
     Turned(70.0, {0, 1, 1}, {1.0, 2.0, 1.0}),
     [](const auto& visit) {
         Disc(1.0, 0.0, visit);
         visit({0.0, 0.0, 3.0});
     }},
    {"TorusTurned",
     Solid("torus", {{"inner radius", 0.25}, {"outer radius", 1.0}, {"sides", 8}, {"rings", 16}}),
     Turned(50.0, {1, 0, 0}),
     [](const auto& visit) {
         for (int i = 0; i < kSamples; ++i) {
             const double ring = 2.0 * kPi * i / kSamples;
             for (int j = 0; j < kSamples; ++j) {
                 const double side = 2.0 * kPi * j / kSamples;
                 const double reach = 1.0 + 0.25 * std::cos(side);
                 visit({reach * std::cos(ring), reach * std::sin(ring), 0.25 * std::sin(side)});
             }
         }
     }},
    {"CubeKeepsItsCorners", Solid("cube", {{"size", 2.0}}), Turned(45.0, {0, 0, 1}),
     [](const auto& visit) {
         for (int i = 0; i < 8; ++i)
             visit({(i & 1) ? 1.0 : -1.0, (i & 2) ? 1.0 : -1.0, (i & 4) ? 1.0 : -1.0});
     }},
};

class RoundBoxTest : public testing::TestWithParam<BoxCase> {};

TEST_P(RoundBoxTest, BoxIsTheShapesOwnUnderItsMatrix) {
    const BoxCase& row = GetParam();
    SolidCall solid = row.solid;
    for (int i = 0; i < 16; ++i)
        solid.modelview[static_cast<std::size_t>(i)] = static_cast<float>(row.model[i / 4][i % 4]);
    FrameLog log;
    log.at_start = {1, 1};
    log.at_end = StackDepths{1, 1};
    const FrameReport report = BuildFrameReport(FrameFacts{}, {solid}, log);
    ASSERT_EQ(report.solids.size(), 1U);

    glm::dvec3 low(std::numeric_limits<double>::infinity());
    glm::dvec3 high = -low;
    row.surface([&](const glm::dvec3& own) {
        const glm::dvec3 world(row.model * glm::dvec4(own, 1.0));
        low = glm::min(low, world);
        high = glm::max(high, world);
    });
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(report.solids[0].low[axis], low[axis], 1e-3) << "low, axis " << axis;
        EXPECT_NEAR(report.solids[0].high[axis], high[axis], 1e-3) << "high, axis " << axis;
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, RoundBoxTest, testing::ValuesIn(kBoxCases), CaseName());

TEST(RoundBoxTest, TurnedUnitSphereIsTwoWide) {
    SolidCall solid = Solid("sphere", {{"radius", 1.0}, {"slices", 20}, {"stacks", 20}});
    const glm::dmat4 turned = glm::rotate(glm::dmat4(1.0), glm::radians(45.0), {0.0, 0.0, 1.0});
    for (int i = 0; i < 16; ++i)
        solid.modelview[static_cast<std::size_t>(i)] = static_cast<float>(turned[i / 4][i % 4]);
    FrameLog log;
    log.at_end = StackDepths{1, 1};
    const FrameReport report = BuildFrameReport(FrameFacts{}, {solid}, log);
    ASSERT_EQ(report.solids.size(), 1U);
    EXPECT_NEAR(report.solids[0].high.x - report.solids[0].low.x, 2.0, 1e-5);
    EXPECT_NEAR(report.solids[0].high.y - report.solids[0].low.y, 2.0, 1e-5);
}

}  // namespace
