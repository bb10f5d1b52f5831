// The rounding bound of a chain against the chain worked out here in float, as GL works it out: each
// call's matrix made in float from its arguments (the sine and cosine of the angle in radians rounded
// to float), the product in float. The bound must cover every element's difference from the chain's
// product in double, far into an animation (large angles) and under a scale that makes the later
// calls' errors larger. Catches a bound whose call error is not carried through the product before it.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <string>
#include <vector>

#include "case_name.h"
#include "snap/report/chain_rounding.h"

namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;

// One call as GL makes its matrix in float.
glm::mat4 FloatCall(const ChainEntry& entry) {
    const auto at = [&](std::size_t i) { return static_cast<float>(entry.arguments[i]); };
    if (entry.call == "glTranslatef") return glm::translate(glm::mat4(1.0F), {at(0), at(1), at(2)});
    if (entry.call == "glScalef") return glm::scale(glm::mat4(1.0F), {at(0), at(1), at(2)});
    // glRotatef about a unit axis: the angle in radians rounded to float, then its sine and cosine.
    const auto radians = static_cast<float>(entry.arguments[0] * kRadiansPerDegree);
    return glm::rotate(glm::mat4(1.0F), radians, glm::vec3{at(1), at(2), at(3)});
}

glm::dmat4 DoubleCall(const ChainEntry& entry) {
    const auto at = [&](std::size_t i) { return entry.arguments[i]; };
    if (entry.call == "glTranslatef") return glm::translate(glm::dmat4(1.0), {at(0), at(1), at(2)});
    if (entry.call == "glScalef") return glm::scale(glm::dmat4(1.0), {at(0), at(1), at(2)});
    return glm::rotate(glm::dmat4(1.0), at(0) * kRadiansPerDegree, glm::dvec3{at(1), at(2), at(3)});
}

ChainEntry Call(const char* call, std::vector<double> arguments) {
    return {call, std::move(arguments), 0, std::nullopt, std::nullopt};
}

struct ChainCase {
    const char* name;
    std::vector<ChainEntry> chain;
};
TOVREL_PRINT_CASE_AS_NAME(ChainCase)

const ChainCase kChainCases[] = {
    {"TurnFarIntoTheAnimation", {Call("glTranslatef", {0, 0, -5}), Call("glRotatef", {123456.7, 0, 1, 0})}},
    {"TurnUnderALargeScale",
     {Call("glScalef", {1000, 1000, 1000}), Call("glRotatef", {98765.4, 0, 0, 1}),
      Call("glTranslatef", {0.1, 0.2, 0.3})}},
    {"TwoTurnsAndAMove",
     {Call("glRotatef", {654321.5, 1, 0, 0}), Call("glTranslatef", {40, -30, 7}),
      Call("glRotatef", {333333.3, 0, 1, 0}), Call("glScalef", {3, 0.5, 2})}},
};

class ChainRoundingBoundTest : public testing::TestWithParam<ChainCase> {};

TEST_P(ChainRoundingBoundTest, CoversTheChainWorkedOutInFloat) {
    const std::vector<ChainEntry>& chain = GetParam().chain;
    glm::mat4 in_float(1.0F);
    glm::dmat4 in_double(1.0);
    for (const ChainEntry& entry : chain) {
        in_float = in_float * FloatCall(entry);
        in_double = in_double * DoubleCall(entry);
    }
    const glm::dmat4 bound = ChainRoundingBound(glm::dmat4(1.0), chain);
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            const double difference =
                std::fabs(static_cast<double>(in_float[column][row]) - in_double[column][row]);
            EXPECT_LE(difference, bound[column][row]) << "row " << row + 1 << ", column " << column + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Chains, ChainRoundingBoundTest, testing::ValuesIn(kChainCases), CaseName());

// gluLookAt as GLU makes it: the frame's axes worked out in float, multiplied in, then glTranslated by
// the eye, whose product GL forms in float too.
glm::mat4 FloatLookAt(const std::vector<double>& a) {
    const auto v = [&](std::size_t i) {
        return glm::vec3{static_cast<float>(a[i]), static_cast<float>(a[i + 1]),
                         static_cast<float>(a[i + 2])};
    };
    const glm::vec3 forward = glm::normalize(glm::vec3{
        static_cast<float>(a[3] - a[0]), static_cast<float>(a[4] - a[1]), static_cast<float>(a[5] - a[2])});
    const glm::vec3 side = glm::normalize(glm::cross(forward, v(6)));
    const glm::vec3 up = glm::cross(side, forward);
    glm::mat4 axes(1.0F);
    for (int i = 0; i < 3; ++i) {
        axes[i][0] = side[i];
        axes[i][1] = up[i];
        axes[i][2] = -forward[i];
    }
    return glm::translate(axes, -v(0));
}

// A gluLookAt's translation column is formed in float from its axes and the eye, whose terms can be
// far larger than their sum where they cancel: bounded by the size of the column alone, this one was
// 1.1e-06 off against a bound of 2.5e-07, and "chain explains the matrix" failed a right scene whose
// chain holds such a gluLookAt (one after the camera's, say).
TEST(ChainRoundingBoundTest, CoversALookAtWhoseTranslationCancels) {
    const std::vector<double> look = {-7.4, -10.599, 50, 0.3, 1.1, -0.2, 0, 1, 0};
    const glm::mat4 in_float = FloatLookAt(look);
    const glm::dmat4 in_double = glm::lookAt(glm::dvec3{look[0], look[1], look[2]},
                                             {look[3], look[4], look[5]}, {look[6], look[7], look[8]});
    const glm::dmat4 bound = ChainRoundingBound(glm::dmat4(1.0), {Call("gluLookAt", look)});
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            const double difference =
                std::fabs(static_cast<double>(in_float[column][row]) - in_double[column][row]);
            EXPECT_LE(difference, bound[column][row]) << "row " << row + 1 << ", column " << column + 1;
        }
    }
}

// The same over a grid of eyes round two centres, each element of each look-at against its bound.
TEST(ChainRoundingBoundTest, CoversEveryLookAtOfAGridOfEyes) {
    int outside = 0;
    int checked = 0;
    for (const glm::dvec3 centre : {glm::dvec3{0.3, 1.1, -0.2}, glm::dvec3{-12.5, 4.0, 7.25}}) {
        for (int i = 0; i < 14; ++i) {
            for (int j = 0; j < 13; ++j) {
                for (int k = 0; k < 15; ++k) {
                    const double x = -50.0 + 7.3 * i;
                    const double y = -50.0 + 7.9 * j;
                    const double z = -50.0 + 6.7 * k;
                    const glm::dvec3 forward = centre - glm::dvec3{x, y, z};
                    if (glm::length(glm::cross(forward, {0, 1, 0})) < 1e-3) continue;  // Up along the sight.
                    const std::vector<double> look = {x, y, z, centre.x, centre.y, centre.z, 0, 1, 0};
                    const glm::mat4 in_float = FloatLookAt(look);
                    const glm::dmat4 in_double = glm::lookAt(glm::dvec3{x, y, z}, centre, {0, 1, 0});
                    const glm::dmat4 bound = ChainRoundingBound(glm::dmat4(1.0), {Call("gluLookAt", look)});
                    for (int column = 0; column < 4; ++column) {
                        for (int row = 0; row < 4; ++row, ++checked) {
                            const double difference = std::fabs(static_cast<double>(in_float[column][row]) -
                                                                in_double[column][row]);
                            if (difference > bound[column][row]) ++outside;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(checked, 80000);
    EXPECT_EQ(outside, 0) << "of " << checked << " elements";
}

}  // namespace
