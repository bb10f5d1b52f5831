// A learner's saved figures, and against a scene their pictures, compared with the reference's frame
// by frame in the grader's own process: the learner's code never runs where the reference can be read.
// The rules, the wording and the documents are tovrel-snap --against's own (CompareReports,
// ComparisonReport, ComparePageBuilder), so that a teacher reads one format.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "grade/learner/reference_figures.h"
#include "snap/command_line/compare_options.h"
#include "snap/image/image.h"
#include "snap/output/run_ending.h"

// What the two sides are called, and the comparison's options as --against takes them.
struct ComparedScenes {
    int test_number = 0;         // The learner's scene number.
    std::string reference_name;  // Ends the sentences: "in scene 6", "in arm.json".
    ComparisonOptions options;   // Its against_file is not read: the report names reference_name.
};

// Where each side's pictures are, frame N as FOLDER/N.png (tovrel-snap --pictures). The learner's
// folder is theirs, in their scratch folder, and nothing below that is read through a link: a file
// there that is missing, not a plain file or not a PNG differs everywhere, unless the run ended early
// (its last pictures may not have been written).
struct PictureFolders {
    std::string scratch;  // The learner's scratch folder.
    std::string here;     // The learner's pictures, relative to `scratch`: "pictures".
    std::string there;    // The reference's.
};

struct FigureComparison {
    std::string document;  // As --against --json writes it: differences, findings, compared, ...
    std::string text;      // As --against without --json: a line a finding, a summary.
    std::string page;      // The comparison page, as --against --html writes it.
    int compared = 0;
    int agree = 0;
    int first_difference = 0;                  // 0 when none differs.
    int first_solid = 0;                       // The solid the first difference is about, from 1; 0 for none.
    std::string first_finding;                 // The first difference's sentence.
    std::map<std::string, int> finding_kinds;  // As ComparisonReport::FindingKinds.
    // The frame where the most pixels differ, its differing pixels marked; nothing when none do.
    std::optional<Image> diff_picture;
    int diff_frame = 0;
    long long diff_pixels = 0;
};

// Compares the frames of `frames` (rising; each held by the reference) that the learner's figures
// hold, and their pictures when `pictures` is given; `learner_figures` may be empty for a run that
// wrote none. `end`: how the learner's run ended before the last frame, which closes the report as
// --against's does. `diff_name` is how the report names the diff picture. Throws SnapError when either file
// of figures cannot be read.
FigureComparison CompareFigures(const std::string& learner_figures, const ReferenceFigures& reference,
                                const std::vector<int>& frames, const ComparedScenes& scenes,
                                const PictureFolders* pictures, const std::optional<RunEnding>& end,
                                const std::string& diff_name);
// The same, with the reference's figures read from their file.
FigureComparison CompareFigures(const std::string& learner_figures, const std::string& reference_figures,
                                const std::vector<int>& frames, const ComparedScenes& scenes,
                                const PictureFolders* pictures, const std::optional<RunEnding>& end,
                                const std::string& diff_name);
