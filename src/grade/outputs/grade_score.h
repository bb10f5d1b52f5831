// What a grade book takes from a learner's row: the share of the frames asked for that agree, and the
// comparison's findings, counted and counted by kind. Pure arithmetic on the row.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "grade/outputs/grade_row.h"

// Frames that agree out of the frames asked for, as a decimal fraction with three places, rounded
// down ("0.997" for 359 of 360, never "1.000" unless every frame agrees): "0.000" for a learner whose
// frames do not count (their solids drawn by another scene's lines, pictures not what was shown).
std::string ShareText(const GradeRow& row);

// Every finding the comparison made, of any kind.
int FindingCount(const GradeRow& row);

// The findings by kind as one line: "leaked-calls 2; pixels 1".
std::string FindingKindsText(const GradeRow& row);

// The score's columns, in order: "share" (ShareText), "findings" (FindingCount) and "finding_kinds"
// (an object of kind and count, by kind).
nlohmann::ordered_json ScoreColumns(const GradeRow& row);
