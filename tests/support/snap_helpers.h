// Shared by the tests of tovrel-snap: running the real binary with a chosen environment and folder,
// reading the pictures it writes back with libpng and giflib (never the tool's own writers), and
// noticing processes it leaves behind.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "frame.h"

// program.h's child process; its header brings in Xlib, whose Display type clashes with the default
// scene's Display() in tovrel.h, so tests that start the tool themselves include program.h.
class Program;

// A fresh folder under $TMPDIR (or /tmp), removed with everything in it at the end.
class TemporaryFolder {
public:
    TemporaryFolder();
    // In `base` rather than $TMPDIR: for a test that needs the folders above it as they are in /tmp.
    explicit TemporaryFolder(const std::string& base);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // The names in the folder, hidden ones included, sorted.
    std::vector<std::string> Entries() const;

private:
    std::string path_;
};

// How the tool is started: its arguments, the folder it starts in, and changes to the environment
// (a value of nullopt removes the variable).
struct SnapRun {
    std::vector<std::string> arguments;
    std::string folder;  // Empty: the test's own.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
};

// How the tool ended: its exit status, or the signal that ended it.
struct SnapEnding {
    bool exited = false;
    int status = -1;
};

// What the finished tool left: its ending and what it printed.
struct SnapResult {
    SnapEnding ending;
    std::string out;
    std::string error;
};

// The tovrel-snap under test.
const char* SnapProgram();
// A copy of it whose open slots are empty whatever a learner wrote in them: for the tests of an open slot.
const char* EmptySlotsSnapProgram();
// Starts tovrel-snap as the run says; the caller waits for it.
std::unique_ptr<Program> StartSnap(const SnapRun& run);
// Runs tovrel-snap, or another program started the same way, to its end, for as long as it makes
// progress; fails the test if it stalls (nothing moved for kStallLimit).
SnapResult RunSnap(const SnapRun& run);
SnapResult RunProgram(const std::string& program, const SnapRun& run);

// A run that must end by itself, not by a signal (a failure of the test where it does not), as its
// status and what it wrote.
struct ToolRun {
    int status = -1;
    std::string out;
    std::string error;
};
ToolRun RunTool(const std::string& tool, const std::vector<std::string>& arguments,
                const std::vector<std::pair<std::string, std::optional<std::string>>>& environment = {});

// A PNG decoded with libpng as 8-bit RGB, rows from the bottom as Frame keeps them; nothing if the
// file is missing or not a PNG.
std::optional<Frame> ReadPng(const std::string& path);

// An animated GIF decoded with giflib.
struct GifFile {
    int width = 0;
    int height = 0;
    int frame_count = 0;
    std::optional<int> loop_count;  // From the NETSCAPE2.0 extension; 0 loops for ever.
    std::vector<int> delays;        // Centiseconds, one per frame.
    Frame first;                    // The first frame through its colour map, rows from the bottom.
};
std::optional<GifFile> ReadGif(const std::string& path);

// Makes this process adopt the orphans of its descendants, so that a server a child leaves running
// becomes visible as a child of ours.
void AdoptOrphans();
// The processes, running or not yet reaped, whose parent is this process.
std::vector<pid_t> ChildProcesses();
// The children of a process.
std::vector<pid_t> ChildrenOf(pid_t pid);
// The command name of a process ("Xvfb"), empty once it is gone.
std::string CommandName(pid_t pid);

// The block of text in a Markdown file between ```text and ``` after the first line that holds
// `marker`.
std::string ReadmeBlockAfter(const std::string& readme_path, const std::string& marker);
