/*
 * Finds the scene file in what a learner handed in, and reads it. FindSubmission splits the path
 * into the folder it was named in and its last part, and fills in either scene_file or the reason
 * in not_found. SceneFileBytes later reads the same place through handed_in_from and scene_inside,
 * so those two must stay as FindSubmission left them.
 */
#include "grade/class/submission.h"

#include <filesystem>

#include "grade/isolation/learner_files.h"

namespace fs = std::filesystem;

namespace {

// The places of display.cpp in a folder, in the order they are looked for.
const char* const kSceneFilePlaces[] = {"display.cpp", "src/scenes/display.cpp"};
constexpr const char* kNotFound = "no display.cpp found";
constexpr std::size_t kMostSceneFileBytes = 4 << 20;  // Hundreds of times the project's own.

// The folder the submission was named in, "." for the current one.
std::string FolderOf(const Submission& submission) {
    return submission.handed_in_from.empty() ? "." : submission.handed_in_from;
}

// Takes `inside` as the scene file when it is a plain file; otherwise says why not, unless it is
// simply missing.
bool TakeSceneFile(Submission& submission, const std::string& inside) {
    const LearnerEntry entry = LearnerEntryAt(FolderOf(submission), inside);
    if (entry.kind == LearnerEntryKind::kPlainFile) {
        submission.scene_inside = inside;
        // Joined to handed_in_from rather than to FolderOf's ".", so "alice.cpp" stays "alice.cpp"
        // and does not become "./alice.cpp".
        submission.scene_file = (fs::path(submission.handed_in_from) / inside).string();
        submission.not_found.clear();
        return true;
    }
    if (entry.kind != LearnerEntryKind::kMissing) submission.not_found = entry.problem;
    // True also ends the search when something other than a plain file is there: a display.cpp
    // that is a link is reported, and src/scenes/display.cpp is not tried in its place.
    return entry.kind != LearnerEntryKind::kMissing;
}

}  // namespace

Submission FindSubmission(const std::string& path) {
    fs::path handed_in(path);
    while (!handed_in.empty() && !handed_in.has_filename()) handed_in = handed_in.parent_path();
    Submission submission;
    submission.not_found = kNotFound;
    submission.handed_in_from = handed_in.parent_path().string();
    const std::string name = handed_in.filename().string();
    const bool scene_file = handed_in.extension() == ".cpp";
    submission.learner = scene_file ? handed_in.stem().string() : name;
    const LearnerEntry entry = LearnerEntryAt(FolderOf(submission), name);
    if (entry.kind == LearnerEntryKind::kFolder) {
        // A folder may itself be called "alice.cpp"; its learner is then the whole name, not the
        // stem taken above.
        submission.learner = name;
        for (const char* place : kSceneFilePlaces) {
            if (TakeSceneFile(submission, name + "/" + place)) break;
        }
    } else if (scene_file) {
        TakeSceneFile(submission, name);
    } else if (entry.kind == LearnerEntryKind::kLink) {
        // Only a link without the .cpp ending comes here; one with it gets its reason from
        // TakeSceneFile.
        submission.not_found = entry.problem;
    }
    return submission;
}

std::optional<std::string> SceneFileBytes(const Submission& submission, std::string* problem) {
    if (!submission.scene_file) {
        if (problem != nullptr) *problem = submission.not_found;
        return std::nullopt;
    }
    LearnerFile file = ReadLearnerFile(FolderOf(submission), submission.scene_inside, kMostSceneFileBytes);
    if (!file.bytes && problem != nullptr) *problem = file.problem;
    return std::move(file.bytes);
}

bool IsUsableLearnerName(const std::string& name) {
    // The limit equals kLongestLearnerFolder, so a name cut to that length by LearnerFolders still
    // passes.
    if (name.empty() || name.front() == '.' || name.size() > 100) return false;
    for (const char character : name) {
        // The ranges are spelled out so that no locale widens them; bytes of UTF-8 letters are
        // refused.
        const bool usable = (character >= 'a' && character <= 'z') ||
                            (character >= 'A' && character <= 'Z') ||
                            (character >= '0' && character <= '9') || character == '.' || character == '_' ||
                            character == '-';
        if (!usable) return false;
    }
    return true;
}
