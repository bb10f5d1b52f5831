// Where a learner's scene file is in what they handed in: a file named after them (alice.cpp), or a
// folder named after them holding display.cpp or a whole copy of the repository
// (alice/src/scenes/display.cpp). Nothing in it is reached through a link, the submission itself
// included: a link could name any file the teacher can read.
#pragma once

#include <optional>
#include <string>

struct Submission {
    std::string learner;                    // The name of the file without .cpp, or of the folder.
    std::optional<std::string> scene_file;  // Nothing when no display.cpp is found.
    std::string handed_in_from;             // The folder it was named in, as named; empty: the current one.
    std::string scene_inside;               // The scene file relative to it: "alice/display.cpp".
    // Why there is no scene file: "no display.cpp found", "alice/src is a link: not followed".
    std::string not_found;
};

Submission FindSubmission(const std::string& path);

// The scene file's bytes, read again through no link; nothing, and why, when it cannot be.
std::optional<std::string> SceneFileBytes(const Submission& submission, std::string* problem = nullptr);

// A learner's name is used as a folder name and in the class page: letters, digits, '.', '_', '-',
// not starting with '.'.
bool IsUsableLearnerName(const std::string& name);
