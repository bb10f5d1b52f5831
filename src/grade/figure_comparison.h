// A learner's saved figures compared with the reference's, frame by frame, in the grader's own
// process: the learner's code never runs where the reference can be read. The rules and the wording
// are tovrel-snap's own (FirstSolidDifference), and the document is the one `tovrel-snap --against
// FILE --json` writes (ComparisonReport), so that a teacher reads one format.
#pragma once

#include <string>
#include <vector>

struct FigureComparison {
    std::string document;  // As --against --json writes it: differences, compared, agree, ...
    std::string text;      // As --against without --json: a line a differing frame, a summary.
    int compared = 0;
    int agree = 0;
    int first_difference = 0;   // 0 when none differs.
    std::string first_finding;  // The first difference's sentence.
};

// The comparison of no frames at all, for a learner whose run wrote none.
FigureComparison EmptyComparison(int slot, const std::string& reference_name, double tolerance);

// Compares the frames of `frames` (rising; each held by the reference) that the learner's figures
// hold. `slot` is the learner's scene number; `reference_name` ends the sentences ("in scene 6",
// "in arm.json"). Throws SnapError when either file cannot be read.
FigureComparison CompareFigures(const std::string& learner_figures, const std::string& reference_figures,
                                const std::vector<int>& frames, int slot, const std::string& reference_name,
                                double tolerance);
