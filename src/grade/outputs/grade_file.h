// A learner's grade.json, written whole, and what --collect makes of the folders that hold none: a
// grading stopped by a signal writes a "stopped" row without a fingerprint (never current, so graded
// again), one killed outright writes nothing; both are named as not graded.
#pragma once

#include <string>
#include <vector>

#include "grade/outputs/grade_row.h"

// Writes folder/grade.json; when a stop signal came, the row as stopped instead, with no fingerprint.
void WriteGrade(const std::string& folder, const std::string& fingerprint, GradeRow row);

// The learners of `out` whose folder holds no whole grade, and those of `expected` with no folder at
// all, by name.
std::vector<std::string> UngradedLearners(const std::string& out, const std::vector<std::string>& expected);

// The row of a learner who holds no whole grade, as the class tables show it.
GradeRow UngradedRow(const std::string& learner);

// Adds UngradedRow for each of `ungraded` that `rows` lacks.
void AddUngradedRows(std::vector<GradeRow>& rows, const std::vector<std::string>& ungraded);
