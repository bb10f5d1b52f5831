// The folder each learner of a class is graded in, named after them: a name a folder can have, never
// one the class's own outputs take, and the same for the same name in every run. Pure text.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The longest folder name given to a learner: file systems take 255 bytes.
inline constexpr std::size_t kLongestLearnerFolder = 100;

// The class's own files in the output folder: a learner's folder never takes one of these names, nor
// any name that starts with one (their temporary copies).
inline const char* const kClassOutputs[] = {"grades.csv", "grades.json", "junit.xml", "index.html"};

// The folder name of a learner handed in as `name`: the characters a folder name may not hold made
// '_', never starting with '.', cut to kLongestLearnerFolder, and a '_' before one that `taken`
// refuses (a class output's name, say).
std::string LearnerFolder(const std::string& name, const std::function<bool(const std::string&)>& taken);

// The two names are one folder on a file system that ignores case.
bool SameFolder(const std::string& one, const std::string& other);

// The places of the first two of `folders` that are one folder; nothing when each has its own.
std::optional<std::pair<std::size_t, std::size_t>> FirstSharedFolder(const std::vector<std::string>& folders);

// The name starts with one of kClassOutputs', ignoring case.
bool IsClassOutputName(const std::string& name);
