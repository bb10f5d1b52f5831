// The scenes of scenes/value_scenes.cpp through the real tool: a still scene's later frames refused by
// every mode that shows frames as the PNG refuses them (--explain reports them, and says the scene
// is still), and a scene that prints a megabyte a frame, whose printing the
// report keeps to its first 64 KiB and counts beyond, with the tool's files bounded (a file size limit
// a few megabytes above one frame's printing). Catches a mode that reports frames the program never
// shows, and a capture that keeps everything the scene printed.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <vector>

#include "case_name.h"
#include "snap_helpers.h"

namespace {

using Json = nlohmann::json;

constexpr char kStillSlot[] = "15";
constexpr char kPrintingSlot[] = "13";
constexpr long long kPrintedPerFrame = 1 << 20;  // Besides its "frame N:".
constexpr long long kShownPrinting = 65536;

SnapResult RunValueSnap(const std::vector<std::string>& arguments, const std::string& folder = "") {
    return RunProgram(TOVREL_VALUE_SCENES, {arguments, folder, {}});
}

struct StillCase {
    const char* name;
    std::vector<std::string> arguments;  // After the slot; the frame asked for is frame 3.
};
TOVREL_PRINT_CASE_AS_NAME(StillCase)

const StillCase kStillCases[] = {
    {"Png", {"--frame", "3", "-o", "still.png"}},
    {"Gif", {"--frames", "1:3", "--gif", "still.gif"}},
    {"Annotate", {"--frame", "3", "--annotate", "-o", "still.png"}},
    {"PageOfOneFrame", {"--frame", "3", "--html", "still.html"}},
    {"PageOfARange", {"--frames", "1:3", "--html", "still.html"}},
    {"AgainstItself", {"--frames", "1:3", "--against", "15"}},
    {"AgainstAnAnimatedScene", {"--frame", "3", "--against", "3"}},
};

class StillSceneTest : public testing::TestWithParam<StillCase> {};

TEST_P(StillSceneTest, LaterFramesAreRefusedAsThePngRefusesThem) {
    const TemporaryFolder folder;
    std::vector<std::string> arguments = {kStillSlot, "--quiet"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const SnapResult result = RunValueSnap(arguments, folder.Path());
    ASSERT_TRUE(result.ending.exited);
    EXPECT_EQ(result.ending.status, 2);
    EXPECT_EQ(result.error, "tovrel-snap: scene 15 is still: it has frame 1 only, not frame 3\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{}) << "a file was left";
}

INSTANTIATE_TEST_SUITE_P(Modes, StillSceneTest, testing::ValuesIn(kStillCases), CaseName());

std::string FramePrefix(int frame) { return "frame " + std::to_string(frame) + ":"; }

// Each frame's report holds the printing of the frames its heading names (1 to 1, then 2 to 40): the
// first 64 KiB and the count of the rest. The tool runs with files limited to 8 MiB: 40 frames of
// printing kept whole would pass it (SIGXFSZ).
TEST(PrintedTest, ReportKeepsTheFirst64KibAndCountsTheRestWithinBoundedFiles) {
    const TemporaryFolder folder;
    const SnapResult result =
        RunProgram("/usr/bin/prlimit", {{"--fsize=8388608", TOVREL_VALUE_SCENES, kPrintingSlot, "--explain",
                                         "--json", "--frames", "1:40:39", "--quiet"},
                                        folder.Path(),
                                        {}});
    ASSERT_TRUE(result.ending.exited) << "ended by a signal: " << result.ending.status;
    ASSERT_EQ(result.ending.status, 0) << result.error;
    const Json document = Json::parse(result.out);
    ASSERT_EQ(document.at("frames").size(), 2U);
    int frame = 0;
    for (const Json& report : document.at("frames")) {
        const int first = frame + 1;
        long long printed = 0;
        for (; frame < report.at("frame").get<int>(); ++frame)
            printed += static_cast<long long>(FramePrefix(frame + 1).size()) + kPrintedPerFrame;
        const std::string text = report.at("printed");
        SCOPED_TRACE("frame " + std::to_string(frame));
        EXPECT_EQ(text.rfind(FramePrefix(first), 0), 0U) << "not from frame " << first << " on";
        const std::string note =
            "\n[" + std::to_string(printed - kShownPrinting) + " more bytes not shown]\n";
        EXPECT_EQ(text.size(), static_cast<std::size_t>(kShownPrinting) + note.size());
        EXPECT_EQ(text.substr(text.size() - note.size()), note);
    }
}

// With --frames, each report's heading names the frames since the report before, and its printing,
// in the text and in the JSON `printed`, is of those frames only.
TEST(PrintedTest, EachFrameHoldsThePrintingOfTheFramesItsHeadingNames) {
    const SnapResult json = RunValueSnap({"14", "--explain", "--json", "--frames", "1:3:2", "--quiet"});
    ASSERT_EQ(json.ending.status, 0) << json.error;
    const Json document = Json::parse(json.out);
    const auto lines = [](const std::string& printed) {
        std::size_t count = 0;
        for (std::size_t at = printed.find(" end\n"); at != std::string::npos;
             at = printed.find(" end\n", at + 1))
            ++count;
        return count;
    };
    EXPECT_EQ(lines(document.at("frames").at(0).at("printed")), 1U) << "frame 1";
    EXPECT_EQ(lines(document.at("frames").at(1).at("printed")), 2U) << "frames 2 and 3";
    const SnapResult text = RunValueSnap({"14", "--explain", "--frames", "1:3:2", "--quiet"});
    ASSERT_EQ(text.ending.status, 0) << text.error;
    const std::string line = "  red \\e[31mtext\\r\\xFF end\n";
    EXPECT_NE(text.out.find("Printed by the scene (its standard output in frames 1 to 1):\n" + line + "\n"),
              std::string::npos)
        << text.out;
    EXPECT_NE(
        text.out.find("Printed by the scene (its standard output in frames 2 to 3):\n" + line + line + "\n"),
        std::string::npos)
        << text.out;
}

// Hostile input quoted by the real tool: each message is one line of bounded length with no control
// character or invalid byte, and says what it quotes escaped. Catches a message that echoes its input
// raw or whole.
struct HostileInputCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string error_holds;
};
TOVREL_PRINT_CASE_AS_NAME(HostileInputCase)

const HostileInputCase kHostileInputCases[] = {
    {"FolderWithAnEscapeAndANewline",
     {"3", "-o", "no\x1b[31m\nsuch/x.png"},
     "tovrel-snap: the folder \"no\\e[31m\\nsuch\" does not exist\n"},
    {"FrameRangeOfAHundredKilobytes",
     {"3", "--explain", "--frames", std::string(100000, 'x')},
     "tovrel-snap: frame range \"" + std::string(200, 'x') + "... (100000 bytes in all)\" is not FIRST:LAST"},
    {"FrameNumberOfAHundredKilobytes",
     {"3", "--frame", std::string(100000, '9')},
     "tovrel-snap: frame " + std::string(200, '9') + "... (100000 bytes in all) is beyond the last frame"},
    {"FileNameNotUtf8",
     {"3", "-o", "gone\xff\xfe/x.png"},
     "tovrel-snap: the folder \"gone\\xFF\\xFE\" does not exist\n"},
};

class HostileInputTest : public testing::TestWithParam<HostileInputCase> {};

TEST_P(HostileInputTest, MessageIsOneSafeLine) {
    const SnapResult result = RunValueSnap(GetParam().arguments);
    EXPECT_EQ(result.ending.status, 2);
    EXPECT_EQ(result.error.rfind(GetParam().error_holds, 0), 0U) << result.error.substr(0, 600);
    EXPECT_EQ(result.error.find('\n'), result.error.size() - 1);
    EXPECT_LT(result.error.size(), 1000U);
    for (const char c : result.error.substr(0, result.error.size() - 1)) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << "byte " << static_cast<int>(byte);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileInputTest, testing::ValuesIn(kHostileInputCases), CaseName());

// What a scene prints reaches the text report as text: an escape sequence, a carriage return and a
// byte that is not UTF-8 escaped, its newlines kept. Catches a report that lets the scene drive the
// terminal.
TEST(PrintedTest, TextReportEscapesWhatWouldDriveATerminal) {
    const SnapResult result = RunValueSnap({"14", "--explain", "--quiet"});
    ASSERT_EQ(result.ending.status, 0) << result.error;
    EXPECT_NE(result.out.find("\n  red \\e[31mtext\\r\\xFF end\n"), std::string::npos) << result.out;
    for (const char c : result.out) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(c == '\n' || (byte >= 0x20 && byte < 0x7F)) << "byte " << static_cast<int>(byte);
    }
}

}  // namespace
