// Vec: element-wise addition that leaves its operands alone, and a layout that glVertex3fv can read.
#include <type_traits>

#include <gtest/gtest.h>

#include "shell/vec.h"

namespace {

// Adding to a zero origin must give back the axis itself, here (20, 0, 0). These values are exact
// in float, so plain equality is enough.
TEST(VecTest, AddsElementwiseAndLeavesOperandsUnchanged) {
    const Vec<float, 3> origin{{0.0f, 0.0f, 0.0f}};
    const Vec<float, 3> axis{{20.0f, 0.0f, 0.0f}};
    const Vec<float, 3> end = origin + axis;
    EXPECT_EQ(end.elements[0], 20.0f);
    EXPECT_EQ(end.elements[1], 0.0f);
    EXPECT_EQ(end.elements[2], 0.0f);
    EXPECT_EQ(origin.elements[0], 0.0f);
    EXPECT_EQ(axis.elements[0], 20.0f);
}

TEST(VecTest, AddsEveryElement) {
    Vec<float, 3> a{{1.5f, -2.0f, 3.0f}};
    const Vec<float, 3> b{{0.5f, 4.0f, -3.0f}};
    // The left operand is also the destination. No element's sum is zero plus something, so a
    // skipped one shows: 1.5 + 0.5 = 2, -2 + 4 = 2, 3 - 3 = 0.
    a = a + b;
    EXPECT_EQ(a.elements[0], 2.0f);
    EXPECT_EQ(a.elements[1], 2.0f);
    EXPECT_EQ(a.elements[2], 0.0f);
}

TEST(VecTest, IsThreeConsecutiveFloats) {
    static_assert(sizeof(Vec<float, 3>) == 3 * sizeof(float));
    static_assert(std::is_standard_layout_v<Vec<float, 3>>);
    static_assert(std::is_trivially_copyable_v<Vec<float, 3>>);
    const Vec<float, 3> v{{1.0f, 2.0f, 3.0f}};
    // Standard layout puts the first member at the object's own address, so this pointer starts at
    // element 0.
    const float* first = reinterpret_cast<const float*>(&v);
    EXPECT_EQ(first[0], 1.0f);
    EXPECT_EQ(first[2], 3.0f);
}

}  // namespace
