// The report of a comparison, written as the frames come. As text, one line a finding (a difference
// that goes on over consecutive frames, with its frames and its largest value), or one line a
// differing frame with --every-frame; then a summary (frames compared, frames that agree, the first
// that differs, the diff picture). As JSON, one document whose "differences" list, each differing
// frame's first difference, is written element by element, then the findings and the summary. A run
// that a scene ends still finishes its document, with what ended it.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "snap/command_line/compare_options.h"
#include "snap/comparison/frame_comparison.h"
#include "snap/output/run_ending.h"

// The picture a comparison marked, when it wrote one.
struct DiffPictureNote {
    std::string path;
    int frame = 0;
    long long pixels = 0;
    bool chosen = false;  // The frame was asked for (--diff-frame) rather than the one where most differ.
};

class ComparisonReport {
public:
    // The comparison of scene `test_number` by `options`, as JSON or as text; `there_name` is what it is
    // compared with: "scene 6", "expected.json".
    ComparisonReport(std::ostream& out, ComparisonOptions options, int test_number, bool json,
                     std::string there_name);

    // One compared frame, with its first difference or nothing when it agrees, and the figures
    // "there" lacks, not compared.
    void Add(int frame, const std::optional<Difference>& difference,
             const std::vector<std::string>& not_compared = {});
    // The summary, with the diff picture when one was written.
    void Finish(const std::optional<DiffPictureNote>& diff_picture);
    // The end of a run that stopped early, with how it ended: the frames so far, then, as JSON, an
    // "ended" object. A scene that ended the run (exit, a crash) has
    // its summary in the text too; any other stop leaves the text report without one.
    void End(const RunEnding& ending, bool scene_ended);

    bool AllAgree() const { return !first_difference_; }
    // For the comparison page, once finished: the summary line (naming what ended a run a scene
    // ended), what was not compared, and each finding kept, as its first frame and its line.
    std::string SummaryLine() const { return ended_summary_ ? *ended_summary_ : Summary() + "."; }
    std::vector<std::string> NotComparedNotes() const;
    std::vector<std::pair<int, std::string>> FindingLines() const;
    long long FindingsLeftOut() const { return findings_left_out_; }
    // Once finished, the findings kept by kind: a mistake's code ("leaked-calls"), or else what differs
    // ("model matrix", "pixels"), as the JSON's findings name them.
    std::map<std::string, int> FindingKinds() const;

private:
    struct Finding {
        int first = 0;
        int last = 0;
        long long frames = 0;
        Difference first_difference;
        int largest_frame = 0;
        Difference largest;  // The difference of the frame where its numbers are farthest apart.
    };

    void WriteHead();
    void CloseFinding();
    std::string FindingLine(const Finding& finding) const;
    void WriteTail(const std::optional<DiffPictureNote>& diff_picture, const RunEnding* ended);
    void WriteNotCompared();
    std::string Summary() const;

    std::ostream& out_;
    ComparisonOptions options_;
    int test_number_ = 0;
    bool json_ = false;
    std::string there_name_;
    long long compared_ = 0;
    long long agree_ = 0;
    std::optional<int> first_difference_;
    bool head_written_ = false;
    bool any_difference_written_ = false;
    std::optional<Finding> open_;
    std::vector<Finding> findings_;  // Kept for the JSON's "findings"; at most kMostFindingsKept.
    long long findings_left_out_ = 0;
    std::vector<std::string> not_compared_;
    std::optional<std::string> ended_summary_;  // The summary of a run a scene ended.
};

// The most findings a JSON report lists; the rest are counted.
inline constexpr std::size_t kMostFindingsKept = 10000;
