// What a run holds while its scene draws, made in the one order that is safe and undone in the reverse:
// the scene's guard, the files the run writes, the display server, then the scene's window and capture.
// So a file is put in place only once the window, the X connection and the server are gone, and a
// failure of theirs can never follow a file already in place.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>

#include "snap/output/output_file.h"
#include "snap/scene_run/display_server.h"
#include "snap/scene_run/frame_capture.h"
#include "snap/scene_run/scene_guard.h"

// A file a run writes; none for an empty path.
struct RunFile {
    std::string path;
    // What the run writes to standard output beside the file, which may then not go there; empty for
    // nothing.
    std::string beside;
};

class RunSetup {
public:
    // The most files one run writes.
    static constexpr std::size_t kMostFiles = 2;

    // Makes the scene's guard when `printing` is set (a run whose scenes draw in child processes has
    // none), then the files in their order. Throws SnapError as OutputFile does, and for a file that
    // would go to standard output beside what the run writes there.
    RunSetup(int test_number, std::optional<ScenePrinting> printing, std::initializer_list<RunFile> files);
    RunSetup(const RunSetup&) = delete;
    RunSetup& operator=(const RunSetup&) = delete;

    // The display server, started once the files are made.
    void StartDisplay();
    // The scene's window and capture, on the display (started here when it is not yet).
    SceneCapture& StartCapture(Drawing drawing, SceneCapture::OnDrawnOver on_drawn_over);

    const SceneGuard& Guard() const { return *guard_; }
    SceneGuard& Guard() { return *guard_; }
    // The run's file `index`, in the order given; null for one with an empty path.
    OutputFile* File(std::size_t index = 0);

private:
    int test_number_;
    std::optional<SceneGuard> guard_;
    std::array<std::optional<OutputFile>, kMostFiles> files_;  // Put in place the last first.
    std::optional<DisplayServer> display_;
    std::optional<SceneCapture> capture_;
};
