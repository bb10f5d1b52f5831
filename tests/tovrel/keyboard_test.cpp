// Keys: Esc and lower-case q end the program with status 0; every other key, upper-case Q included,
// is ignored and the program goes on.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tovrel.h"

namespace {

TEST(KeyboardDeathTest, EscapeEndsWithStatusZero) {
    EXPECT_EXIT(Keyboard(27, 0, 0), testing::ExitedWithCode(0), "");
}

TEST(KeyboardDeathTest, LowerCaseQEndsWithStatusZero) {
    EXPECT_EXIT(Keyboard('q', 10, 20), testing::ExitedWithCode(0), "");
}

// In a child process: a key that wrongly ends the program, with any status, ends the child before it
// reaches its own distinctive status.
TEST(KeyboardDeathTest, OtherKeysAreIgnored) {
    constexpr int kSurvivedEveryKey = 42;
    const auto press_every_other_key = [] {
        for (int key = 0; key < 256; ++key) {
            if (key == 27 || key == 'q') continue;
            Keyboard(static_cast<unsigned char>(key), 0, 0);
        }
        std::exit(kSurvivedEveryKey);
    };
    EXPECT_EXIT(press_every_other_key(), testing::ExitedWithCode(kSurvivedEveryKey), "");
}

}  // namespace
