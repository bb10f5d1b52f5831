// The grader's own folders as a learner may read them: what goes into a learner's folder (their logs,
// their row's sentences) names no absolute path of the teacher's machine or of the sandbox. The
// sources' tree becomes the relative paths a learner knows (src/scenes/display.cpp), each other folder
// a placeholder in angle brackets. Pure text.
#pragma once

#include <string>
#include <utility>
#include <vector>

// A folder and what it is called in its place: "" for the sources' tree (the paths in it made
// relative, the folder itself "<source>"), "<build>", "<scratch>", ...
using FolderNames = std::vector<std::pair<std::string, std::string>>;

// `text` with every folder of `names` (as given, and with its links resolved) replaced, the longest
// first, so that a folder inside another takes its own name. A folder matches only whole: followed by
// '/' or by no character a name could go on with.
std::string WithoutGraderPaths(std::string text, const FolderNames& names);
