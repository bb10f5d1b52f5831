/*
 * Serves the reference's frames either from reports held in memory or from the file, depending on
 * whether an earlier Keep took them in; callers of ForEachFrame need not know which.
 */
#include "grade/learner/reference_figures.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace {

bool SmallEnough(const std::string& path) {
    std::error_code error;
    const std::uintmax_t bytes = std::filesystem::file_size(path, error);
    return !error && bytes <= kKeptReferenceBytes;
}

}  // namespace

void ReferenceFigures::Keep() {
    if (SmallEnough(path_)) Keep(SavedFigures(path_));
}

void ReferenceFigures::Keep(const SavedFigures& saved) {
    if (!SmallEnough(path_)) return;
    // Collected in a local first: if reading throws midway, the object still holds its former
    // state.
    std::vector<FrameReport> reports;
    saved.ForEachFrame([&](const FrameReport& report) { reports.push_back(report); });
    reports_ = std::move(reports);
    kept_ = true;
}

void ReferenceFigures::ForEachFrame(const std::function<void(const FrameReport&)>& on_frame) const {
    if (kept_) {
        for (const FrameReport& report : reports_) on_frame(report);
        return;
    }
    const SavedFigures saved(path_);
    saved.ForEachFrame(on_frame);
}
