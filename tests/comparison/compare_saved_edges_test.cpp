// tovrel-snap --against a file of saved figures at the edges of what it says before and while it
// compares, run for real: the line about a far frame for a file whose last frame is at the limit, one
// past it, or past it with --frames choosing fewer; the frames a file holds, named when a frame asked
// for is not there; a file whose last frame is cut off while it is compared; and --diff when every
// pixel agrees. Catches the far frame's limit moved or off by one, the line given whatever --frames
// chooses, the frames held named wrongly, a comparison that agrees over fewer frames than the file
// held when it was checked, a diff picture written with nothing to mark, and the frame of an open
// slot's end against a file left out.
#include <gtest/gtest.h>
#include <signal.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "case_name.h"
#include "program.h"
#include "snap_helpers.h"

namespace {

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// One frame report of a lone cube, in the shape --explain --json writes: scene 6 draws two solids, so
// that each frame compared differs and is written as soon as it is.
std::string FrameEntry(int number) {
    return R"({"scene":6,"frame":)" + std::to_string(number) +
           R"(,"solids":[{"kind":"cube","size":2.0,"depth":1,"colour":[1,0,0,1],"lit":true,)"
           R"("model":[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]}]})";
}

std::string Frames(const std::vector<int>& numbers) {
    std::string entries;
    for (const int number : numbers) entries += (entries.empty() ? "" : ",") + FrameEntry(number);
    return R"({"scene":6,"frames":[)" + entries + "]}";
}

struct FarCase {
    const char* name;
    int last_frame;
    std::vector<std::string> more_arguments;
    bool said;
};
TOVREL_PRINT_CASE_AS_NAME(FarCase)

const FarCase kFarCases[] = {
    {"AtTheLimit", 100000, {}, false},
    {"OnePastTheLimit", 100001, {}, true},
    {"PastTheLimitWithFewerFramesChosen", 100001, {"--frames", "1:1"}, false},
};

class FarFrameTest : public testing::TestWithParam<FarCase> {};

TEST_P(FarFrameTest, IsSaidBeforeTheFirstFrameOnlyWhenTheRunGoesPastTheLimit) {
    const FarCase& row = GetParam();
    const TemporaryFolder folder;
    const std::string path = folder.File("far.json");
    WriteFile(path, Frames({1, row.last_frame}));
    std::vector<std::string> arguments{"6", "--against", path, "--json"};
    arguments.insert(arguments.end(), row.more_arguments.begin(), row.more_arguments.end());
    const std::unique_ptr<Program> tool = StartSnap(SnapRun{arguments, "", {}});
    // Frame 1's difference is written once it is compared, after anything said before the run.
    const std::string first = R"({"frame":1,)";
    ASSERT_EQ(tool->WaitUntil([&] { return tool->Stdout().find(first) != std::string::npos; }),
              WaitOutcome::kMet)
        << tool->Stall() << tool->Stderr();
    const std::string line = "tovrel-snap: " + path + " holds frames up to " +
                             std::to_string(row.last_frame) +
                             ": the scene runs through every frame to there, which can take hours (--frames "
                             "chooses fewer)\n";
    EXPECT_EQ(tool->Stderr(), row.said ? line : "");
    if (tool->IsRunning()) kill(tool->Pid(), SIGTERM);
    EXPECT_TRUE(tool->WaitForEnd().has_value()) << tool->Stall();
}

INSTANTIATE_TEST_SUITE_P(Files, FarFrameTest, testing::ValuesIn(kFarCases), CaseName());

struct MissingFrameCase {
    const char* name;
    std::vector<int> held;
    const char* frames;
    const char* says;  // After "FILE: ".
};
TOVREL_PRINT_CASE_AS_NAME(MissingFrameCase)

const MissingFrameCase kMissingFrameCases[] = {
    {"OneFrameHeld", {2}, "1:1", "no frame 1 (it holds frame 2 only)"},
    {"SeveralFramesHeld", {3, 4, 7}, "3:5", "no frame 5 (it holds 3 frames, 3 to 7)"},
};

class MissingFrameTest : public testing::TestWithParam<MissingFrameCase> {};

TEST_P(MissingFrameTest, NamesTheFramesTheFileHoldsInOneLineWithStatusTwo) {
    const MissingFrameCase& row = GetParam();
    const TemporaryFolder folder;
    const std::string path = folder.File("held.json");
    WriteFile(path, Frames(row.held));
    const SnapResult result = RunSnap(SnapRun{{"6", "--against", path, "--frames", row.frames}, "", {}});
    EXPECT_TRUE(result.ending.exited);
    EXPECT_EQ(result.ending.status, 2);
    EXPECT_EQ(result.error, "tovrel-snap: " + path + ": " + row.says + "\n");
    EXPECT_EQ(result.out, "");
}

INSTANTIATE_TEST_SUITE_P(Files, MissingFrameTest, testing::ValuesIn(kMissingFrameCases), CaseName());

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(SavedFileTest, LastFrameCutOffWhileItIsComparedIsCaught) {
    const TemporaryFolder folder;
    const std::string saved = folder.File("saved.json");
    const SnapResult explained = RunSnap(SnapRun{{"6", "--explain", "--frames", "1:300", "--json"}, "", {}});
    ASSERT_EQ(explained.ending.status, 0) << explained.error;
    WriteFile(saved, explained.out);
    // The same text with its last frame blanked out: the same size, a whole document of 299 frames.
    std::string text = explained.out;
    const std::size_t last = text.rfind(",\n{\"scene\":6,\"frame\":300,");
    const std::size_t end = text.rfind("\n]}");
    ASSERT_NE(last, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    text.replace(last, end - last, std::string(end - last, ' '));
    const std::string other = folder.File("other.json");
    WriteFile(other, text);
    // Scene 21 is scene 6 that copies the other text over the saved file during its frame 2.
    const SnapResult run = RunProgram(
        TOVREL_COMPARE_SCENES,
        SnapRun{{"21", "--against", saved}, "", {{"TOVREL_COPY_FROM", other}, {"TOVREL_COPY_TO", saved}}});
    ASSERT_EQ(ReadFile(saved), text) << "the scene changed the file";
    EXPECT_EQ(run.ending.status, 2) << run.out;
    EXPECT_EQ(run.error, "tovrel-snap: " + saved + ": changed while it was read\n");
}

TEST(DiffPictureTest, IsNotWrittenWhenEveryPixelAgrees) {
    const TemporaryFolder folder;
    const std::string diff = folder.File("diff.png");
    const SnapResult run =
        RunSnap(SnapRun{{"6", "--against", "6", "--frames", "1:3", "--diff", diff}, "", {}});
    EXPECT_TRUE(run.ending.exited);
    EXPECT_EQ(run.ending.status, 0) << run.error;
    EXPECT_EQ(run.out, "Scene 6 against scene 6: 3 frames compared, all agree.\n");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{}) << "no picture, no temporary left";
}

TEST(SavedFileTest, OpenSlotAgainstAFileEndsTheDocumentAtFrameOne) {
    const TemporaryFolder folder;
    const std::string path = folder.File("saved.json");
    WriteFile(path, Frames({1, 2}));
    const SnapResult run =
        RunProgram(EmptySlotsSnapProgram(), SnapRun{{"8", "--against", path, "--json"}, "", {}});
    EXPECT_TRUE(run.ending.exited);
    EXPECT_EQ(run.ending.status, 1) << run.error;
    EXPECT_EQ(run.error, "tovrel-snap: scene 8 draws nothing\n");
    const nlohmann::json document = nlohmann::json::parse(run.out);
    EXPECT_EQ(
        document["ended"],
        nlohmann::json(
            {{"scene", 8}, {"frame", 1}, {"how", "draws nothing"}, {"detail", "scene 8 draws nothing"}}));
}

}  // namespace
