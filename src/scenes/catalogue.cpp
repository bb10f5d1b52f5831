// The scene catalogue: one table from test number to scene callback.
#include <iterator>

#include "tovrel.h"

namespace {

// Slot 0 holds the default scene, which also stands for every number outside 1 to 21.
constexpr SceneCallback kScenes[] = {
    Display,   Display1,  Display2,  Display3,  Display4,  Display5,  Display6,  Display7,
    Display8,  Display9,  Display10, Display11, Display12, Display13, Display14, Display15,
    Display16, Display17, Display18, Display19, Display20, Display21,
};
constexpr int kSceneCount = static_cast<int>(std::size(kScenes));

}  // namespace

SceneCallback SceneForNumber(int test_number) {
    if (test_number < 1 || test_number >= kSceneCount) {
        return kScenes[0];
    }
    return kScenes[test_number];
}
