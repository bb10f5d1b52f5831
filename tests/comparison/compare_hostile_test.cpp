// tovrel-snap --against with what may break it, run for real: hostile files of saved figures (deep
// nesting, endless white space, texts, lists and numbers, keys given twice, NUL bytes, invalid UTF-8,
// numbers that are not JSON), files that are not regular (a FIFO, a pipe, a device), a file changed
// while it is read, standard output that is the file itself, a file name that is not UTF-8, a file
// that leads to a far frame; and test scenes that misbehave mid-comparison (a NaN or overflowing
// scale, exit(3), a segmentation fault) on either side.
// Catches a parser that keeps what it reads (the peak memory of the tool is measured against its
// baseline), a hang on a FIFO or on a child blocked writing to the tool (each run under a timeout
// here), non-finite figures that cannot be read back or pass as agreeing, a crash reported as "stopped
// before its next frame" with status 4, a report appended to its own input, and JSON refused for a
// file name.

// GCC 12 takes the std::function members inside std::regex for uninitialized in the sanitizer build,
// where nothing is: a known false positive, for this file's one pattern.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "case_name.h"
#include "program.h"
#include "snap_helpers.h"

namespace {

using Json = nlohmann::json;

constexpr auto kTimeout = std::chrono::seconds(120);
constexpr long kMiB = 1 << 20;

ToolRun Snap(const std::vector<std::string>& arguments) { return RunTool(SnapProgram(), arguments); }
ToolRun TestScenes(const std::vector<std::string>& arguments) {
    return RunTool(TOVREL_COMPARE_SCENES, arguments);
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// A run of the tool whose peak memory is known: the largest resident size of it and of the children
// it waited for, from wait4.
struct MeasuredRun {
    bool ended = false;
    int status = -1;
    std::string error;
    long peak_kib = 0;
};

MeasuredRun RunMeasured(const std::vector<std::string>& arguments) {
    const TemporaryFolder folder;
    const std::string error_path = folder.File("stderr");
    const pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen(error_path.c_str(), "w", stderr);
        std::vector<char*> argv{const_cast<char*>(SnapProgram())};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    MeasuredRun run;
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            ADD_FAILURE() << "did not end within " << kTimeout.count() << " s";
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    run.ended = WIFEXITED(status);
    run.status = WEXITSTATUS(status);
    run.error = ReadFile(error_path);
    run.peak_kib = usage.ru_maxrss;
    return run;
}

// One frame report of a cube, in the shape --explain --json writes; the cases change a field.
std::string Cube(const std::string& model = "[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]",
                 const std::string& extra = "") {
    return R"({"kind":"cube","size":2.0,"depth":1,"colour":[1,0,0,1],"lit":true)" + extra + R"(,"model":)" +
           model + "}";
}
std::string FrameEntry(int number, const std::string& solids, const std::string& extra = "") {
    return R"({"scene":6,"frame":)" + std::to_string(number) + extra + R"(,"solids":[)" + solids + "]}";
}
std::string Frames(const std::string& entries) { return R"({"scene":6,"frames":[)" + entries + "]}"; }
std::string Repeated(const std::string& piece, long bytes) {
    std::string text;
    text.reserve(static_cast<std::size_t>(bytes) + piece.size());
    while (static_cast<long>(text.size()) < bytes) text += piece;
    return text;
}
std::string ManyKeys(int count) {
    std::string keys;
    for (int i = 0; i < count; ++i) keys += ",\"key " + std::to_string(i) + "\":0";
    return keys;
}

struct HostileCase {
    const char* name;
    std::string (*text)();
    const char* error_holds;
    bool measured;  // A file of a few MB, whose reading must not take memory of its size.
};
TOVREL_PRINT_CASE_AS_NAME(HostileCase)

const HostileCase kHostileCases[] = {
    {"DeepNesting", [] { return std::string(4 * kMiB, '['); }, "nested more than 16 deep", true},
    {"WhiteSpace", [] { return std::string(4 * kMiB, ' '); }, "of white space in a row", true},
    {"WhiteSpaceInsideAFrame",
     [] { return R"({"frames":[{"frame":1,)" + std::string(4 * kMiB, '\n') + R"("solids":[]}]})"; },
     "of white space in a row", true},
    {"LongText",
     [] { return Frames(FrameEntry(1, "", R"(,"printed":")" + std::string(4 * kMiB, 'a') + "\"")); },
     "a text longer than 1 MiB", true},
    {"LongList", [] { return Frames(FrameEntry(1, Repeated("0,", 4 * kMiB) + "0")); },
     "more than 65536 entries in one list", true},
    {"LongKey", [] { return "{\"" + std::string(4 * kMiB, 'k') + "\":0}"; }, "a key longer than 256 bytes",
     true},
    {"LongNumber", [] { return R"({"frames":[{"frame":)" + std::string(4 * kMiB, '7') + "}]}"; },
     "a number longer than 64 characters", true},
    {"ManyKeys",
     [] { return Frames(FrameEntry(1, Cube("[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]", ManyKeys(300)))); },
     "more than 256 keys in one object", false},
    {"LargeFrame",
     [] {
         return Frames(
             FrameEntry(1, Repeated(R"({"kind":")" + std::string(290, 'c') + R"("},)", 17 * kMiB) + "1"));
     },
     "a frame longer than 16 MiB", false},
    {"FramesTwice",
     [] {
         return R"({"frames":[)" + FrameEntry(1, Cube()) + R"(],"frames":[)" + FrameEntry(2, Cube()) + "]}";
     },
     "the key \"frames\" twice in one object", false},
    {"ModelTwice",
     [] {
         return Frames(FrameEntry(
             1, Cube("[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]", R"(,"model":[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1])")));
     },
     "the key \"model\" twice in one object", false},
    {"NulAfterTheDocument", [] { return Frames(FrameEntry(1, Cube())) + std::string(1, '\0') + "{}"; },
     "a NUL byte", false},
    {"NulInsideAText",
     [] { return Frames(FrameEntry(1, Cube(), R"(,"printed":"a)" + std::string(1, '\0') + "b\"")); },
     "a NUL byte in a text", false},
    {"InvalidUtf8", [] { return Frames(FrameEntry(1, Cube(), ",\"printed\":\"a\xff\"")); },
     "invalid UTF-8 byte 0xFF", false},
    {"LoneSurrogate", [] { return Frames(FrameEntry(1, Cube(), R"(,"printed":"\udc00")")); },
     "a lone low surrogate", false},
    {"NumberTooLarge", [] { return Frames(FrameEntry(1, Cube("[1e400,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]"))); },
     "the number 1e400 is out of range", false},
    {"ExponentWithoutDigits",
     [] { return Frames(FrameEntry(1, Cube("[1e,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]"))); }, "not JSON", false},
    {"ExponentSignWithoutDigits",
     [] { return Frames(FrameEntry(1, Cube("[0.5e-,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]"))); }, "not JSON", false},
    {"LeadingZero", [] { return Frames(FrameEntry(1, Cube("[01,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1]"))); },
     "not JSON", false},
};

class HostileSavedFileTest : public testing::TestWithParam<HostileCase> {
protected:
    // The tool refusing a small file: what it takes without any file to speak of.
    static long BaselineKib() {
        static const long baseline = [] {
            const TemporaryFolder folder;
            WriteFile(folder.File("small.json"), Frames(R"({"frame":1,"solids":7})"));
            return RunMeasured({"6", "--against", folder.File("small.json")}).peak_kib;
        }();
        return baseline;
    }
};

TEST_P(HostileSavedFileTest, GetsOneLineAndStatusTwoWithMemoryNearTheBaseline) {
    const HostileCase& row = GetParam();
    const TemporaryFolder folder;
    const std::string path = folder.File("hostile.json");
    WriteFile(path, row.text());
    const MeasuredRun run = RunMeasured({"6", "--against", path});
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.status, 2) << run.error;
    EXPECT_EQ(run.error.rfind("tovrel-snap: " + path + ": ", 0), 0U) << run.error;
    EXPECT_NE(run.error.find(row.error_holds), std::string::npos) << run.error;
    EXPECT_EQ(run.error.find('\n'), run.error.size() - 1) << "one line: " << run.error;
    if (row.measured) {
        constexpr long kMostTimesBaseline = 3;
        ASSERT_GT(BaselineKib(), 0);
        EXPECT_LE(run.peak_kib, kMostTimesBaseline * BaselineKib())
            << "a file of 4 MiB took " << run.peak_kib << " KiB; the tool alone takes " << BaselineKib();
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileSavedFileTest, testing::ValuesIn(kHostileCases), CaseName());

// A writer that sends 64 MiB of spaces into a FIFO and then keeps it open without end, stopped at the
// end of the case: a reader that kept what it reads would hang with 64 MiB, never run the machine
// out of memory.
class EndlessWriter {
public:
    explicit EndlessWriter(const std::string& fifo) {
        pid_ = fork();
        if (pid_ == 0) {
            signal(SIGPIPE, SIG_DFL);
            std::FILE* file = std::fopen(fifo.c_str(), "w");
            const std::string spaces(4096, ' ');
            for (long written = 0; file != nullptr && written < 64 * kMiB; written += 4096) {
                if (std::fwrite(spaces.data(), 1, spaces.size(), file) != spaces.size()) _exit(0);
            }
            if (file != nullptr) std::fflush(file);
            for (;;) pause();
        }
    }
    ~EndlessWriter() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    EndlessWriter(const EndlessWriter&) = delete;
    EndlessWriter& operator=(const EndlessWriter&) = delete;

private:
    pid_t pid_ = -1;
};

struct NotRegularCase {
    const char* name;
    bool endless_writer;  // A FIFO that a writer fills and never closes; otherwise one nobody writes to.
};
TOVREL_PRINT_CASE_AS_NAME(NotRegularCase)

const NotRegularCase kNotRegularCases[] = {{"FifoWithoutWriter", false}, {"FifoNeverClosed", true}};

class NotRegularFileTest : public testing::TestWithParam<NotRegularCase> {};

TEST_P(NotRegularFileTest, IsRefusedInOneLineAtOnce) {
    const TemporaryFolder folder;
    const std::string fifo = folder.File("figures.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::optional<EndlessWriter> writer;
    if (GetParam().endless_writer) writer.emplace(fifo);
    const ToolRun run = Snap({"6", "--against", fifo});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.error,
              "tovrel-snap: " + fifo +
                  ": is not a regular file (it is read twice, which a pipe or device cannot be): save "
                  "the figures to a file first\n");
}

INSTANTIATE_TEST_SUITE_P(Fifos, NotRegularFileTest, testing::ValuesIn(kNotRegularCases), CaseName());

TEST(NotRegularFileTest, DeviceAndPipeOnStandardInputAreRefusedInOneLine) {
    const ToolRun device = Snap({"6", "--against", "/dev/zero"});
    EXPECT_EQ(device.status, 2);
    EXPECT_EQ(device.error.rfind("tovrel-snap: /dev/zero: is not a regular file", 0), 0U) << device.error;
    const ToolRun piped =
        RunTool("/bin/sh", {"-c", "echo '{}' | exec \"$0\" 6 --against /dev/stdin", SnapProgram()});
    EXPECT_EQ(piped.status, 2);
    EXPECT_EQ(piped.error.rfind("tovrel-snap: /dev/stdin: is not a regular file", 0), 0U) << piped.error;
    EXPECT_EQ(piped.error.find('\n'), piped.error.size() - 1) << piped.error;
}

// Saved figures of scene 6, written by the tool itself.
std::string SavedSceneSix(const TemporaryFolder& folder, const std::string& frames) {
    std::string path = folder.File("six.json");
    const ToolRun saved = Snap({"6", "--frames", frames, "--explain", "--json"});
    EXPECT_EQ(saved.status, 0) << saved.error;
    WriteFile(path, saved.out);
    return path;
}

TEST(SavedFileTest, ChangedWhileItIsReadIsCaughtBeforeAnyFalseDifference) {
    const TemporaryFolder folder;
    const std::string saved = SavedSceneSix(folder, "1:300");
    std::string text = ReadFile(saved);
    ASSERT_GT(text.size(), 256U * 1024) << "more than the reader holds at once";
    // The arm of the later frames turns blue: the same size, another text.
    const std::string red = R"("colour":[1.0,0.0,0.0,1.0])";
    const std::string blue = R"("colour":[0.0,0.0,1.0,1.0])";
    std::size_t changed = 0;
    for (std::size_t at = text.find(red, text.size() / 2); at != std::string::npos; at = text.find(red, at)) {
        text.replace(at, red.size(), blue);
        ++changed;
    }
    ASSERT_GT(changed, 0U);
    const std::string other = folder.File("other.json");
    WriteFile(other, text);
    // Scene 21 is scene 6 that copies the other text over the saved file during its frame 2.
    const ToolRun run = RunTool(TOVREL_COMPARE_SCENES, {"21", "--against", saved},
                                {{"TOVREL_COPY_FROM", other}, {"TOVREL_COPY_TO", saved}});
    ASSERT_EQ(ReadFile(saved), text) << "the scene changed the file";
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_EQ(run.out.find("colour"), std::string::npos) << "a false difference: " << FirstLine(run.out);
    EXPECT_EQ(run.error, "tovrel-snap: " + saved + ": changed while it was read\n");
}

struct SameFileCase {
    const char* name;
    const char* redirect;
};
TOVREL_PRINT_CASE_AS_NAME(SameFileCase)

const SameFileCase kSameFileCases[] = {{"Appended", ">>"}, {"Replaced", ">"}};

class StandardOutputIsTheFileTest : public testing::TestWithParam<SameFileCase> {};

TEST_P(StandardOutputIsTheFileTest, IsRefusedBeforeAnythingIsWritten) {
    const TemporaryFolder folder;
    const std::string saved = SavedSceneSix(folder, "1:3");
    const std::string before = ReadFile(saved);
    const ToolRun run = RunTool(
        "/bin/sh",
        {"-c", std::string("exec \"$0\" 6 --against \"$1\" --json ") + GetParam().redirect + " \"$1\"",
         SnapProgram(), saved});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.error,
              "tovrel-snap: " + saved +
                  ": is standard output too: the report would be written into the figures it reads\n");
    // What the shell did to the file before the tool started, and nothing more.
    EXPECT_EQ(ReadFile(saved), std::string(GetParam().redirect) == ">>" ? before : "");
}

INSTANTIATE_TEST_SUITE_P(Redirects, StandardOutputIsTheFileTest, testing::ValuesIn(kSameFileCases),
                         CaseName());

TEST(SavedFileTest, NameThatIsNotUtf8IsWrittenInJsonAsExplainWritesText) {
    const TemporaryFolder folder;
    const std::string saved = SavedSceneSix(folder, "1:3");
    const std::string odd = folder.File("figures-\xff.json");
    ASSERT_EQ(std::rename(saved.c_str(), odd.c_str()), 0);
    const ToolRun run = Snap({"6", "--against", odd, "--json"});
    EXPECT_EQ(run.status, 0) << run.error;
    const Json report = Json::parse(run.out, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << run.out;
    EXPECT_EQ(report["against"].value("file", ""), folder.File("figures-\xef\xbf\xbd.json"));
    EXPECT_EQ(report.value("agree", 0), 3);
}

TEST(SavedFileTest, FarFrameIsSaidBeforeTheSceneRunsToIt) {
    const TemporaryFolder folder;
    const std::string far = folder.File("far.json");
    WriteFile(far, Frames(FrameEntry(1000000000, Cube())));
    ASSERT_LT(ReadFile(far).size(), 2048U);
    const std::unique_ptr<Program> tool = StartSnap(SnapRun{{"6", "--against", far}, "", {}});
    const std::string line =
        "tovrel-snap: " + far +
        " holds frames up to 1000000000: the scene runs through every frame to there, which "
        "can take hours (--frames chooses fewer)\n";
    // The line comes before the first frame is run; the run itself is not waited for.
    const auto deadline = std::chrono::steady_clock::now() + kTimeout;
    while (tool->Stderr().size() < line.size() && tool->IsRunning() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(tool->Stderr(), line);
    EXPECT_TRUE(tool->IsRunning()) << "the run goes on after the line";
    kill(tool->Pid(), SIGTERM);
    EXPECT_TRUE(tool->WaitForEnd(std::chrono::milliseconds(30000)).has_value());
}

struct NotFiniteCase {
    const char* name;
    const char* here;
    const char* there;       // A scene, or "saved" for scene 17's own figures saved with --explain --json.
    const char* difference;  // A pattern of the line for frame 3.
};
TOVREL_PRINT_CASE_AS_NAME(NotFiniteCase)

// Scenes 17 and 18 are scene 6 from frame 3 on with its arm scaled by NaN, or by 10^60 (infinite in GL's
// floats, NaN once multiplied by a zero of the camera's inverse).
const NotFiniteCase kNotFiniteCases[] = {
    {"NaNHere", "17", "6", "model matrix row 1, column 1 is not a number here and -?[0-9.]+ in scene 6; "},
    {"NaNThere", "6", "17", "model matrix row 1, column 1 is -?[0-9.]+ here and not a number in scene 17; "},
    {"OverflowHere", "18", "6",
     "model matrix row 1, column 1 is not a number here and -?[0-9.]+ in scene 6; "},
    {"NaNSavedThere", "6", "saved",
     "model matrix row 1, column 1 is -?[0-9.]+ here and not a number in .*saved.json; "},
    {"NaNSavedBothSides", "17", "saved",
     "model matrix row 1, column 1 is not a number here and not a number in "},
};

class NotFiniteFigureTest : public testing::TestWithParam<NotFiniteCase> {};

TEST_P(NotFiniteFigureTest, IsAFindingOfItsFrameNeverAHang) {
    const NotFiniteCase& row = GetParam();
    const TemporaryFolder folder;
    std::string there = row.there;
    if (there == "saved") {
        there = folder.File("saved.json");
        const ToolRun saved = TestScenes({"17", "--frames", "1:4", "--explain", "--json"});
        ASSERT_EQ(saved.status, 0) << saved.error;
        WriteFile(there, saved.out);
        const Json document = Json::parse(saved.out);
        EXPECT_EQ(document["frames"][2]["solids"][1]["model"][0], "NaN") << "as JSON writes no number for it";
        EXPECT_EQ(document["frames"][1]["solids"][1]["model"][0].is_number(), true);
    }
    const ToolRun run = TestScenes({row.here, "--frames", "1:4", "--against", there, "--every-frame"});
    EXPECT_EQ(run.status, 3) << run.error;
    EXPECT_EQ(run.error, "");
    const std::string line = FirstLine(run.out);
    EXPECT_TRUE(std::regex_search(
        line, std::regex(std::string("^frame 3: solid 2 \\(cube, edge 2\\): ") + row.difference)))
        << line;
    const std::string summary = " 4 frames compared, 2 agree; the first that differs is frame 3.\n";
    ASSERT_GE(run.out.size(), summary.size());
    EXPECT_EQ(run.out.substr(run.out.size() - summary.size()), summary) << run.out;

    const ToolRun json = TestScenes({row.here, "--frame", "3", "--against", there, "--json"});
    EXPECT_EQ(json.status, 3) << json.error;
    const Json report = Json::parse(json.out, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << json.out;
    const Json& difference = report["differences"][0];
    EXPECT_EQ(difference.value("what", ""), "model matrix");
    EXPECT_TRUE(difference["here"] == "not a number" || difference["there"] == "not a number") << difference;
}

INSTANTIATE_TEST_SUITE_P(Scenes, NotFiniteFigureTest, testing::ValuesIn(kNotFiniteCases), CaseName());

struct SceneEndCase {
    const char* name;
    const char* here;
    const char* there;  // A scene, or "saved" for scene 6's figures.
    const char* line;
};
TOVREL_PRINT_CASE_AS_NAME(SceneEndCase)

// Scene 19 is scene 6 that calls exit(3) during frame 3; scene 20 writes where it may not then.
const SceneEndCase kSceneEndCases[] = {
    {"ExitHere", "19", "6", "scene 19 ended the program during frame 3 (exit status 3)"},
    {"ExitThere", "6", "19", "scene 19 ended the program during frame 3 (exit status 3)"},
    {"CrashHere", "20", "6", "scene 20 crashed during frame 3 (segmentation fault)"},
    {"CrashThere", "6", "20", "scene 20 crashed during frame 3 (segmentation fault)"},
    {"ExitAgainstSavedFigures", "19", "saved", "scene 19 ended the program during frame 3 (exit status 3)"},
    {"CrashAgainstSavedFigures", "20", "saved", "scene 20 crashed during frame 3 (segmentation fault)"},
};

class SceneEndsComparisonTest : public testing::TestWithParam<SceneEndCase> {};

TEST_P(SceneEndsComparisonTest, IsStatusFiveWithTheLineUsedEverywhere) {
    const SceneEndCase& row = GetParam();
    const TemporaryFolder folder;
    const std::string there = std::string(row.there) == "saved" ? SavedSceneSix(folder, "1:5") : row.there;
    const ToolRun run = TestScenes({row.here, "--frames", "1:5", "--against", there});
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.error, std::string("tovrel-snap: ") + row.line + "\n");
    // The same line as a run of the scene alone gives.
    const std::string alone = std::string(row.here) == "6" ? row.there : row.here;
    EXPECT_EQ(TestScenes({alone, "--frames", "1:5", "--explain"}).error, run.error);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneEndsComparisonTest, testing::ValuesIn(kSceneEndCases), CaseName());

}  // namespace
