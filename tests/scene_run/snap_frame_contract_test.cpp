// The cheap-frame contract of tovrel-snap, seen from outside: a probe in a test build of the tool
// logs every clear, flush, read-back and swap that reaches GL and GLUT in each frame of scene 3, and
// an X client watching the root window sees every window that is mapped. Frames before the kept ones
// are never flushed, read or swapped, and from frame 2 on (scene 3 clears first) drawn with rasterizer
// discard on; a kept frame is read once and not swapped; the window is never mapped; with
// TOVREL_SNAP_FULL_FRAMES=1 every frame is drawn, flushed and swapped in a mapped window. Catches a cheap
// frame that costs a flush, a read or a swap, discard left off, a window shown for an instant, and a
// full-frames switch that does nothing.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "case_name.h"
#include "snap_helpers.h"

// Last: Xlib's macros (None, Bool, ...) would break GoogleTest's headers.
#include <X11/Xlib.h>

namespace {

// What reached GL and GLUT during one call of the scene.
struct FrameCalls {
    std::vector<std::string> clears;  // "discard" or "draw" for each clear.
    int flushes = 0;                  // glFlush and glFinish, but for those within a swap.
    int reads = 0;
    int swaps = 0;
};

std::vector<FrameCalls> ReadProbeLog(const std::string& path) {
    std::vector<FrameCalls> frames;
    std::ifstream log(path);
    bool inside = false;
    bool swapping = false;  // GLUT's swap flushes on its own.
    for (std::string line; std::getline(log, line);) {
        if (line == "begin" || line == "end") {
            if (line == "begin") frames.emplace_back();
            inside = line == "begin";
        } else if (line == "swapped" || swapping || !inside) {
            swapping = swapping && line != "swapped";
        } else if (line.rfind("clear ", 0) == 0) {
            frames.back().clears.push_back(line.substr(6));
        } else if (line == "flush" || line == "finish") {
            ++frames.back().flushes;
        } else if (line == "read") {
            ++frames.back().reads;
        } else if (line == "swap") {
            ++frames.back().swaps;
            swapping = true;
        }
    }
    return frames;
}

struct ContractCase {
    const char* name;
    std::vector<std::string> arguments;  // After the scene number; "OUT" is replaced by a file.
    std::set<int> kept;
    bool full = false;  // TOVREL_SNAP_FULL_FRAMES=1.
};
TOVREL_PRINT_CASE_AS_NAME(ContractCase)

const ContractCase kContractCases[] = {
    {"Picture", {"--frame", "5", "-o", "OUT.png"}, {5}},
    {"Explain", {"--frame", "5", "--explain"}, {5}},
    {"ExplainWithPicture", {"--frame", "4", "--explain", "-o", "OUT.png"}, {4}},
    {"Gif", {"--frames", "3:7:2", "--gif", "OUT.gif"}, {3, 5, 7}},
    {"FullFramesPicture", {"--frame", "5", "-o", "OUT.png"}, {5}, true},
    {"FullFramesGif", {"--frames", "2:4", "--gif", "OUT.gif"}, {2, 3, 4}, true},
};

std::vector<std::string> WithOutput(const std::vector<std::string>& arguments,
                                    const TemporaryFolder& folder) {
    std::vector<std::string> result{"3"};
    for (const std::string& argument : arguments) {
        result.push_back(argument.rfind("OUT", 0) == 0 ? folder.File("out" + argument.substr(3)) : argument);
    }
    return result;
}

std::vector<std::pair<std::string, std::optional<std::string>>> Drawing(bool full) {
    return {{"TOVREL_SNAP_FULL_FRAMES", full ? std::optional<std::string>("1") : std::nullopt}};
}

class SnapFrameCallsTest : public testing::TestWithParam<ContractCase> {};

TEST_P(SnapFrameCallsTest, OnlyKeptFramesReachThePixels) {
    const ContractCase& row = GetParam();
    const TemporaryFolder folder;
    const std::string log = folder.File("probe.log");
    auto environment = Drawing(row.full);
    environment.emplace_back("TOVREL_GL_PROBE_LOG", log);
    const SnapResult result =
        RunProgram(TOVREL_SUITE_SCENES, {WithOutput(row.arguments, folder), "", environment});
    ASSERT_EQ(result.ending.status, 0) << result.error;
    const std::vector<FrameCalls> frames = ReadProbeLog(log);
    ASSERT_EQ(static_cast<int>(frames.size()), *row.kept.rbegin()) << "scene calls";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const int frame = static_cast<int>(i) + 1;
        const bool kept = row.kept.count(frame) > 0;
        const bool drawn = kept || row.full;
        SCOPED_TRACE("frame " + std::to_string(frame) + (kept ? ", kept" : ", not kept"));
        // Frame 1 is drawn in full, unseen: a later frame may draw over it.
        EXPECT_EQ(frames[i].clears, std::vector<std::string>{drawn || frame == 1 ? "draw" : "discard"})
            << "rasterizer discard at the scene's clear";
        EXPECT_EQ(frames[i].flushes, drawn ? 1 : 0) << "flushes";
        EXPECT_EQ(frames[i].reads, kept ? 1 : 0) << "read-backs";
        EXPECT_EQ(frames[i].swaps, row.full ? 1 : 0) << "swaps";
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, SnapFrameCallsTest, testing::ValuesIn(kContractCases), CaseName());

// The windows created on the display, and those of them mapped, while it listens.
class WindowWatch {
public:
    WindowWatch() : display_(XOpenDisplay(nullptr)) {
        if (display_ == nullptr) return;
        XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
        XSync(display_, False);
    }
    ~WindowWatch() {
        if (display_ != nullptr) XCloseDisplay(display_);
    }
    WindowWatch(const WindowWatch&) = delete;
    WindowWatch& operator=(const WindowWatch&) = delete;

    bool Open() const { return display_ != nullptr; }

    // Reads every event so far: the windows created and the mapped ones among them.
    void Collect() {
        XSync(display_, False);
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            if (event.type == CreateNotify) created_.insert(event.xcreatewindow.window);
            if (event.type == MapNotify && created_.count(event.xmap.window) > 0) ++maps_;
        }
    }
    std::size_t Created() const { return created_.size(); }
    int Maps() const { return maps_; }

private:
    Display* display_;
    std::set<Window> created_;
    int maps_ = 0;
};

struct WindowCase {
    const char* name;
    std::vector<std::string> arguments;
    bool full = false;
};
TOVREL_PRINT_CASE_AS_NAME(WindowCase)

const WindowCase kWindowCases[] = {
    {"Picture", {"--frame", "3", "-o", "OUT.png"}},
    {"Explain", {"--frame", "3", "--explain", "-o", "OUT.png"}},
    {"Gif", {"--frames", "1:3", "--gif", "OUT.gif"}},
    {"FullFramesShowTheWindow", {"--frame", "3", "-o", "OUT.png"}, true},
};

class SnapWindowTest : public testing::TestWithParam<WindowCase> {};

TEST_P(SnapWindowTest, IsMappedOnlyForFullFrames) {
    const WindowCase& row = GetParam();
    const TemporaryFolder folder;
    WindowWatch watch;
    ASSERT_TRUE(watch.Open()) << "no X display to watch";
    const SnapResult result = RunSnap({WithOutput(row.arguments, folder), "", Drawing(row.full)});
    ASSERT_EQ(result.ending.status, 0) << result.error;
    watch.Collect();
    EXPECT_GE(watch.Created(), 1U) << "the tool made no window on this display";
    if (row.full) {
        EXPECT_GE(watch.Maps(), 1) << "the full frames' window was never shown";
    } else {
        EXPECT_EQ(watch.Maps(), 0) << "times the tool's window was mapped";
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, SnapWindowTest, testing::ValuesIn(kWindowCases), CaseName());

}  // namespace
