// The scene guard in this process: a fatal signal outside any scene call is the tool's own crash,
// "crashed (segmentation fault)" and 128 + the signal, never the scene's end (status 5).
// Catches the tool's own crash told with the bare signal number or blamed on the scene.
#include <gtest/gtest.h>
#include <signal.h>

#include "snap/scene_run/scene_guard.h"

namespace {

struct CrashCase {
    const char* name;
    int signal_number;
    const char* line;
};

const CrashCase kCrashCases[] = {
    {"SegmentationFault", SIGSEGV, "tovrel-snap: crashed \\(segmentation fault\\)"},
    {"Aborted", SIGABRT, "tovrel-snap: crashed \\(aborted\\)"},
};

class SceneGuardDeathTest : public testing::TestWithParam<CrashCase> {};

TEST_P(SceneGuardDeathTest, CrashOutsideASceneCallIsTheToolsOwn) {
    const CrashCase& row = GetParam();
    EXPECT_EXIT(
        {
            const SceneGuard guard(10, ScenePrinting::kToStandardError);
            raise(row.signal_number);
        },
        testing::ExitedWithCode(128 + row.signal_number), row.line);
}

INSTANTIATE_TEST_SUITE_P(Signals, SceneGuardDeathTest, testing::ValuesIn(kCrashCases),
                         [](const testing::TestParamInfo<CrashCase>& row) {
                             return std::string(row.param.name);
                         });

}  // namespace
