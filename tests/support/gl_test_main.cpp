// Entry of every GL test binary: one 800 x 600 GLUT window, opened when the tests start (not when
// they are listed) and shown before the first test runs. The scenes' animation state lives in statics
// that nothing can reset, so a run of more than one test, or a repeated one, gives each test a fresh
// process of its own: the binary run by hand behaves as ctest's one process per test does.
#include <GL/freeglut.h>
#include <fnmatch.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "progress.h"
#include "view.h"

// Last: Xlib defines macros (Bool, None, Status) that would break the headers above.
#include <X11/Xlib.h>

namespace {

bool exposed = false;

void MarkExposed() { exposed = true; }

class GlWindowEnvironment : public testing::Environment {
public:
    void SetUp() override {
        // GLUT gives up on the first refusal of a busy server; a connection of our own, retried, first
        // makes sure the server answers, and held open across glutInit it keeps the server from
        // resetting in between. Each wait is for one answer of the server: it gives up only when
        // nothing came for as long as a stalled child is given.
        Display* probe = nullptr;
        const auto connect_deadline = std::chrono::steady_clock::now() + kStallLimit;
        while ((probe = XOpenDisplay(nullptr)) == nullptr &&
               std::chrono::steady_clock::now() < connect_deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ASSERT_NE(probe, nullptr) << "cannot open the X display \"" << XDisplayName(nullptr) << "\"";
        int argc = 1;
        char program[] = "tovrel_gl_test";
        char* argv[] = {program, nullptr};
        glutInit(&argc, argv);
        glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
        glutInitWindowSize(kWindowWidth, kWindowHeight);
        glutInitWindowPosition(100, 100);
        glutCreateWindow("Tovrel test window");
        glutDisplayFunc(MarkExposed);
        const auto deadline = std::chrono::steady_clock::now() + kStallLimit;
        while (!exposed && std::chrono::steady_clock::now() < deadline) {
            glutMainLoopEvent();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        XCloseDisplay(probe);
        ASSERT_TRUE(exposed) << "the test window was never exposed";
        ASSERT_EQ(glutGet(GLUT_WINDOW_WIDTH), kWindowWidth);
        ASSERT_EQ(glutGet(GLUT_WINDOW_HEIGHT), kWindowHeight);
    }
};

// Whether a full test name passes a --gtest_filter: "positive:patterns-negative:patterns", each
// pattern with * and ? wildcards.
bool PassesFilter(const std::string& name, const std::string& filter) {
    const std::size_t dash = filter.find('-');
    const std::string positive = filter.substr(0, dash);
    const std::string negative = dash == std::string::npos ? "" : filter.substr(dash + 1);
    const auto matches_any = [&name](const std::string& patterns) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = patterns.find(':', start);
            const std::string pattern = patterns.substr(start, end - start);
            if (!pattern.empty() && fnmatch(pattern.c_str(), name.c_str(), 0) == 0) return true;
            if (end == std::string::npos) return false;
            start = end + 1;
        }
    };
    return (positive.empty() || matches_any(positive)) && !matches_any(negative);
}

std::vector<std::string> SelectedTests() {
    const std::string filter = GTEST_FLAG_GET(filter);
    const bool run_disabled = GTEST_FLAG_GET(also_run_disabled_tests);
    std::vector<std::string> names;
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& test = *suite.GetTestInfo(t);
            const std::string name = std::string(suite.name()) + "." + test.name();
            const bool disabled = name.find("DISABLED_") != std::string::npos;
            if (PassesFilter(name, filter) && (run_disabled || !disabled)) names.push_back(name);
        }
    }
    return names;
}

// Runs this binary again for just one test; true if it passed.
bool PassesInOwnProcess(const std::string& self, const std::string& test) {
    std::vector<std::string> arguments{self, "--gtest_filter=" + test,
                                       "--gtest_color=" + GTEST_FLAG_GET(color)};
    if (GTEST_FLAG_GET(also_run_disabled_tests)) arguments.emplace_back("--gtest_also_run_disabled_tests");
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        execv("/proc/self/exe", argv.data());
        _exit(127);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int RunEachInOwnProcess(const std::string& self, std::vector<std::string> tests) {
    const int repeat = GTEST_FLAG_GET(repeat);
    std::mt19937 shuffler(static_cast<unsigned>(GTEST_FLAG_GET(random_seed)));
    std::vector<std::string> failed;
    int runs = 0;
    for (int round = 0; repeat < 0 || round < repeat; ++round) {
        if (GTEST_FLAG_GET(shuffle)) std::shuffle(tests.begin(), tests.end(), shuffler);
        for (const std::string& test : tests) {
            ++runs;
            if (!PassesInOwnProcess(self, test)) failed.push_back(test);
        }
    }
    std::printf("[==========] %d test runs, each in a process of its own: %d passed, %zu failed\n", runs,
                runs - static_cast<int>(failed.size()), failed.size());
    for (const std::string& test : failed) std::printf("[  FAILED  ] %s\n", test.c_str());
    return failed.empty() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (!GTEST_FLAG_GET(list_tests)) {
        const std::vector<std::string> tests = SelectedTests();
        if (tests.size() > 1 || GTEST_FLAG_GET(repeat) != 1) return RunEachInOwnProcess(argv[0], tests);
    }
    testing::AddGlobalTestEnvironment(new GlWindowEnvironment);
    return RUN_ALL_TESTS();
}
