// A class graded: the reference drawn or read once, every submission graded side by side (each skipped
// when its folder holds a grade of the same file, reference and options), then the class page and the
// tables written from the learners' rows. --collect writes the page and tables from the folders alone.
#pragma once

#include <ostream>

#include "grade/command_line/grade_options.h"

// Returns the exit status; says what it did on `out` and why it could not on `error`.
int GradeClass(const GradeSettings& settings, std::ostream& out, std::ostream& error);
