// A file of saved figures: one frame report as --explain --json writes it, or {"frames": [...]} of
// them, read back one frame at a time into the report's own type (report_reading.h), never all kept
// (saved_json.h bounds what one frame may take). Every field is checked for its shape; what is wrong
// is said in one line, never as a crash.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "snap/report/frame_report.h"

class SavedFigures {
public:
    // Opens the file and reads it once to check it, keeping only its frame numbers and a digest of
    // each frame's text. Throws SnapError (bad input) with "FILE: what is wrong" when it cannot be
    // read, is not a regular file (a pipe cannot be read twice), is this process's standard output,
    // is not JSON, is cut short, or is not a frame report or a list of them with rising frame numbers.
    explicit SavedFigures(std::string path);
    ~SavedFigures();
    SavedFigures(const SavedFigures&) = delete;
    SavedFigures& operator=(const SavedFigures&) = delete;

    const std::string& Path() const { return path_; }
    // The frames it holds, rising.
    const std::vector<int>& Frames() const { return frames_; }
    // Reads the file again from the same descriptor and hands its frames to on_frame in order, one at
    // a time. Throws SnapError (bad input, "changed while it was read") when the file is no longer
    // what the first reading found, before the frame that differs is handed over.
    void ForEachFrame(const std::function<void(const FrameReport&)>& on_frame) const;

private:
    // What tells the file's text apart from another text of it: a change made in place changes one.
    struct Stamp {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modified_seconds = 0;
        long modified_nanoseconds = 0;
        bool operator==(const Stamp& other) const;
    };
    Stamp CurrentStamp() const;

    std::string path_;
    int descriptor_ = -1;
    Stamp stamp_;
    std::vector<int> frames_;
    std::vector<std::uint64_t> digests_;  // One a frame, in the order of frames_.
};
