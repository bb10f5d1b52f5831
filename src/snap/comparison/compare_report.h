// The report of a comparison, written as the frames come: for each frame that differs its first
// difference, then a summary (frames compared, frames that agree, the first that differs). As text, one
// line a difference; as JSON, one document whose "differences" list is written element by element.
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "snap/comparison/frame_comparison.h"
#include "snap/command_line/options.h"

class ComparisonReport {
public:
    // `there_name` is what the scene is compared with: "scene 6", "expected.json".
    ComparisonReport(std::ostream& out, const SnapRequest& request, std::string there_name);

    // One compared frame, with its first difference or nothing when it agrees.
    void Add(int frame, const std::optional<Difference>& difference);
    // The summary; `diff_picture` names the picture of the first differing frame, when one was written.
    void Finish(const std::string& diff_picture);

    bool AllAgree() const { return !first_difference_; }

private:
    std::ostream& out_;
    const SnapRequest& request_;
    std::string there_name_;
    long long compared_ = 0;
    long long agree_ = 0;
    std::optional<int> first_difference_;
};
