// Where a learner's scene file is in what they handed in: a file named after them (alice.cpp), or a
// folder named after them holding display.cpp or a whole copy of the repository
// (alice/src/scenes/display.cpp). Files only: nothing is read but names.
#pragma once

#include <optional>
#include <string>

struct Submission {
    std::string learner;                    // The name of the file without .cpp, or of the folder.
    std::optional<std::string> scene_file;  // Nothing when no display.cpp is found.
};

Submission FindSubmission(const std::string& path);

// A learner's name is used as a folder name and in the class page: letters, digits, '.', '_', '-',
// not starting with '.'.
bool IsUsableLearnerName(const std::string& name);
