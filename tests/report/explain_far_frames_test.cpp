// "chain explains the matrix" far into every animated built-in scene, to frame 10^6: GL makes the
// modelview in float, the tool its chains in double, and the difference grows with the angles and
// translations (at frame 5 568 of the walk and about 58 672 of the spinning scenes it passed 10^-4).
// The sample starts at 5 568 and steps by 53 104, so it holds 58 672; the scenes run side by side,
// each advancing to its frames cheaply. Catches a fixed tolerance, and a rounding bound that does not
// follow the values' size. That the bound still sees a hidden change is explain_chains_test's and
// explain_chain_replay_test's.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "program.h"
#include "snap_helpers.h"

namespace {

using std::chrono::minutes;

// The animated built-in scenes: 1 and 2 are still (frame 1 only), 8 is an open slot.
constexpr int kBuiltInScenes[] = {3, 4, 5, 6, 7, 9};
constexpr char kFarFrames[] = "5568:1000000:53104";
constexpr int kFarFrameCount = (1000000 - 5568) / 53104 + 1;

TEST(ExplainFarFramesTest, EveryAnimatedSceneIsExplainedByItsChainsToFrameOneMillion) {
    std::vector<std::unique_ptr<Program>> runs;
    for (const int scene : kBuiltInScenes) {
        runs.push_back(StartSnap(
            {{std::to_string(scene), "--explain", "--json", "--frames", kFarFrames, "--quiet"}, {}, {}}));
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const int scene = kBuiltInScenes[i];
        SCOPED_TRACE("scene " + std::to_string(scene));
        const std::optional<Ending> ending = runs[i]->WaitForEnd(minutes(10));
        ASSERT_TRUE(ending) << "still running after ten minutes";
        EXPECT_TRUE(ending->exited);
        EXPECT_EQ(ending->status, 0) << runs[i]->Stderr();
        const nlohmann::json report = nlohmann::json::parse(runs[i]->Stdout());
        ASSERT_EQ(report.at("frames").size(), static_cast<std::size_t>(kFarFrameCount));
        EXPECT_EQ(report.at("frames").at(1).at("frame"), 58672);
        for (const nlohmann::json& frame : report.at("frames")) {
            for (const nlohmann::json& check : frame.at("checks")) {
                if (check.at("name") != "chain explains the matrix") continue;
                EXPECT_EQ(check.at("ok"), true)
                    << "frame " << frame.at("frame") << ": " << check.at("detail").get<std::string>();
            }
        }
    }
}

}  // namespace
