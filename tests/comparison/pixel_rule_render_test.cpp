// The pixel rule on real renders: scenes 4 and 6 with their rotations given to glMultMatrixf agree
// with the built-in scenes in frames where lone pixels of an edge land apart, and the smallest real
// mistakes differ by their pixels alone: a tilt one degree off, a spin one frame late (at frame 1,
// where it moves an edge by under a pixel), a small cube missing far away. Then the tool's own
// verdict over frames, with the default and with --pixel-specks 0; and two arms whose bases are cut at
// two heights, told apart by their pixels alone, which lie in the base.
// Catches a rule that fails equal solids drawn another way, or lets a turn, a late frame or a missing
// solid through on the pixels, and pixels named on the wrong solid (or on none, as when the rectangles'
// rows are counted from the other end).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "case_name.h"
#include "snap/comparison/frame_comparison.h"
#include "snap_helpers.h"

namespace {

ToolRun RasterScenes(const std::vector<std::string>& arguments) {
    return RunTool(TOVREL_RASTER_SCENES, arguments);
}

// Rows from the bottom as ReadPng keeps them: the rule groups pixels the same way up or down.
Image AsImage(const Frame& frame) {
    Image image;
    image.width = frame.width;
    image.height = frame.height;
    image.rgb.assign(frame.rgb.begin(), frame.rgb.end());
    return image;
}

// The pictures of each scene's frames, written once by the tool with --explain --pictures.
class RenderedFrames : public testing::Test {
protected:
    static void SetUpTestSuite() {
        shared_folder = std::make_unique<TemporaryFolder>();
        // Frames 1 and 133 of the pillars; 48 and 50 of the arms.
        const std::pair<const char*, const char*> runs[] = {
            {"4", "1:133:132"}, {"10", "1:133:132"}, {"12", "1:133:132"}, {"13", "1:133:132"},
            {"6", "48:50:2"},   {"11", "48:50:2"},   {"14", "48:50:2"}};
        for (const auto& [scene, frames] : runs) {
            const std::string pictures = shared_folder->File(scene);
            ASSERT_TRUE(std::filesystem::create_directory(pictures));
            const ToolRun run =
                RasterScenes({scene, "--explain", "--frames", frames, "--pictures", pictures});
            ASSERT_EQ(run.status, 0) << run.error;
        }
    }
    static void TearDownTestSuite() { shared_folder.reset(); }

    static Image Picture(const std::string& scene, int frame) {
        const std::optional<Frame> read =
            ReadPng(shared_folder->File(scene) + "/" + std::to_string(frame) + ".png");
        EXPECT_TRUE(read) << "scene " << scene << ", frame " << frame;
        return read ? AsImage(*read) : Image{};
    }

    static std::unique_ptr<TemporaryFolder> shared_folder;
};
std::unique_ptr<TemporaryFolder> RenderedFrames::shared_folder;

struct RenderCase {
    const char* name;
    const char* here;
    const char* there;
    int frame;
    bool differs;
};
TOVREL_PRINT_CASE_AS_NAME(RenderCase)

const RenderCase kRenderCases[] = {
    {"PillarWithItsOwnMatricesAtALonePixel", "10", "4", 133, false},
    {"PillarWithItsOwnMatrices", "10", "4", 1, false},
    {"ArmWithItsOwnMatricesAtALonePixel", "11", "6", 50, false},
    {"TiltOneDegreeOff", "12", "4", 1, true},
    {"TiltOneDegreeOffLater", "12", "4", 133, true},
    {"SpinOneFrameLateMovingAnEdgeUnderAPixel", "13", "4", 1, true},
    {"SpinOneFrameLate", "13", "4", 133, true},
    {"SmallCubeMissingFarAway", "11", "14", 48, true},
    {"SmallCubeMissingFarAwayLater", "11", "14", 50, true},
};

class PixelRuleRenderTest : public RenderedFrames, public testing::WithParamInterface<RenderCase> {};

TEST_P(PixelRuleRenderTest, EqualSolidsAgreeAndTheSmallestMistakesDiffer) {
    const RenderCase& row = GetParam();
    const Image here = Picture(row.here, row.frame);
    const Image there = Picture(row.there, row.frame);
    const PixelComparison pixels = ComparePixels(here, there, PixelRule{});
    EXPECT_EQ(pixels.differing > 0, row.differs) << pixels.differing << " pixels count";
    if (row.differs) {
        EXPECT_EQ(pixels.differing, ComparePixels(here, there, {0, 0}).differing) << "every one counts";
    } else {
        EXPECT_LE(pixels.specks, 2) << "as measured: a pixel or two alone";
    }
}

TEST_F(RenderedFrames, FramesChosenHoldLonePixelsThatDifferWhenEveryPixelCounts) {
    for (const auto& [here, there, frame] : {std::tuple{"10", "4", 133}, std::tuple{"11", "6", 50}}) {
        const PixelComparison every = ComparePixels(Picture(here, frame), Picture(there, frame), {0, 0});
        EXPECT_GT(every.differing, 0) << "scene " << here << ", frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Renders, PixelRuleRenderTest, testing::ValuesIn(kRenderCases), CaseName());

TEST(PixelRuleToolTest, EqualChainAgreesOverFramesUnlessEveryPixelCounts) {
    const ToolRun agreeing = RasterScenes({"10", "--frames", "131:135", "--against", "4"});
    EXPECT_EQ(agreeing.status, 0) << agreeing.out << agreeing.error;
    EXPECT_EQ(agreeing.out, "Scene 10 against scene 4: 5 frames compared, all agree.\n");
    const ToolRun strict =
        RasterScenes({"10", "--frames", "131:135", "--against", "4", "--pixel-specks", "0"});
    EXPECT_EQ(strict.status, 3);
    EXPECT_EQ(strict.out.rfind("frame 133: solids agree; 1 pixel differs, at (", 0), 0U) << strict.out;
    // A spin one frame late that the figures let through at --tolerance 0.1 is still told by its pixels.
    const ToolRun late = RasterScenes({"13", "--frame", "1", "--against", "4", "--tolerance", "0.1"});
    EXPECT_EQ(late.status, 3);
    EXPECT_EQ(late.out.rfind("frame 1: solids agree; ", 0), 0U) << late.out;
}

TEST(PixelRuleToolTest, PixelsOfABaseCutAtAnotherHeightAreNamedOnTheBase) {
    const ToolRun text = RasterScenes({"15", "--frame", "1", "--against", "16"});
    EXPECT_EQ(text.status, 3) << text.error;
    const std::string named = "; all of them in the rectangle of solid 1 (cube, edge 2)\n";
    EXPECT_EQ(text.out.rfind("frame 1: solids agree; ", 0), 0U) << text.out;
    EXPECT_NE(text.out.find(" pixels differ, the first at ("), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(named), std::string::npos) << text.out;
    const ToolRun json = RasterScenes({"15", "--frame", "1", "--against", "16", "--json"});
    const nlohmann::json document = nlohmann::json::parse(json.out, nullptr, false);
    ASSERT_FALSE(document.is_discarded()) << json.out;
    ASSERT_EQ(document["differences"].size(), 1U) << json.out;
    EXPECT_EQ(document["differences"][0].value("what", ""), "pixels");
    EXPECT_EQ(document["differences"][0].value("solid", 0), 1);
    ASSERT_EQ(document["findings"].size(), 1U) << json.out;
    EXPECT_EQ(document["findings"][0].value("solid", 0), 1);
}

}  // namespace
