#include "snap/report/chain_rounding.h"

#include <cfloat>
#include <cmath>

namespace {

// One rounding of float arithmetic is at most half an ulp of the result, u = FLT_EPSILON / 2. An element
// of a 4 x 4 product is a sum of four products, which float arithmetic computes with at most
// gamma_4 = 4u / (1 - 4u) of the sum of the terms' magnitudes (Higham, Accuracy and Stability of
// Numerical Algorithms, 3.5). Implementations may also fold a call's matrix into the current one with
// fused or reordered operations: twice gamma_4 covers both.
constexpr double kUnitRoundoff = FLT_EPSILON / 2.0;
constexpr double kProductRounding = 2.0 * (4.0 * kUnitRoundoff / (1.0 - 4.0 * kUnitRoundoff));
// A call's own matrix, made by GL in float from its arguments: sines and cosines rounded to float, the
// axis normalised, products of them (a rotation's element is up to three such roundings of values at
// most 1); a loaded double matrix rounded to float once. Eight roundings cover each.
constexpr double kCallRounding = 8.0 * kUnitRoundoff;

glm::dmat4 Magnitudes(const glm::dmat4& matrix) {
    glm::dmat4 magnitudes(0.0);
    for (int column = 0; column < 4; ++column) magnitudes[column] = glm::abs(matrix[column]);
    return magnitudes;
}

// The absolute error of the elements of a call made of sines, cosines or unit vectors worked out in
// float (a cosine of 90 degrees is not 0 in float), none for other calls. A rotation's sine and cosine
// are of its angle in radians rounded to float, off by up to u times the angle: at 10^5 degrees, 10^-4.
// An element of the rotation is the cosine and sine times the axis's unit values, summed, at most
// twice that.
double UnitValueError(const ChainEntry& entry) {
    if (entry.call == "gluLookAt") return kCallRounding;
    if (entry.call.rfind("glRotate", 0) != 0 || entry.arguments.empty()) return 0.0;
    constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
    return kCallRounding + 2.0 * kUnitRoundoff * std::fabs(entry.arguments[0] * kRadiansPerDegree);
}

// The error GL may make in a call's own matrix, element by element.
glm::dmat4 CallError(const ChainEntry& entry, const glm::dmat4& matrix) {
    glm::dmat4 error = kCallRounding * Magnitudes(matrix);
    const double unit_value_error = UnitValueError(entry);
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) error[column][row] += unit_value_error;
    }
    // gluLookAt's translation is its axes times the eye, summed in float: the terms, not their sum
    // (which cancels where the eye lies near the line of sight through the origin), set its error.
    if (entry.call == "gluLookAt" && entry.arguments.size() >= 3) {
        const glm::dvec3 eye =
            glm::abs(glm::dvec3(entry.arguments[0], entry.arguments[1], entry.arguments[2]));
        for (int row = 0; row < 3; ++row) {
            double terms = 0.0;
            for (int axis = 0; axis < 3; ++axis) terms += std::fabs(matrix[axis][row]) * eye[axis];
            error[3][row] +=
                (kCallRounding + kProductRounding) * terms + unit_value_error * (eye.x + eye.y + eye.z);
        }
    }
    return error;
}

}  // namespace

// First-order propagation: with P the exact product so far and B the bound of GL's error in it, a call
// of matrix M and own error E gives P M, whose float product errs by at most
// B |M| + |P| E + kProductRounding |P| |M| element by element (|.| the magnitudes).
glm::dmat4 ChainRoundingBound(const glm::dmat4& base, const std::vector<ChainEntry>& entries) {
    glm::dmat4 product = base;
    glm::dmat4 bound(0.0);
    for (const ChainEntry& entry : entries) {
        const glm::dmat4 matrix = CallMatrix(entry.call, entry.arguments);
        const glm::dmat4 magnitudes = Magnitudes(matrix);
        const glm::dmat4 product_magnitudes = Magnitudes(product);
        bound = bound * magnitudes + product_magnitudes * CallError(entry, matrix) +
                kProductRounding * (product_magnitudes * magnitudes);
        product = product * matrix;
    }
    return bound;
}
