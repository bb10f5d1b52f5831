// Which scenes keep themselves on screen: with the scene registered and the event loop pumped,
// still scenes are drawn only when the window needs drawing, animated ones on every pass.
#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include "case_name.h"
#include "tovrel.h"

namespace {

SceneCallback scene_under_test = nullptr;
int scene_calls = 0;

void CountingScene() {
    ++scene_calls;
    scene_under_test();
}

struct RedisplayCase {
    const char* name;
    int test_number;
    bool animated;
};
TOVREL_PRINT_CASE_AS_NAME(RedisplayCase)

const RedisplayCase kRedisplayCases[] = {
    {"CubeOnTheGround", 1, false}, {"Pillar", 2, false},
    {"OpenSlot", 8, false},        {"SpinningPillar", 3, true},
    {"TiltedPillar", 4, true},     {"RaisedArm", 5, true},
    {"ArmOnBase", 6, true},        {"ArmOnBaseOnItsSide", 7, true},
    {"WalkingFigure", 9, true},    {"DefaultScene", 0, true},
};

class RedisplayTest : public testing::TestWithParam<RedisplayCase> {};

TEST_P(RedisplayTest, DrawsOnceOrOnEveryPass) {
    constexpr int kPasses = 30;
    Init();
    scene_under_test = SceneForNumber(GetParam().test_number);
    glutDisplayFunc(CountingScene);
    glutPostRedisplay();  // The window needs drawing once, as after an expose.

    for (int pass = 0; pass < kPasses; ++pass) glutMainLoopEvent();

    if (GetParam().animated) {
        EXPECT_EQ(scene_calls, kPasses) << "an animated scene must ask to be drawn again every time";
    } else {
        EXPECT_EQ(scene_calls, 1) << "a still scene must be drawn only when the window needs it";
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Scenes, RedisplayTest, testing::ValuesIn(kRedisplayCases), CaseName());

}  // namespace
