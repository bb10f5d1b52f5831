// Which submissions a run grades: those named and those of a frozen list (--list FILE, one path a
// line), sorted by path so that every process of an array numbers them alike, and of those the one at
// --index N (from 0) when given, so that a task of a job array needs no shell of its own.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "grade/command_line/grade_options.h"
#include "grade/class/submission.h"

// Adds the list's paths to settings.submissions and sorts them; nothing when done, else the line that
// refuses the list.
std::optional<std::string> ReadClassList(GradeSettings& settings);

// Keeps the submission at `index` alone; false when the index is past the end of the class.
bool KeepIndexed(std::vector<Submission>& submissions, int index);

// The line a run past the end of its class says.
std::string PastTheEndLine(int index, std::size_t class_size);
