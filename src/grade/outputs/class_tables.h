// The class's rows as the tables a teacher and their tools read: CSV (RFC 4180, one row a learner,
// the columns of RowJson), the same rows as a JSON list, and JUnit XML with one test case a learner.
// Pure text.
#pragma once

#include <string>
#include <vector>

#include "grade/outputs/grade_row.h"

std::string GradesCsv(const std::vector<GradeRow>& rows);
std::string GradesJson(const std::vector<GradeRow>& rows);
// A learner that did not pass is a failure with its finding; one that could not be graded (no
// display.cpp, no build) an error.
std::string GradesJunit(const std::vector<GradeRow>& rows, const std::string& suite_name);
