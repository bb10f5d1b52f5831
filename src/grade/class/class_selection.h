// Which submissions a run grades: those named and those of a frozen list (--list FILE, one path a
// line), sorted by path so that every process of an array numbers them alike, and of those the one at
// --index N (from 0) when given, so that a task of a job array needs no shell of its own, or the one
// --only NAME names.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "grade/command_line/grade_options.h"
#include "grade/class/submission.h"

// Adds the list's paths to settings.submissions and sorts them; nothing when done, else the line that
// refuses the list or a path that names no file or folder ("", "/").
std::optional<std::string> ReadClassList(GradeSettings& settings);

// Keeps the submission at `index` alone; false when the index is past the end of the class.
bool KeepIndexed(std::vector<Submission>& submissions, int index);

// The line a run past the end of its class says.
std::string PastTheEndLine(int index, std::size_t class_size);

// Keeps the submission `only` names alone: by its folder's name ("zo__"), its name as handed in
// ("zoë"), or the file or folder handed in ("zoë.cpp", what basename prints), in that order. Nothing
// when one is kept, else the line that refuses it, naming the one meant or the class's names.
std::optional<std::string> KeepOnly(std::vector<Submission>& submissions, const std::string& only);
