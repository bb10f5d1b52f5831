// The real tovrel-snap as a user runs it: bad input of every kind gets one line on standard error and
// status 2, an open slot status 1, and none of them leaves a file or a temporary behind; a good command
// line writes the file it names (or the default name from the converted number) and prints its path;
// its --help describes the comparison's options in tovrel-grade's words. Catches a check made only
// after the picture is written, a temporary left on an error path, a message lost or doubled, a
// default name taken from the argument as typed, and the two tools' help drifting apart.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "case_name.h"
#include "snap_helpers.h"
#include "tovrel_version.h"

namespace {

// Stands for the test's temporary folder in the arguments below.
constexpr char kFolder[] = "{folder}";
// Stands for a folder that exists but cannot be written, even by root.
constexpr char kLockedFolder[] = "{locked}";

std::string Substitute(std::string argument, const std::string& folder, const std::string& locked) {
    for (const auto& [mark, value] :
         {std::pair<std::string, std::string>{kFolder, folder}, {kLockedFolder, locked}}) {
        const std::size_t at = argument.find(mark);
        if (at != std::string::npos) argument.replace(at, mark.size(), value);
    }
    return argument;
}

struct RefusalCase {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    const char* error_holds;
    const char* program = SnapProgram();  // An open slot's: a copy whose open slots are empty.
};
TOVREL_PRINT_CASE_AS_NAME(RefusalCase)

class SnapRefusalTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(SnapRefusalTest, SaysWhyOnOneLineAndLeavesNoFile) {
    const TemporaryFolder folder;
    // Root writes into any folder whose permissions forbid it; sysfs refuses new files to everyone.
    std::string locked = "/sys";
    if (geteuid() != 0) {
        locked = folder.File("locked");
        ASSERT_EQ(mkdir(locked.c_str(), 0555), 0);
    }
    SnapRun run{{}, folder.Path(), {}};
    for (const std::string& argument : GetParam().arguments) {
        run.arguments.push_back(Substitute(argument, folder.Path(), locked));
    }
    const SnapResult result = RunProgram(GetParam().program, run);
    EXPECT_TRUE(result.ending.exited) << "ended by signal " << result.ending.status;
    EXPECT_EQ(result.ending.status, GetParam().status);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.error.rfind("tovrel-snap: ", 0), 0u) << result.error;
    EXPECT_NE(result.error.find(GetParam().error_holds), std::string::npos) << result.error;
    ASSERT_FALSE(result.error.empty());
    EXPECT_EQ(result.error.find('\n'), result.error.size() - 1) << "not one line:\n" << result.error;
    std::vector<std::string> left = folder.Entries();
    if (geteuid() != 0) left.erase(std::find(left.begin(), left.end(), "locked"));
    EXPECT_TRUE(left.empty()) << "left behind: " << testing::PrintToString(left);
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, SnapRefusalTest,
    testing::Values(
        RefusalCase{"NoTestNumber", {}, 2, "test_num is required"},
        RefusalCase{"UnknownOption", {"3", "--bogus"}, 2, "--bogus"},
        RefusalCase{"FrameMissing", {"3", "--frame"}, 2, "--frame"},
        RefusalCase{"FrameNotANumber", {"3", "--frame", "ten"}, 2, "frame \"ten\" is not a number"},
        RefusalCase{"FrameZero", {"3", "--frame", "0"}, 2, "frame 0 is below 1"},
        RefusalCase{"FrameNegative", {"3", "--frame", "-1"}, 2, "frame \"-1\" is not a number"},
        RefusalCase{
            "FrameBeyondIntMax", {"3", "--frame", "2147483648"}, 2, "beyond the last frame, 2147483647"},
        RefusalCase{"FirstAfterLast",
                    {"3", "--frames", "5:3", "--gif", "{folder}/a.gif"},
                    2,
                    "FIRST 5 is after LAST 3"},
        RefusalCase{
            "StepZero", {"3", "--frames", "1:9:0", "--gif", "{folder}/a.gif"}, 2, "STEP 0 is below 1"},
        RefusalCase{
            "RangeWithoutColon", {"3", "--frames", "1-9", "--gif", "{folder}/a.gif"}, 2, "FIRST:LAST"},
        RefusalCase{
            "ScaleZero", {"3", "--frames", "1:2", "--gif", "{folder}/a.gif", "--scale", "0"}, 2, "(0, 1]"},
        RefusalCase{"ScaleAboveOne",
                    {"3", "--frames", "1:2", "--gif", "{folder}/a.gif", "--scale", "1.5"},
                    2,
                    "(0, 1]"},
        RefusalCase{"ScaleNotANumber",
                    {"3", "--frames", "1:2", "--gif", "{folder}/a.gif", "--scale", "half"},
                    2,
                    "not a number"},
        RefusalCase{"FrameWithGif",
                    {"3", "--frame", "2", "--frames", "1:3", "--gif", "{folder}/a.gif"},
                    2,
                    "--frame excludes"},
        RefusalCase{"FolderMissing", {"3", "-o", "{folder}/missing/a.png"}, 2, "does not exist"},
        RefusalCase{"FolderIsAFile", {"3", "-o", "/dev/null/a.png"}, 2, "is not a folder"},
        RefusalCase{"FolderNotWritable", {"3", "-o", "{locked}/a.png"}, 2, "cannot be written"},
        RefusalCase{"GifFolderMissing",
                    {"3", "--frames", "1:2", "--gif", "{folder}/missing/a.gif"},
                    2,
                    "does not exist"},
        RefusalCase{"OutputIsAFolder", {"3", "-o", "{folder}"}, 2, "is a folder"},
        RefusalCase{"StillSceneBeyondFrameOne", {"1", "--frame", "2"}, 2, "scene 1 is still"},
        RefusalCase{
            "StillSceneGif", {"2", "--frames", "1:3", "--gif", "{folder}/a.gif"}, 2, "scene 2 is still"},
        RefusalCase{"OpenSlot", {"8"}, 1, "scene 8 draws nothing", EmptySlotsSnapProgram()},
        RefusalCase{"LastOpenSlotAsTyped",
                    {" 21x", "--frame", "5"},
                    1,
                    "scene 21 draws nothing",
                    EmptySlotsSnapProgram()},
        RefusalCase{"OpenSlotGif",
                    {"10", "--frames", "1:3", "--gif", "{folder}/a.gif"},
                    1,
                    "scene 10 draws nothing",
                    EmptySlotsSnapProgram()}),
    CaseName());

struct NameCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* written;  // In the folder the tool starts in.
};
TOVREL_PRINT_CASE_AS_NAME(NameCase)

class SnapOutputNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(SnapOutputNameTest, WritesOnlyThatFileAndPrintsItsPath) {
    const TemporaryFolder folder;
    const SnapResult result = RunSnap({GetParam().arguments, folder.Path(), {}});
    EXPECT_TRUE(result.ending.exited);
    EXPECT_EQ(result.ending.status, 0) << result.error;
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{GetParam().written});
    const std::string printed = result.out.substr(0, result.out.find('\n'));
    EXPECT_EQ(result.out, printed + "\n");
    // The path as the tool was given it, relative to the folder it started in.
    const std::string printed_path = printed.rfind('/', 0) == 0 ? printed : folder.File(printed);
    struct stat printed_file {};
    struct stat written_file {};
    ASSERT_EQ(stat(printed_path.c_str(), &printed_file), 0) << "printed " << printed;
    ASSERT_EQ(stat(folder.File(GetParam().written).c_str(), &written_file), 0);
    EXPECT_EQ(printed_file.st_ino, written_file.st_ino) << "printed " << printed;
    const std::optional<Frame> picture = ReadPng(folder.File(GetParam().written));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 800);
    EXPECT_EQ(picture->height, 600);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SnapOutputNameTest,
    testing::Values(NameCase{"DefaultName", {"3"}, "tovrel-3-1.png"},
                    NameCase{"FrameInTheDefaultName", {"3", "--frame", "12"}, "tovrel-3-12.png"},
                    NameCase{"ConvertedNumber", {"007x", "--frame", "002"}, "tovrel-7-2.png"},
                    NameCase{"DefaultSceneOfLetters", {"abc"}, "tovrel-0-1.png"},
                    NameCase{"NamedWithASpace", {"2", "-o", "pillar one.png"}, "pillar one.png"}),
    CaseName());

TEST(SnapBinaryHelpTest, PrintsTheUsageOnStandardOutputWithStatusZero) {
    const SnapResult result = RunSnap({{"--help"}, "", {}});
    EXPECT_TRUE(result.ending.exited);
    EXPECT_EQ(result.ending.status, 0);
    EXPECT_EQ(result.error, "");
    EXPECT_NE(result.out.find("Usage: tovrel-snap [OPTIONS] test_num"), std::string::npos) << result.out;
}

// The words of the option `name`'s entry in a --help text: its value's name, then its description over
// however many lines it wraps to (each further one indented under the descriptions' column). Nothing
// when the help lists no such option.
std::vector<std::string> HelpEntry(const std::string& help, const std::string& name) {
    std::istringstream lines(help);
    std::string line;
    std::string entry;
    bool inside = false;
    while (std::getline(lines, line)) {
        const bool names_it = line.rfind("  " + name, 0) == 0 &&
                              (line.size() == name.size() + 2 || line[name.size() + 2] == ' ');
        if (names_it) {
            inside = true;
            entry = line.substr(name.size() + 2);
        } else if (inside && line.rfind("   ", 0) == 0) {
            entry += " " + line;
        } else if (inside) {
            break;
        }
    }
    std::vector<std::string> words;
    std::istringstream in(entry);
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The options of the comparison, which both tools take, are described in the same words by both tools'
// --help; tovrel-snap's own layout adds only what an option cannot be given with. Catches a wording
// declared once per tool again, drifting apart.
TEST(ComparisonHelpTest, BothToolsDescribeEachComparisonOptionInTheSameWords) {
    const ToolRun snap = RunTool(SnapProgram(), {"--help"});
    const ToolRun grade = RunTool(TOVREL_GRADE, {"--help"});
    ASSERT_EQ(snap.status, 0) << snap.error;
    ASSERT_EQ(grade.status, 0) << grade.error;
    for (const char* name : {"--against", "--tolerance", "--pixel-tolerance", "--pixel-specks", "--any-order",
                             "--accept-frame-shift", "--every-frame", "--hide-reference"}) {
        SCOPED_TRACE(name);
        std::vector<std::string> in_snap = HelpEntry(snap.out, name);
        const std::vector<std::string> in_grade = HelpEntry(grade.out, name);
        // "... pixel by pixel. Not with --annotate, ...": the exclusions tovrel-snap says in words.
        for (std::size_t i = 1; i + 1 < in_snap.size(); ++i) {
            if (in_snap[i] == "Not" && in_snap[i + 1] == "with" && in_snap[i - 1].back() == '.') {
                in_snap[i - 1].pop_back();
                in_snap.resize(i);
                break;
            }
        }
        EXPECT_GT(in_grade.size(), 3U) << grade.out;
        EXPECT_EQ(in_snap, in_grade) << snap.out << "\n" << grade.out;
    }
}

// The version comes from the project's one version number, and asks for no scene.
TEST(SnapBinaryHelpTest, PrintsTheProjectVersionWithStatusZero) {
    const SnapResult result = RunSnap({{"--version"}, "", {}});
    EXPECT_TRUE(result.ending.exited);
    EXPECT_EQ(result.ending.status, 0);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.out, std::string("tovrel-snap ") + TOVREL_VERSION + "\n");
}

}  // namespace
