// The report page of a scene that draws more solids a frame than a page holds (a test scene in slot 11
// of a copy of tovrel-snap: 5 000 cubes a frame): the page holds the first 1 000 of each frame, exactly
// as --explain reports them, counts the rest in the frame's report and says so in the page, with and
// without its script; the tool's peak memory for 30 such frames stays within a small multiple of one
// frame's report, and the file small. Catches a page that holds every solid (memory and size growing
// with the frames), one that leaves solids out silently or holds other solids than the first, and a
// note that is wrong or missing on a later frame.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "page_browser.h"
#include "page_text.h"
#include "progress.h"
#include "snap_helpers.h"

namespace {

using Json = nlohmann::json;

constexpr int kSolidsDrawn = 5000;  // What the scene in slot 11 draws a frame.
constexpr int kSolidsHeld = 1000;   // What a page holds of a frame.
constexpr int kFrames = 30;

// A run of the program to its end, with the most memory it held at once (its resident set, and its
// children's).
struct PeakRun {
    int status = -1;
    long peak_kib = 0;
};

PeakRun RunMeasured(const std::vector<std::string>& arguments, const std::string& output) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int file = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, 1);
        dup2(file, 2);
        std::vector<char*> argv{const_cast<char*>(TOVREL_PAGE_SCENES)};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    PeakRun run;
    ProgressWatch progress(pid);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (progress.Stalled()) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            ADD_FAILURE() << "tovrel-snap stalled: " << progress.Describe();
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peak_kib = usage.ru_maxrss;
    return run;
}

// The page of 30 frames and one frame's full report, each with the peak memory of its run: made once
// for the tests.
struct BoundFiles {
    TemporaryFolder folder;
    PeakRun page_run;
    PeakRun one_frame;
    bool made = false;
};
BoundFiles& Files() {
    static BoundFiles files;
    if (!files.made) {
        files.made = true;
        files.page_run = RunMeasured(
            {"11", "--frames", "1:" + std::to_string(kFrames), "--html", files.folder.File("many.html")},
            files.folder.File("page.log"));
        files.one_frame =
            RunMeasured({"11", "--frame", "2", "--explain", "--json", "-o", files.folder.File("frame 2.png")},
                        files.folder.File("frame 2.json"));
    }
    return files;
}

TEST(PageBoundTest, PageHoldsTheFirstSolidsOfEachFrameAndCountsTheRest) {
    ASSERT_EQ(Files().page_run.status, 0) << ReadText(Files().folder.File("page.log"));
    ASSERT_EQ(Files().one_frame.status, 0);
    const std::string page = ReadText(Files().folder.File("many.html"));
    const Json reports = Json::parse(
        Between(page, "<script type=\"application/json\" id=\"reports\">", "</script>"), nullptr, false);
    ASSERT_TRUE(reports.is_array());
    ASSERT_EQ(reports.size(), static_cast<std::size_t>(kFrames));
    for (const Json& report : reports) {
        EXPECT_EQ(report.at("solids").size(), static_cast<std::size_t>(kSolidsHeld))
            << "frame " << report.at("frame");
        EXPECT_EQ(report.value("solids_left_out", 0), kSolidsDrawn - kSolidsHeld)
            << "frame " << report.at("frame");
    }
    // The solids held are the frame's first ones, each as --explain reports it.
    const Json explained = Json::parse(ReadText(Files().folder.File("frame 2.json")), nullptr, false);
    ASSERT_EQ(explained.at("solids").size(), static_cast<std::size_t>(kSolidsDrawn));
    for (const std::size_t i :
         {std::size_t{0}, std::size_t{1}, std::size_t{kSolidsHeld / 2}, std::size_t{kSolidsHeld - 1}}) {
        EXPECT_EQ(reports.at(1).at("solids").at(i), explained.at("solids").at(i)) << "solid " << i + 1;
    }
    EXPECT_EQ(reports.at(1).at("checks"), explained.at("checks"))
        << "the checks are of all the frame's solids";
    // Without script: the first frame's rows, rectangles and the note.
    const std::string rows = Between(page, "<tbody>", "</tbody>");
    EXPECT_EQ(Occurrences(rows, "<tr data-solid="), static_cast<std::size_t>(kSolidsHeld));
    EXPECT_EQ(Occurrences(Between(page, "<svg id=\"overlay\"", "</svg>"), "<g class=\"solid\""),
              static_cast<std::size_t>(kSolidsHeld));
    EXPECT_NE(
        page.find("<p id=\"solids-left-out\">This frame drew 5000 solids; the page holds the first 1000 "
                  "(<code>tovrel-snap --explain</code> gives every one).</p>"),
        std::string::npos);
    EXPECT_NE(
        page.find("The page holds the first 1000 of this frame&#39;s 5000 solids; this report is of those."),
        std::string::npos)
        << "the first frame's text report does not say it is of the first solids";
}

// The page's memory: the tool's peak for 30 frames stays within twice its peak for one frame's full
// report (about 1.4 times here; holding every solid it took 3 times, about 10 MB more a frame), and
// the file within what 1 000 solids a frame need (every solid would make it 65 MB).
TEST(PageBoundTest, MemoryAndSizeStayBoundedAsFramesGoOn) {
    ASSERT_EQ(Files().page_run.status, 0);
    ASSERT_EQ(Files().one_frame.status, 0);
    EXPECT_LT(Files().page_run.peak_kib, 2 * Files().one_frame.peak_kib)
        << "peak " << Files().page_run.peak_kib << " KiB against " << Files().one_frame.peak_kib
        << " KiB for one frame";
    EXPECT_LT(std::filesystem::file_size(Files().folder.File("many.html")), 20U * 1000 * 1000);
}

// In the browser, the note follows the frame shown, and the table holds the frame's first solids.
TEST(PageBoundTest, PageSaysOnEachFrameHowManySolidsItLeftOut) {
    if (std::string(TOVREL_CHROMIUM).empty())
        GTEST_SKIP() << "no chromium: install the Debian package chromium";
    ASSERT_EQ(Files().page_run.status, 0);
    const TemporaryFolder own;
    PageBrowser browser(TOVREL_CHROMIUM, own.Path());
    browser.Open("file://" + Files().folder.File("many.html") + "#frame=" + std::to_string(kFrames),
                 "document.body.dataset.state === 'ready'");
    EXPECT_EQ(browser.Evaluate("document.getElementById('frame-number').textContent"),
              std::to_string(kFrames));
    EXPECT_EQ(browser.Evaluate("document.querySelectorAll('#solids tbody tr').length"), kSolidsHeld);
    EXPECT_EQ(browser.Evaluate("document.getElementById('solids-left-out').hidden"), false);
    EXPECT_EQ(browser.Evaluate("document.getElementById('solids-left-out').textContent"),
              "This frame drew 5000 solids; the page holds the first 1000 (tovrel-snap --explain gives every "
              "one).");
    EXPECT_EQ(browser.Console(), std::vector<std::string>{}) << "the page's console";
}

// The glBegin/glEnd blocks likewise (slot 12: the world axes' block, 5 000 one-point blocks and a cube): the
// first 1 000, the rest counted, and the first frame's text report says so.
TEST(PageBoundTest, PageHoldsTheFirstBlocksOfAFrameAndCountsTheRest) {
    const TemporaryFolder folder;
    const PeakRun run =
        RunMeasured({"12", "--frames", "1:2", "--html", folder.File("blocks.html")}, folder.File("log"));
    ASSERT_EQ(run.status, 0) << ReadText(folder.File("log"));
    const std::string page = ReadText(folder.File("blocks.html"));
    const Json reports = Json::parse(
        Between(page, "<script type=\"application/json\" id=\"reports\">", "</script>"), nullptr, false);
    ASSERT_TRUE(reports.is_array());
    ASSERT_EQ(reports.size(), 2U);
    for (const Json& report : reports) {
        EXPECT_EQ(report.at("primitives").size(), static_cast<std::size_t>(kSolidsHeld));
        EXPECT_EQ(report.value("primitives_left_out", 0),
                  kSolidsDrawn + 1 - kSolidsHeld);  // And the axes' block.
        EXPECT_EQ(report.at("solids").size(), 1U);
        EXPECT_FALSE(report.contains("solids_left_out"));
    }
    EXPECT_NE(
        page.find("The page holds the first 1000 of its 5001 glBegin/glEnd blocks; this report is of those."),
        std::string::npos);
    EXPECT_NE(page.find("<p id=\"solids-left-out\" hidden></p>"), std::string::npos) << "no solid left out";
}

}  // namespace
