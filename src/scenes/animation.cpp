/*
 * Turns whole-degree counters into joint angles, with hip and knee driven by the same cosine.
 */
#include "scenes/animation.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kFullTurn = 360;
constexpr int kHalfTurn = 180;

}  // namespace

int AdvanceDegrees(int degrees, int step, int headroom) {
    // Subtracting from INT_MAX keeps the test itself from overflowing: with step 2 and headroom
    // 180 the limit is 2147483465, so 2147483466 drops to 306 and returns 308.
    if (degrees > std::numeric_limits<int>::max() - step - headroom) {
        degrees %= kFullTurn;
    }
    return degrees + step;
}

float GaitCosine(int phase) { return static_cast<float>(std::cos(phase * kPi / 180.0)); }

float SwingDegrees(float gait_cosine) { return gait_cosine * 45.0f; }

bool KneeBends(int phase) { return phase % kFullTurn > kHalfTurn; }

float KneeDegrees(float gait_cosine) {
    return static_cast<float>((1.0 - std::fabs(static_cast<double>(gait_cosine))) * 90.0);
}
