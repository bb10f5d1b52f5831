// The folder each learner of a class is graded in, named after them: a name a folder can have, never
// one the class's own outputs take, and never another learner's. Pure text.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The longest folder name given to a learner: file systems take 255 bytes, and the suffix that tells
// two learners apart needs room.
inline constexpr std::size_t kLongestLearnerFolder = 100;

// The class's own files in the output folder: a learner's folder never takes one of these names, nor
// any name that starts with one (their temporary copies).
inline const char* const kClassOutputs[] = {"grades.csv", "grades.json", "junit.xml", "index.html"};

// The folder names of the learners, in the order given: each name with the characters a folder name
// may not hold made '_', never starting with '.', cut to kLongestLearnerFolder, a '_' before one that
// `taken` refuses (a class output's name, say), and a suffix "-N" no other learner has where two
// would be the same folder (also on a file system that ignores case). The first keeps its name.
std::vector<std::string> LearnerFolders(const std::vector<std::string>& names,
                                        const std::function<bool(const std::string&)>& taken);

// The name starts with one of kClassOutputs', ignoring case.
bool IsClassOutputName(const std::string& name);
