// A scene with a mistake gets the same frames from tovrel-snap as from the program: the scenes of
// misbehaving_scenes.cpp sit in the open slots of a copy of the tool, and one that never clears, or
// clears depth on some frames only, gives the same pixels as drawing every frame in full. Catches
// cheap frames that lose a trail or the depth an earlier frame left.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <string>
#include <vector>

#include "case_name.h"
#include "snap_helpers.h"
#include "view.h"

namespace {

constexpr char kOutput[] = "{out}";  // Stands for a file in the run's folder.

std::vector<std::string> WithOutput(std::vector<std::string> arguments, const std::string& path) {
    for (std::string& argument : arguments) {
        if (argument == kOutput) argument = path;
    }
    arguments.insert(arguments.begin(), TOVREL_MISBEHAVING_SNAP);
    return arguments;
}

SnapResult RunMisbehaving(
    const std::vector<std::string>& arguments, const TemporaryFolder& folder,
    const std::vector<std::pair<std::string, std::optional<std::string>>>& environment = {}) {
    std::vector<std::string> tool_arguments = WithOutput(arguments, folder.File("out"));
    const std::string program = tool_arguments.front();
    tool_arguments.erase(tool_arguments.begin());
    return RunProgram(program, {tool_arguments, folder.Path(), environment}, std::chrono::seconds(60));
}

// Each frame of these scenes draws over the ones before, as the program shows them: what frame 20
// shows (frame 18 as the GIF's first) comes from earlier frames too.
struct TrailCase {
    const char* name;
    std::vector<std::string> arguments;
    bool gif;
    glm::dvec3 probe;  // A world point whose pixel shows what an earlier frame left.
    bool lit_red;      // Red: an earlier frame's cube; white: a cube hidden by an earlier frame's depth.
};
TOVREL_PRINT_CASE_AS_NAME(TrailCase)

// The cubes have edge 2 and move one unit a frame; each probe is on the part of a face that no other
// cube covers.
const TrailCase kTrailCases[] = {
    // Scene 17 never clears: frame 1's cube at x = -10 is still there.
    {"NeverClears", {"17", "--frame", "20", "-o", kOutput}, false, {-10.5, 0, 1}, true},
    {"NeverClearsInAGif", {"17", "--frames", "18:20", "--gif", kOutput}, true, {-10.5, 0, 1}, true},
    // Scene 21 clears on frame 1 only: its cube at y = -10 is still there.
    {"ClearsOnFrameOneOnly", {"21", "--frame", "20", "-o", kOutput}, false, {0, -10.5, 1}, true},
    // Scene 16 leaves frame 19's depth to frame 20, whose cube one unit further away it hides.
    {"ClearsDepthOnOddFramesOnly", {"16", "--frame", "20", "-o", kOutput}, false, {-8, 0, -9}, false},
};

class SnapTrailTest : public testing::TestWithParam<TrailCase> {};

TEST_P(SnapTrailTest, EqualsEveryFrameDrawnInFull) {
    const TrailCase& row = GetParam();
    const TemporaryFolder cheap_folder;
    const TemporaryFolder full_folder;
    const SnapResult cheap = RunMisbehaving(row.arguments, cheap_folder);
    const SnapResult full = RunMisbehaving(row.arguments, full_folder, {{"TOVREL_SNAP_FULL_FRAMES", "1"}});
    ASSERT_EQ(cheap.ending.status, 0) << cheap.error;
    ASSERT_EQ(full.ending.status, 0) << full.error;
    EXPECT_EQ(cheap.error, "");
    Frame picture;
    Frame reference;
    if (row.gif) {
        const std::optional<GifFile> cheap_gif = ReadGif(cheap_folder.File("out"));
        const std::optional<GifFile> full_gif = ReadGif(full_folder.File("out"));
        ASSERT_TRUE(cheap_gif && full_gif);
        picture = cheap_gif->first;
        reference = full_gif->first;
    } else {
        const std::optional<Frame> cheap_png = ReadPng(cheap_folder.File("out"));
        const std::optional<Frame> full_png = ReadPng(full_folder.File("out"));
        ASSERT_TRUE(cheap_png && full_png);
        picture = *cheap_png;
        reference = *full_png;
    }
    ASSERT_EQ(picture.rgb.size(), reference.rgb.size());
    int differing = 0;
    for (std::size_t i = 0; i < picture.rgb.size(); i += 3) {
        differing += picture.rgb[i] != reference.rgb[i] || picture.rgb[i + 1] != reference.rgb[i + 1] ||
                             picture.rgb[i + 2] != reference.rgb[i + 2]
                         ? 1
                         : 0;
    }
    EXPECT_EQ(differing, 0) << "pixels that differ from every frame drawn in full";
    const WindowPoint at = Project(StandardView(), row.probe);
    if (row.lit_red) {
        EXPECT_TRUE(PixelIsLitRed(picture, at.x, at.y)) << "an earlier frame's cube is gone";
    } else {
        EXPECT_TRUE(PixelIs(picture, at.x, at.y, kWhite)) << "the earlier frame's depth is gone";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SnapTrailTest, testing::ValuesIn(kTrailCases), CaseName());

}  // namespace
