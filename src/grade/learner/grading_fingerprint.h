// What a grade is made from, as one fingerprint: the tool's version and rules, the reference's name and
// figures, the frames, every option of the comparison, the time limit, the sandbox and its bounds, and
// the build's recipe. A grade kept under another fingerprint is made again.
#pragma once

#include <string>

#include "grade/learner/grade_learner.h"

// `build_folder` holds the recipe, tovrel-grade-build.json; the reference's figures are read from
// context.reference_figures.
std::string GradingFingerprint(const GradeContext& context, const std::string& build_folder);
