// One learner graded: their display.cpp compiled and linked into a copy of tovrel-snap in a scratch
// folder of their own, their slot's figures written by it in the sandbox, those figures compared with
// the reference in this process (against a scene, their pictures too), and their folder in the output
// filled in: grade.json (the row and the fingerprint of what was graded), build.log, run.log,
// figures.json, findings.txt, findings.json, compare.html, diff.png when pixels differ, and page.html
// and thumbnail.gif of the frames the run drew whole, made from that one run; a build that fails
// leaves build.log and findings.txt.
#pragma once

#include <string>
#include <vector>

#include "grade/isolation/build_recipe.h"
#include "grade/command_line/grade_options.h"
#include "grade/outputs/grade_row.h"
#include "grade/class/submission.h"
#include "grade/learner/reference_figures.h"

// What every learner of one run is graded against.
struct GradeContext {
    GradeSettings settings;
    BuildRecipe recipe;
    std::string reference_figures;     // Read by this process only, never seen in a sandbox.
    ReferenceFigures kept_reference;   // Its figures read once for every learner; else nothing kept.
    std::string reference_name;        // "scene 6", "arm.json": how findings name it.
    std::vector<int> frames;           // The frames compared, rising.
    FrameRange learner_frames;         // The frames a learner's run writes: all of `frames`, perhaps more.
    std::string fingerprint;           // Of the reference, the options and the build.
    std::vector<std::string> hidden;   // The teacher's files that lie in the folders a sandbox sees.
    std::string reference_pictures;    // The reference scene's pictures, N.png: empty for saved figures.
    std::string scratch_base;          // Where learners' scratch folders are made.
    unsigned long long tmp_bytes = 0;  // The size of a sandbox's /tmp, when bwrap can bound it.
    unsigned long long scratch_bytes = 0;  // The size of a learner's scratch folder; 0: unbounded.
};

// The teacher's folders a learner's sandbox sees, read-only: the sources' headers and the build.
std::vector<std::string> LearnersReadOnly(const BuildRecipe& recipe);

// `user` is the user id the learner's processes run as (-1: ours). Writes only out/<learner>/.
GradeRow GradeLearner(const GradeContext& context, const Submission& submission, int user);

// The learner's folder holds a grade made from the same file, reference and options.
bool GradeIsCurrent(const GradeContext& context, const Submission& submission);

// The fingerprint a submission is graded under.
std::string SubmissionFingerprint(const GradeContext& context, const Submission& submission);
