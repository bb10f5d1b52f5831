// Properties of the real programs that a user feels rather than sees: a still scene or an open slot
// uses no CPU while nothing asks for a redraw (a stray redisplay request would spin a core), the
// walking figure's resident size stays flat over 20 000 frames in tovrel and in tovrel-snap's frame
// loop (a per-frame leak would grow it), and without an X server tovrel ends with GLUT's message and
// a failing status, tovrel-snap with its own, not with a crash.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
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
    const auto window = x.WaitForWindow(kTitle, program.Pid(), seconds(20));
    ASSERT_TRUE(window) << "no window titled \"" << kTitle << "\" appeared";
    if (GetParam().draws) {
        bool drawn = false;
        const auto deadline = std::chrono::steady_clock::now() + seconds(30);
        while (!drawn && std::chrono::steady_clock::now() < deadline) {
            drawn = Contains(x.Screenshot(*window), 0xFF0000);
            if (!drawn) std::this_thread::sleep_for(milliseconds(50));
        }
        ASSERT_TRUE(drawn) << "the first frame never appeared";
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
                                         IdleCase{"OpenSlot", "8", false, TOVREL_EMPTY_SLOTS_PROGRAM}),
                         CaseName());

// The resident size of scene 9 at frame 1 000 and at frame 20 000, as noted by the swap probe
// preloaded into the real program; growth under 1 MiB. Before frame 1 000 the driver has compiled
// and cached all it needs, so growth after it means memory kept frame after frame.
TEST(MemoryTest, WalkingFigureStaysFlatOver20000Frames) {
    constexpr long kFirst = 1000;
    constexpr long kLast = 20000;
    constexpr long kLargestGrowth = 1L << 20;
    const std::string temporary = std::filesystem::temp_directory_path().string();  // $TMPDIR or /tmp.
    std::string log_file = temporary + "/tovrel-rss-XXXXXX";
    const int log = mkstemp(log_file.data());
    ASSERT_GE(log, 0);
    close(log);
    const char* log_path = log_file.c_str();

    // LD_PRELOAD splits its list at blanks and colons, so the probe of a build folder whose path has
    // one is preloaded through a link in a plain folder: under $TMPDIR unless its path has one too.
    const bool plain = temporary.find_first_of(" \t\n:") == std::string::npos;
    std::string probe_name = (plain ? temporary : std::string("/tmp")) + "/tovrel-probe-XXXXXX";
    ASSERT_NE(mkdtemp(probe_name.data()), nullptr);
    const char* probe_folder = probe_name.c_str();
    const std::string probe_link = std::string(probe_folder) + "/swap_rss_probe.so";
    ASSERT_EQ(symlink(TOVREL_SWAP_RSS_PROBE, probe_link.c_str()), 0);

    std::map<long, long> resident;  // Frame to resident bytes.
    {
        const ScopedEnvironment preload("LD_PRELOAD", probe_link);
        const ScopedEnvironment frames("TOVREL_RSS_FRAMES",
                                       std::to_string(kFirst) + " " + std::to_string(kLast));
        const ScopedEnvironment log_name("TOVREL_RSS_LOG", log_path);
        // glibc raises its mmap threshold each time a large mapped block is freed, so the driver's
        // 512 KiB buffers move onto the heap in steps of 516 KiB over the first 30 000 frames and
        // then stay: allocator policy, not memory kept per frame. A fixed threshold leaves only the
        // latter to measure.
        const ScopedEnvironment threshold("MALLOC_MMAP_THRESHOLD_", "131072");
        // In the sanitizer build: its runtime wants to be loaded before the probe, and its quarantine
        // would hold every freed block for a while, which is growth of its own.
        const ScopedEnvironment asan(
            "ASAN_OPTIONS",
            "verify_asan_link_order=0:quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
        Program program({TOVREL_PROGRAM, "9"});
        const auto deadline = std::chrono::steady_clock::now() + seconds(100);
        while (resident.count(kLast) == 0 && program.IsRunning() &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(milliseconds(200));
            std::ifstream lines(log_path);
            for (long frame = 0, bytes = 0; lines >> frame >> bytes;) resident[frame] = bytes;
        }
        EXPECT_TRUE(program.IsRunning()) << "the program ended early: " << program.Stderr();
    }
    unlink(log_path);
    unlink(probe_link.c_str());
    rmdir(probe_folder);

    ASSERT_EQ(resident.count(kFirst), 1u) << "frame " << kFirst << " was never swapped";
    ASSERT_EQ(resident.count(kLast), 1u) << "frame " << kLast << " was never swapped in time";
    ASSERT_GT(resident[kFirst], 0) << "the resident size could not be read";
    std::printf("Resident bytes at frame %ld: %ld, at frame %ld: %ld\n", kFirst, resident[kFirst], kLast,
                resident[kLast]);
    EXPECT_LT(resident[kLast] - resident[kFirst], kLargestGrowth)
        << "resident bytes at frame " << kFirst << ": " << resident[kFirst] << ", at frame " << kLast << ": "
        << resident[kLast];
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
    const auto ending = program.WaitForEnd(seconds(20));
    ASSERT_TRUE(ending) << "the program kept running without a display";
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

// The largest resident size of any child this process has waited for, in bytes.
long LargestChildResidentBytes() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss * 1024;
}

// tovrel-snap's peak resident size when it writes frame 20 000 of scene 9 exceeds the peak for
// frame 1 000 by under 1 MiB: the 19 000 frames between, each run through the scene, keep nothing.
// Peaks are read from the kernel's accounting of waited-for children, which only ever grows, so the
// second reading is the larger of the two peaks.
TEST(SnapMemoryTest, WalkingFigureStaysFlatFromFrame1000To20000) {
    constexpr long kLargestGrowth = 1L << 20;
    const TemporaryFolder folder;
    // The same allocator settings as the program's memory test, for the same reasons.
    const ScopedEnvironment threshold("MALLOC_MMAP_THRESHOLD_", "131072");
    const ScopedEnvironment asan("ASAN_OPTIONS", "quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
    // llvmpipe's worker threads hold as many frames in flight as timing allows, which moves the peak
    // by a megabyte from run to run; drawing on the calling thread makes the peak repeat.
    const ScopedEnvironment one_thread("LP_NUM_THREADS", "0");
    std::vector<long> peaks;
    for (const char* frame : {"1000", "20000"}) {
        Program snap(
            {TOVREL_SNAP_PROGRAM, "9", "--frame", frame, "-o", folder.Path() + "/" + frame + ".png"});
        const auto ending = snap.WaitForEnd(seconds(100));
        ASSERT_TRUE(ending) << "tovrel-snap did not write frame " << frame << " in time";
        ASSERT_TRUE(ending->exited && ending->status == 0) << "frame " << frame << ": " << snap.Stderr();
        peaks.push_back(LargestChildResidentBytes());
    }
    std::printf("Peak resident bytes of tovrel-snap for frame 1000: %ld, for frame 20000: %ld\n", peaks[0],
                peaks[1]);
    EXPECT_LT(peaks[1] - peaks[0], kLargestGrowth)
        << "peak resident bytes for frame 1000: " << peaks[0] << ", for frame 20000 at least: " << peaks[1];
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

    Program snap({TOVREL_SNAP_PROGRAM, "9", "-o", output.Path() + "/walk.png"});
    const auto ending = snap.WaitForEnd(seconds(60));
    ASSERT_TRUE(ending) << "tovrel-snap kept running";
    EXPECT_TRUE(ending->exited) << "ended by signal " << ending->status << ", not by exit";
    EXPECT_EQ(ending->status, 4);
    const std::string error = snap.Stderr();
    EXPECT_EQ(error.rfind("tovrel-snap: ", 0), 0u) << error;
    EXPECT_NE(error.find("did not start"), std::string::npos) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_TRUE(output.IsEmpty()) << "a file was left in " << output.Path();
}

}  // namespace
