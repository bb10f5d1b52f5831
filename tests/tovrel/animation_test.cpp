// The rules behind the animation, without GL: the walking figure's swing and knee at each gait phase,
// and the angle counters, which must keep every value exact until they would overflow and then step
// back by whole turns so that the picture goes on unchanged.
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "case_name.h"
#include "scenes/animation.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int kIntMax = std::numeric_limits<int>::max();

struct GaitCase {
    const char* name;
    int phase;
    double swing_degrees;  // 45 cos(phase)
    bool knee_bends;
    double knee_degrees;  // (1 - |cos(phase)|) 90, when the knee bends
};
TOVREL_PRINT_CASE_AS_NAME(GaitCase)

// Expected values worked out by hand from the cosine of each phase.
const GaitCase kGaitCases[] = {
    {"Phase0", 0, 45.0, false, 0.0},
    {"Phase2", 2, 44.972590, false, 0.0},
    {"Phase90", 90, 0.0, false, 0.0},
    {"Phase180StraightKnee", 180, -45.0, false, 0.0},
    {"Phase181", 181, -44.993146, true, 0.013707},
    {"Phase182", 182, -44.972590, true, 0.054826},
    {"Phase270KneeAtRightAngle", 270, 0.0, true, 90.0},
    {"Phase358", 358, 44.972590, true, 0.054826},
    {"Phase359", 359, 44.993146, true, 0.013707},
    {"Phase360", 360, 45.0, false, 0.0},
    {"Phase362", 362, 44.972590, false, 0.0},
    {"Phase450", 450, 0.0, false, 0.0},
    {"Phase542", 542, -44.972590, true, 0.054826},
    {"NegativePhaseStraightKnee", -90, 0.0, false, 0.0},
    {"NegativeBackSwingStraightKnee", -270, 0.0, false, 0.0},
};

class GaitTest : public testing::TestWithParam<GaitCase> {};

TEST_P(GaitTest, SwingsAndBendsTheKneeByPhase) {
    const GaitCase& gait = GetParam();
    const float c = GaitCosine(gait.phase);
    EXPECT_NEAR(SwingDegrees(c), gait.swing_degrees, 1e-5);
    EXPECT_EQ(KneeBends(gait.phase), gait.knee_bends);
    if (gait.knee_bends) {
        EXPECT_NEAR(KneeDegrees(c), gait.knee_degrees, 1e-5);
    }
}

INSTANTIATE_TEST_SUITE_P(Phases, GaitTest, testing::ValuesIn(kGaitCases), CaseName());

// The cosine is taken in double and kept as float; the knee angle is formed in double from that float
// and rounded once. A single-precision cosine or knee formula differs from these in the last bits.
TEST(GaitPrecisionTest, RoundsToFloatOnceFromDouble) {
    for (int phase = -720; phase <= 720; ++phase) {
        const float c = GaitCosine(phase);
        ASSERT_EQ(c, static_cast<float>(std::cos(static_cast<double>(phase) * kPi / 180.0)))
            << "phase " << phase;
        ASSERT_EQ(SwingDegrees(c), c * 45.0f) << "phase " << phase;
        ASSERT_EQ(KneeDegrees(c), static_cast<float>((1.0 - std::fabs(static_cast<double>(c))) * 90.0))
            << "phase " << phase;
    }
}

struct LargePhaseCase {
    const char* name;
    int phase;
};
TOVREL_PRINT_CASE_AS_NAME(LargePhaseCase)

// The gait counter runs for days before it steps back: phases that a float holds only to the nearest
// even number or coarser.
const LargePhaseCase kLargePhaseCases[] = {
    {"FirstPhaseAFloatRounds", 16777217},  // 2^24 + 1: 137 degrees
    {"AboveTwoToThe25", 33554433},         // 2^25 + 1: 273 degrees
    {"BelowTwoToThe26", 67108861},         // 181 degrees
    {"BillionAndOne", 1000000001},         // 281 degrees
    {"IntMax", kIntMax},                   // 127 degrees
    {"IntMaxLessNinety", kIntMax - 90},    // 37 degrees
};

class LargePhaseTest : public testing::TestWithParam<LargePhaseCase> {};

// The cosine belongs to the phase's own angle, its remainder by 360: a phase that passes through a float
// on its way to the cosine lands on a neighbouring degree and moves the limbs.
TEST_P(LargePhaseTest, KeepsTheAngleOfTheExactPhase) {
    const int phase = GetParam().phase;
    const double angle = static_cast<double>(phase % 360) * kPi / 180.0;
    // Double-precision rounding of the full argument (about 4e7 radians at INT_MAX) is below 1e-8.
    EXPECT_NEAR(GaitCosine(phase), std::cos(angle), 1e-6) << "phase " << phase;
}

INSTANTIATE_TEST_SUITE_P(Phases, LargePhaseTest, testing::ValuesIn(kLargePhaseCases), CaseName());

TEST(AdvanceDegreesTest, StepsExactlyAwayFromTheLimit) {
    EXPECT_EQ(AdvanceDegrees(0, 1), 1);
    EXPECT_EQ(AdvanceDegrees(359, 1), 360);
    EXPECT_EQ(AdvanceDegrees(1000000, 2, 180), 1000002);
    EXPECT_EQ(AdvanceDegrees(kIntMax - 1, 1), kIntMax);
    EXPECT_EQ(AdvanceDegrees(kIntMax - 182, 2, 180), kIntMax - 180);
}

// Near the limit the counter keeps its angle (the same remainder by 360 as the exact sum), never
// passes INT_MAX even with the headroom added, and stays exact wherever the exact sum would fit.
TEST(AdvanceDegreesTest, StepsBackByWholeTurnsOnlyWhereItWouldOverflow) {
    struct Counter {
        int step;
        int headroom;
    };
    for (const Counter counter : {Counter{1, 0}, Counter{2, 180}}) {
        for (std::int64_t degrees = kIntMax - 800; degrees <= kIntMax - counter.headroom; ++degrees) {
            const std::int64_t exact = degrees + counter.step;
            const std::int64_t advanced =
                AdvanceDegrees(static_cast<int>(degrees), counter.step, counter.headroom);
            ASSERT_LE(advanced + counter.headroom, kIntMax) << "from " << degrees;
            ASSERT_GE(advanced, 0) << "from " << degrees;
            ASSERT_EQ((exact - advanced) % 360, 0) << "from " << degrees;
            if (exact + counter.headroom <= kIntMax) {
                ASSERT_EQ(advanced, exact) << "from " << degrees;
            }
        }
    }
    EXPECT_EQ(AdvanceDegrees(kIntMax, 1), 128);  // INT_MAX + 1 is 5965232 turns and 128 degrees.
}

}  // namespace
