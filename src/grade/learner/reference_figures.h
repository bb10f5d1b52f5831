// The reference's figures, read once for the whole class: every learner is compared with the same
// reports, kept in memory, rather than with the file read and checked twice again for each of them.
// A file larger than kKeptReferenceBytes is not kept: each comparison reads it as saved figures.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "snap/comparison/saved_figures.h"
#include "snap/report/frame_report.h"

// 2.5 MB holds 360 frames of a two-solid scene; kept, the reports take about ten times the file's size.
inline constexpr std::uintmax_t kKeptReferenceBytes = 16ULL << 20;

class ReferenceFigures {
public:
    // Nothing read: each ForEachFrame reads the file, as SavedFigures does.
    ReferenceFigures() = default;
    explicit ReferenceFigures(std::string path) : path_(std::move(path)) {}

    // Reads the file now and keeps its reports, unless it is too large. Throws SnapError when it
    // cannot be read, as SavedFigures does.
    void Keep();
    // The same, from the file already opened and checked as `saved`.
    void Keep(const SavedFigures& saved);

    const std::string& Path() const { return path_; }
    // Hands the frames to on_frame in order. Safe from several threads at once. Throws SnapError
    // when the file, read now, cannot be.
    void ForEachFrame(const std::function<void(const FrameReport&)>& on_frame) const;

private:
    std::string path_;
    bool kept_ = false;
    std::vector<FrameReport> reports_;
};
