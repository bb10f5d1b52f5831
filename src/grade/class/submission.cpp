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
        submission.scene_file = (fs::path(submission.handed_in_from) / inside).string();
        submission.not_found.clear();
        return true;
    }
    if (entry.kind != LearnerEntryKind::kMissing) submission.not_found = entry.problem;
    return entry.kind != LearnerEntryKind::kMissing;
}

// The path without its last '/'s; "/" stays itself.
fs::path WithoutLastSlashes(const std::string& path) {
    fs::path named(path);
    while (!named.has_filename() && named.has_relative_path()) named = named.parent_path();
    return named;
}

// The length of the UTF-8 sequence at `at`, 0 when it is none: no overlong form, no surrogate, at
// most U+10FFFF.
std::size_t Utf8Length(const std::string& bytes, std::size_t at) {
    const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(bytes[index]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    struct Form {
        unsigned char lead_low, lead_high, second_low, second_high;
        std::size_t length;
    };
    static constexpr Form kForms[] = {
        {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
        {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
        {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
    };
    for (const Form& form : kForms) {
        if (lead < form.lead_low || lead > form.lead_high) continue;
        if (at + form.length > bytes.size()) return 0;
        if (byte(at + 1) < form.second_low || byte(at + 1) > form.second_high) return 0;
        for (std::size_t next = 2; next < form.length; ++next) {
            if (byte(at + next) < 0x80 || byte(at + next) > 0xBF) return 0;
        }
        return form.length;
    }
    return 0;
}

}  // namespace

std::string HandedInFile(const std::string& path) { return WithoutLastSlashes(path).filename().string(); }

std::string ShownText(const std::string& bytes) {
    constexpr const char* kReplacement = "\xEF\xBF\xBD";
    std::string shown;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = Utf8Length(bytes, at);
        const unsigned char lead = static_cast<unsigned char>(bytes[at]);
        if (length == 0 || lead < 0x20 || lead == 0x7F) {
            shown += kReplacement;
            ++at;
        } else {
            shown.append(bytes, at, length);
            at += length;
        }
    }
    return shown;
}

Submission FindSubmission(const std::string& path) {
    const fs::path handed_in = WithoutLastSlashes(path);
    Submission submission;
    submission.handed_in = path;
    submission.not_found = kNotFound;
    submission.handed_in_from = handed_in.parent_path().string();
    const std::string name = handed_in.filename().string();
    const bool scene_file = handed_in.extension() == ".cpp";
    submission.name = scene_file ? handed_in.stem().string() : name;
    const LearnerEntry entry = LearnerEntryAt(FolderOf(submission), name);
    if (entry.kind == LearnerEntryKind::kFolder) {
        submission.name = name;
        for (const char* place : kSceneFilePlaces) {
            if (TakeSceneFile(submission, name + "/" + place)) break;
        }
    } else if (scene_file) {
        TakeSceneFile(submission, name);
    } else if (entry.kind == LearnerEntryKind::kLink) {
        submission.not_found = entry.problem;
    }
    submission.learner = submission.name;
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
