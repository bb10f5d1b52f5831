// Properties of the real programs that a user feels rather than sees: a still scene or an open slot
// uses no CPU while nothing asks for a redraw (a stray redisplay request would spin a core), the
// walking figure's resident size stays flat over 20 000 frames in tovrel and in tovrel-snap's frame
// loop (a per-frame leak would grow it), and without an X server tovrel ends with GLUT's message and
// a failing status, tovrel-snap with its own, not with a crash.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/personality.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "address_sanitizer.h"
#include "case_name.h"
#include "program.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr char kTitle[] = "Tovrel";

// Sets an environment variable for the children started in its lifetime, then restores it.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (old_) {
            setenv(name_.c_str(), old_->c_str(), 1);
        } else {
            unsetenv(name_.c_str());
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// What moves a resident size from run to run without any change in the program, held still for the
// children started in its lifetime, so that a memory figure shows only what the frames do:
// - llvmpipe's worker threads hold as many frames in flight as timing allows (a megabyte either
//   way under load); drawing on the calling thread makes that repeat.
// - glibc raises its mmap threshold each time a large mapped block is freed, so the driver's 512 KiB
//   buffers move onto the heap in steps of 516 KiB over the first 30 000 frames; its trim threshold
//   and top pad follow the same sliding rule. Fixed at glibc's own starting values, and one arena
//   for every thread, the heap only grows with memory kept.
// - A shader found in Mesa's disk cache is loaded, one missed (a cold cache, or another run writing
//   it just then) is compiled by LLVM, which allocates on its own; without the cache every run
//   compiles alike.
// - Address space layout randomisation shifts the heap's start within a page and the mappings'
//   places, some hundreds of KiB of resident size from run to run; turned off where the system
//   lets a process do so (a container's seccomp filter may not), the figures repeat to the page.
class SteadyMemoryConditions {
public:
    SteadyMemoryConditions()
        : one_thread_("LP_NUM_THREADS", "0"),
          mmap_threshold_("MALLOC_MMAP_THRESHOLD_", "131072"),
          trim_threshold_("MALLOC_TRIM_THRESHOLD_", "131072"),
          top_pad_("MALLOC_TOP_PAD_", "131072"),
          one_arena_("MALLOC_ARENA_MAX", "1"),
          no_shader_cache_("MESA_SHADER_CACHE_DISABLE", "true"),
          no_glsl_cache_("MESA_GLSL_CACHE_DISABLE", "true"),
          personality_(personality(0xffffffff)) {
        if (personality_ != -1)
            fixed_layout_ = personality(static_cast<unsigned long>(personality_) | ADDR_NO_RANDOMIZE) != -1;
    }
    ~SteadyMemoryConditions() {
        if (fixed_layout_) personality(static_cast<unsigned long>(personality_));
    }
    SteadyMemoryConditions(const SteadyMemoryConditions&) = delete;
    SteadyMemoryConditions& operator=(const SteadyMemoryConditions&) = delete;

    // Whether the children's address space layout is fixed.
    bool FixedLayout() const { return fixed_layout_; }

private:
    ScopedEnvironment one_thread_;
    ScopedEnvironment mmap_threshold_;
    ScopedEnvironment trim_threshold_;
    ScopedEnvironment top_pad_;
    ScopedEnvironment one_arena_;
    ScopedEnvironment no_shader_cache_;
    ScopedEnvironment no_glsl_cache_;
    int personality_;
    bool fixed_layout_ = false;
};

// User plus system CPU time of a process so far, from /proc/<pid>/stat (fields 14 and 15, after the
// command name in parentheses, which may itself hold blanks).
std::optional<double> CpuSeconds(pid_t pid) {
    std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
    const std::size_t name_end = text.rfind(')');
    if (name_end == std::string::npos) return std::nullopt;
    std::istringstream fields(text.substr(name_end + 2));
    std::vector<std::string> values;
    for (std::string value; fields >> value;) values.push_back(value);
    // After the name come state (field 3) onwards: utime is field 14, stime field 15.
    constexpr std::size_t kUserTime = 14 - 3;
    constexpr std::size_t kSystemTime = 15 - 3;
    if (values.size() <= kSystemTime) return std::nullopt;
    const double ticks = std::stod(values[kUserTime]) + std::stod(values[kSystemTime]);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool Contains(const std::vector<unsigned long>& picture, unsigned long colour) {
    return std::find(picture.begin(), picture.end(), colour) != picture.end();
}

struct IdleCase {
    const char* name;
    const char* test_number;
    bool draws;                            // Whether a frame shows up: the red x axis of a drawing scene.
    const char* program = TOVREL_PROGRAM;  // An open slot's: the program with its open slots empty.
};
TOVREL_PRINT_CASE_AS_NAME(IdleCase)

class IdleTest : public testing::TestWithParam<IdleCase> {};

// Three seconds after its first frame is on screen (or its window, for an open slot) the program
// has used under 5 percent of that time on the CPU. Not a speed: an idle process stays near zero
// however loaded the machine, while one that redraws without end uses a whole core.
TEST_P(IdleTest, UsesNoCpuWhileNothingAsksForARedraw) {
    constexpr auto kWatch = seconds(3);
    constexpr double kLargestShare = 0.05;
    XConnection x;
    Program program({GetParam().program, GetParam().test_number});
    const auto window = x.WaitForWindow(kTitle, program);
    ASSERT_TRUE(window) << "no window titled \"" << kTitle << "\" appeared; " << program.Stall();
    if (GetParam().draws) {
        ASSERT_EQ(program.WaitUntil([&] { return Contains(x.Screenshot(*window), 0xFF0000); }),
                  WaitOutcome::kMet)
            << "the first frame never appeared; " << program.Stall();
    }

    const auto start = std::chrono::steady_clock::now();
    const std::optional<double> cpu_before = CpuSeconds(program.Pid());
    std::this_thread::sleep_for(kWatch);
    const std::optional<double> cpu_after = CpuSeconds(program.Pid());
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(cpu_before && cpu_after) << "cannot read /proc/" << program.Pid() << "/stat";
    std::printf("CPU seconds in %.2f s of idling: %.2f\n", wall, *cpu_after - *cpu_before);
    EXPECT_LT(*cpu_after - *cpu_before, kLargestShare * wall)
        << "CPU seconds used in " << wall << " s of idling";
    EXPECT_TRUE(program.IsRunning());
}

INSTANTIATE_TEST_SUITE_P(StillScenes, IdleTest,
                         testing::Values(IdleCase{"Cube", "1", true}, IdleCase{"Pillar", "2", true},
                                         IdleCase{"OpenSlot", "8", false, TOVREL_EMPTY_SLOTS}),
                         CaseName());

// What the probe noted at one listed frame.
struct FrameMemory {
    long resident = 0;  // Resident bytes at that frame.
    long heap = 0;      // The least heap in use at any frame since the listed one before.
    long mapped = 0;    // The least mapped size at any frame since the listed one before.
};

// The frames the memory tests look at: the heap's least in the thousand frames after frame 1 000,
// once the driver has compiled and cached all it needs, against its least in the thousand frames up
// to frame 20 000; the resident size at frame 1 000 against frame 20 000.
constexpr long kFirst = 1000;
constexpr long kFirstWindowEnd = 2000;
constexpr long kLastWindowStart = 19000;
constexpr long kLast = 20000;

// What a probed run noted, by frame, and what went wrong (empty if nothing).
struct ProbedRun {
    std::map<long, FrameMemory> noted;
    bool fixed_layout = false;
    std::string failure;
};

// Runs a program with the swap probe preloaded under steady memory conditions, to its end or, with
// stop_at_last, until the probe has noted frame kLast (the program is killed then). `count` is the
// probe's way of counting frames: "swaps" or "clears".
ProbedRun RunProbed(const std::vector<std::string>& command, const char* count, bool stop_at_last) {
    ProbedRun run;
    const std::string temporary = std::filesystem::temp_directory_path().string();  // $TMPDIR or /tmp.
    std::string log_file = temporary + "/tovrel-rss-XXXXXX";
    const int log = mkstemp(log_file.data());
    if (log < 0) {
        run.failure = "no log file";
        return run;
    }
    close(log);
    // LD_PRELOAD splits its list at blanks and colons, so the probe of a build folder whose path has
    // one is preloaded through a link in a plain folder: under $TMPDIR unless its path has one too.
    const bool plain = temporary.find_first_of(" \t\n:") == std::string::npos;
    std::string probe_folder = (plain ? temporary : std::string("/tmp")) + "/tovrel-probe-XXXXXX";
    const bool folder_made = mkdtemp(probe_folder.data()) != nullptr;
    const std::string probe_link = probe_folder + "/swap_rss_probe.so";
    if (!folder_made || symlink(TOVREL_SWAP_RSS_PROBE, probe_link.c_str()) != 0) {
        run.failure = "no link to the probe";
    } else {
        const ScopedEnvironment preload("LD_PRELOAD", probe_link);
        const ScopedEnvironment counting("TOVREL_RSS_COUNT", count);
        std::ostringstream frames;
        frames << kFirst << " " << kFirstWindowEnd << " " << kLastWindowStart << " " << kLast;
        const ScopedEnvironment listed("TOVREL_RSS_FRAMES", frames.str());
        const ScopedEnvironment log_name("TOVREL_RSS_LOG", log_file);
        const SteadyMemoryConditions steady;
        run.fixed_layout = steady.FixedLayout();
        // In the sanitizer build: its runtime wants to be loaded before the probe, and its quarantine
        // would hold every freed block for a while, which is growth of its own.
        const ScopedEnvironment asan(
            "ASAN_OPTIONS",
            "verify_asan_link_order=0:quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
        Program program(command);
        const auto read_log = [&] {
            std::ifstream lines(log_file);
            for (long frame = 0, resident = 0, heap = 0, mapped = 0;
                 lines >> frame >> resident >> heap >> mapped;) {
                run.noted[frame] = {resident, heap, mapped};
            }
            return run.noted.count(kLast) == 1;
        };
        // As long as the frames take: the programs draw without pause, so they only stall when they hang.
        if (stop_at_last) {
            const WaitOutcome outcome = program.WaitUntil(read_log);
            if (outcome == WaitOutcome::kStalled) run.failure = program.Stall();
            if (outcome == WaitOutcome::kEnded) run.failure = "it ended early: " + program.Stderr();
        } else {
            const std::optional<Ending> ending = program.WaitForEnd();
            if (!ending) run.failure = program.Stall();
            if (ending && !(ending->exited && ending->status == 0))
                run.failure = "it failed: " + program.Stderr();
            read_log();
        }
    }
    unlink(log_file.c_str());
    unlink(probe_link.c_str());
    rmdir(probe_folder.c_str());
    return run;
}

// The bounds, from repeated runs with every core busy and four copies of the suite side by side: the
// heap's and the mapped size's least over a window of frames repeat to a few bytes and to the page,
// the resident size at a swap within 64 KiB. A leak of 64 KiB per thousand frames keeps over
// 1 088 KiB between the windows, all of it on the heap, which fails the heap's bound; it may show as
// much less resident where it lands in free holes the heap already holds (64 KiB for tovrel). The
// mapped size is there for memory kept off the heap (the driver's own mappings), the resident size
// for memory touched; their bounds leave room for the sanitizer build, whose allocator ignores
// glibc's settings. There the heap is what AddressSanitizer's allocator counts (glibc's count stays
// flat whatever is kept), and the same leak fails it.
constexpr long kLargestHeapGrowth = 512L << 10;
constexpr long kLargestSizeGrowth = 1L << 20;

// Whose count of the heap the probe gives, as the figures name it.
#ifdef TOVREL_ADDRESS_SANITIZER
constexpr char kHeapCount[] = "AddressSanitizer's count";
#else
constexpr char kHeapCount[] = "glibc's count";
#endif

// Scene 9 in the real program from frame 1 000 to frame 20 000, frames counted by the probe at each
// swap: no growth of the heap, of the mapped size nor of the resident size.
TEST(MemoryTest, WalkingFigureStaysFlatOver20000Frames) {
    ProbedRun run = RunProbed({TOVREL_PROGRAM, "9"}, "swaps", true);
    EXPECT_EQ(run.failure, "");
    for (const long frame : {kFirst, kFirstWindowEnd, kLast}) {
        ASSERT_EQ(run.noted.count(frame), 1u) << "frame " << frame << " was never swapped";
    }
    const FrameMemory first = run.noted[kFirst];
    const FrameMemory window = run.noted[kFirstWindowEnd];
    const FrameMemory last = run.noted[kLast];
    ASSERT_GT(first.resident, 0) << "the resident size could not be read";
    std::printf(
        "Heap in use (%s), least in frames %ld-%ld: %ld, in frames %ld-%ld: %ld; resident at frame %ld: "
        "%ld, at frame %ld: %ld (%s layout)\n",
        kHeapCount, kFirst + 1, kFirstWindowEnd, window.heap, kLastWindowStart + 1, kLast, last.heap, kFirst,
        first.resident, kLast, last.resident, run.fixed_layout ? "fixed" : "random");
    EXPECT_LT(last.heap - window.heap, kLargestHeapGrowth) << "bytes kept on the heap";
    EXPECT_LT(last.mapped - window.mapped, kLargestSizeGrowth) << "mapped bytes gained";
    EXPECT_LT(last.resident - first.resident, kLargestSizeGrowth) << "resident bytes gained";
}

// A display number with no server behind it: no socket of that number exists.
std::string DisplayWithoutServer() {
    for (int number = 4242;; ++number) {
        struct stat info {};
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
        if (stat(socket.c_str(), &info) != 0) return ":" + std::to_string(number);
    }
}

TEST(NoDisplayTest, EndsWithGlutsMessageAndAFailingStatus) {
    const std::string display = DisplayWithoutServer();
    const ScopedEnvironment no_server("DISPLAY", display);
    Program program({TOVREL_PROGRAM, "1"});
    const auto ending = program.WaitForEnd();
    ASSERT_TRUE(ending) << "the program kept running without a display; " << program.Stall();
    EXPECT_TRUE(ending->exited) << "ended by signal " << ending->status << ", not by exit";
    EXPECT_NE(ending->status, 0);
    EXPECT_NE(program.Stderr().find("failed to open display '" + display + "'"), std::string::npos)
        << "standard error: " << program.Stderr();
    EXPECT_EQ(program.Stdout(), "");
}

// A folder of its own under $TMPDIR (or /tmp), removed with everything in it.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = std::filesystem::temp_directory_path().string() + "/tovrel-properties-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return path_; }
    bool IsEmpty() const { return std::filesystem::is_empty(path_); }

private:
    std::string path_;
};

// tovrel-snap writing frame 20 000 of scene 9, frames counted by the probe at each clear: neither the
// heap nor the mapped size keeps anything from frame 1 000 on. Its resident size is no figure here:
// the driver holds the commands of the frames not shown, megabytes that come and go every few hundred
// frames, so that the size at a frame, and the peak of a run, move with timing and trimming.
TEST(SnapMemoryTest, WalkingFigureStaysFlatFromFrame1000To20000) {
    const TemporaryFolder folder;
    ProbedRun run =
        RunProbed({TOVREL_SNAP, "9", "--frame", "20000", "-o", folder.Path() + "/walk.png"}, "clears", false);
    EXPECT_EQ(run.failure, "");
    for (const long frame : {kFirstWindowEnd, kLast}) {
        ASSERT_EQ(run.noted.count(frame), 1u) << "frame " << frame << " was never cleared";
    }
    const FrameMemory window = run.noted[kFirstWindowEnd];
    const FrameMemory last = run.noted[kLast];
    std::printf(
        "tovrel-snap, least in frames %ld-%ld: %ld bytes on the heap (%s), %ld mapped; in frames %ld-%ld: "
        "%ld on the heap, %ld mapped (%s layout)\n",
        kFirst + 1, kFirstWindowEnd, window.heap, kHeapCount, window.mapped, kLastWindowStart + 1, kLast,
        last.heap, last.mapped, run.fixed_layout ? "fixed" : "random");
    EXPECT_LT(last.heap - window.heap, kLargestHeapGrowth) << "bytes kept on the heap";
    EXPECT_LT(last.mapped - window.mapped, kLargestSizeGrowth) << "mapped bytes gained";
}

// With $DISPLAY naming no server and the only Xvfb on $PATH one that fails at once, tovrel-snap ends
// with status 4 (cannot render) and one line saying so, and leaves no file.
TEST(SnapNoServerTest, EndsWithOneLineAndStatusFourAndWritesNothing) {
    const TemporaryFolder output;
    const TemporaryFolder path;
    const std::string failing_xvfb = path.Path() + "/Xvfb";
    std::ofstream(failing_xvfb) << "#!/bin/sh\nexit 1\n";
    ASSERT_EQ(chmod(failing_xvfb.c_str(), 0755), 0);
    const ScopedEnvironment no_server("DISPLAY", DisplayWithoutServer());
    const ScopedEnvironment only_failing_xvfb("PATH", path.Path());

    Program snap({TOVREL_SNAP, "9", "-o", output.Path() + "/walk.png"});
    const auto ending = snap.WaitForEnd();
    ASSERT_TRUE(ending) << "tovrel-snap kept running; " << snap.Stall();
    EXPECT_TRUE(ending->exited) << "ended by signal " << ending->status << ", not by exit";
    EXPECT_EQ(ending->status, 4);
    const std::string error = snap.Stderr();
    EXPECT_EQ(error.rfind("tovrel-snap: ", 0), 0u) << error;
    EXPECT_NE(error.find("did not start"), std::string::npos) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_TRUE(output.IsEmpty()) << "a file was left in " << output.Path();
}

}  // namespace
