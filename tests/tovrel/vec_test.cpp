// Vec: element-wise addition of every element, the last one included, that leaves its operands alone,
// and a layout that glVertex3fv can read. A sum that skips an element, or mixes up the operands, fails.
#include <type_traits>

#include <gtest/gtest.h>

#include "case_name.h"
#include "shell/vec.h"

namespace {

struct SumCase {
    const char* name;
    float a[3];
    float b[3];
    float sum[3];  // Worked out by hand; every value is exact in float.
};
TOVREL_PRINT_CASE_AS_NAME(SumCase)

// Rows with a non-zero value in each place, so that an element left out of the sum shows.
const SumCase kSumCases[] = {
    {"XAxisFromOrigin", {0.0f, 0.0f, 0.0f}, {20.0f, 0.0f, 0.0f}, {20.0f, 0.0f, 0.0f}},
    {"YAxisFromOrigin", {0.0f, 0.0f, 0.0f}, {0.0f, 20.0f, 0.0f}, {0.0f, 20.0f, 0.0f}},
    {"ZAxisFromOrigin", {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 20.0f}, {0.0f, 0.0f, 20.0f}},
    {"EveryElementDiffers", {1.5f, -2.0f, 3.0f}, {0.5f, 4.0f, 7.25f}, {2.0f, 2.0f, 10.25f}},
    {"FromAnOffsetOrigin", {1.0f, 2.0f, 3.0f}, {20.0f, 20.0f, 20.0f}, {21.0f, 22.0f, 23.0f}},
    {"NegativeOperands", {-1.0f, -2.0f, -3.0f}, {-4.0f, -8.0f, -16.0f}, {-5.0f, -10.0f, -19.0f}},
    {"CancelsToZero", {5.0f, -6.0f, 7.0f}, {-5.0f, 6.0f, -7.0f}, {0.0f, 0.0f, 0.0f}},
};

class VecSumTest : public testing::TestWithParam<SumCase> {};

TEST_P(VecSumTest, AddsEveryElementAndLeavesOperandsUnchanged) {
    const SumCase& row = GetParam();
    const Vec<float, 3> a{{row.a[0], row.a[1], row.a[2]}};
    const Vec<float, 3> b{{row.b[0], row.b[1], row.b[2]}};
    const Vec<float, 3> sum = a + b;
    const Vec<float, 3> swapped = b + a;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sum.elements[i], row.sum[i]) << "element " << i;
        EXPECT_EQ(swapped.elements[i], row.sum[i]) << "element " << i << ", operands swapped";
        EXPECT_EQ(a.elements[i], row.a[i]) << "left operand, element " << i;
        EXPECT_EQ(b.elements[i], row.b[i]) << "right operand, element " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Sums, VecSumTest, testing::ValuesIn(kSumCases), CaseName());

TEST(VecTest, AddsIntoItself) {
    Vec<float, 3> a{{1.5f, -2.0f, 3.0f}};
    const Vec<float, 3> b{{0.5f, 4.0f, -1.0f}};
    a = a + b;
    EXPECT_EQ(a.elements[0], 2.0f);
    EXPECT_EQ(a.elements[1], 2.0f);
    EXPECT_EQ(a.elements[2], 2.0f);
}

TEST(VecTest, IsThreeConsecutiveFloats) {
    static_assert(sizeof(Vec<float, 3>) == 3 * sizeof(float));
    static_assert(std::is_standard_layout_v<Vec<float, 3>>);
    static_assert(std::is_trivially_copyable_v<Vec<float, 3>>);
    const Vec<float, 3> v{{1.0f, 2.0f, 3.0f}};
    const float* first = reinterpret_cast<const float*>(&v);
    EXPECT_EQ(first[0], 1.0f);
    EXPECT_EQ(first[1], 2.0f);
    EXPECT_EQ(first[2], 3.0f);
}

}  // namespace
