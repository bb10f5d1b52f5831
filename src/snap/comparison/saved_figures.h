// A file of saved figures: one frame report as --explain --json writes it, or {"frames": [...]} of
// them, read back one frame at a time into the report's own type (report_reading.h), never all kept.
// Every field is checked for its shape; what is wrong is said in one line, never as a crash.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "snap/report/frame_report.h"

class SavedFigures {
public:
    // Reads the whole file once to check it, keeping only its frame numbers. Throws SnapError (bad
    // input) with "FILE: what is wrong" when it cannot be read, is not JSON, is cut short, or is not
    // a frame report or a list of them with rising frame numbers.
    explicit SavedFigures(std::string path);

    const std::string& Path() const { return path_; }
    // The frames it holds, rising.
    const std::vector<int>& Frames() const { return frames_; }
    // Reads the file again and hands its frames to on_frame in order, one at a time.
    void ForEachFrame(const std::function<void(const FrameReport&)>& on_frame) const;

private:
    std::string path_;
    std::vector<int> frames_;
};
