// The catalogue maps every test number to its scene callback: 1 to 21 to Display1 to Display21, every
// other number to the default scene.
#include <climits>

#include <gtest/gtest.h>

#include "tovrel.h"

namespace {

TEST(CatalogueTest, NumbersOneToTwentyOneSelectTheirScene) {
    const SceneCallback numbered[] = {
        Display1,  Display2,  Display3,  Display4,  Display5,  Display6,  Display7,
        Display8,  Display9,  Display10, Display11, Display12, Display13, Display14,
        Display15, Display16, Display17, Display18, Display19, Display20, Display21,
    };
    for (int number = 1; number <= 21; ++number) {
        EXPECT_EQ(SceneForNumber(number), numbered[number - 1]) << "test number " << number;
    }
}

TEST(CatalogueTest, OtherNumbersSelectTheDefaultScene) {
    for (const int number : {0, -1, -3, 22, 23, 100, INT_MAX, INT_MIN}) {
        EXPECT_EQ(SceneForNumber(number), Display) << "test number " << number;
    }
}

}  // namespace
