/*
 * Turns a handed-in path into a learner's name and, where there is one, the path of their scene
 * file. FindSubmission fills in the name even when it finds no scene file, and doesn't judge that
 * name. IsUsableLearnerName is the separate check to make before the name becomes a folder.
 */
#include "grade/submission.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The places of display.cpp in a folder, in the order they are looked for.
const char* const kSceneFilePlaces[] = {"display.cpp", "src/scenes/display.cpp"};

// A plain file, never a link: a link handed in could name a file of the teacher's.
bool IsRegularFile(const fs::path& path) {
    // symlink_status looks at the link itself, where status would follow it. A missing file comes
    // back as not regular, with no exception thrown.
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(path, error));
}

}  // namespace

Submission FindSubmission(const std::string& path) {
    fs::path handed_in(path);
    while (!handed_in.empty() && !handed_in.has_filename()) handed_in = handed_in.parent_path();
    Submission submission;
    std::error_code error;
    if (fs::is_directory(handed_in, error)) {
        submission.learner = handed_in.filename().string();
        for (const char* place : kSceneFilePlaces) {
            if (IsRegularFile(handed_in / place)) {
                submission.scene_file = (handed_in / place).string();
                break;
            }
        }
        return submission;
    }
    // The ending is matched in lower case, and only the last one is dropped: alice.v2.cpp gives
    // alice.v2.
    if (handed_in.extension() == ".cpp") {
        submission.learner = handed_in.stem().string();
        if (IsRegularFile(handed_in)) submission.scene_file = handed_in.string();
        return submission;
    }
    submission.learner = handed_in.filename().string();
    return submission;
}

bool IsUsableLearnerName(const std::string& name) {
    // Refusing a leading dot also rules out "." and ".." as folder names. A name of 100 bytes
    // passes, one of 101 doesn't.
    if (name.empty() || name.front() == '.' || name.size() > 100) return false;
    for (const char character : name) {
        const bool usable = (character >= 'a' && character <= 'z') ||
                            (character >= 'A' && character <= 'Z') ||
                            (character >= '0' && character <= '9') || character == '.' || character == '_' ||
                            character == '-';
        if (!usable) return false;
    }
    return true;
}
