/*
 * Replaces the grader's folders in a text by their given names. The list is first expanded to each
 * folder's spellings and sorted by length, then the text is swept once per spelling, each sweep
 * working on what the sweeps before it left.
 */
#include "grade/learner/grader_paths.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace {

// Without this check a folder "/w/run" would also match the start of "/w/run2".
bool GoesOnAsAName(char character) {
    return std::isalnum(static_cast<unsigned char>(character)) != 0 || character == '.' || character == '_' ||
           character == '-';
}

// Each folder, without a last '/', as given and as it resolves; the longest first.
FolderNames Spelled(const FolderNames& names) {
    FolderNames spelled;
    for (const auto& [folder, name] : names) {
        std::string given = folder;
        while (given.size() > 1 && given.back() == '/') given.pop_back();
        // A bare "/" would match the slashes of every path in the text.
        if (given.empty() || given == "/") continue;
        spelled.emplace_back(given, name);
        std::error_code error;
        const std::string resolved = std::filesystem::weakly_canonical(given, error).string();
        if (!error && !resolved.empty() && resolved != "/" && resolved != given)
            spelled.emplace_back(resolved, name);
    }
    // "/w/build" must be replaced before "/w", or its paths would already have lost their start.
    std::stable_sort(spelled.begin(), spelled.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    return spelled;
}

}  // namespace

std::string WithoutGraderPaths(std::string text, const FolderNames& names) {
    for (const auto& [folder, name] : Spelled(names)) {
        for (std::size_t at = text.find(folder); at != std::string::npos; at = text.find(folder, at)) {
            const std::size_t end = at + folder.size();
            if (end < text.size() && GoesOnAsAName(text[end])) {
                at = end;
                continue;
            }
            // Paths in the sources' tree as a learner knows them: "src/scenes/display.cpp".
            const bool relative = name.empty() && end < text.size() && text[end] == '/';
            const std::string shown = name.empty() && !relative ? "<source>" : name;
            text.replace(at, folder.size() + (relative ? 1 : 0), shown);
            // Resuming after the inserted name keeps it from being searched again for the same
            // folder.
            at += shown.size();
        }
    }
    return text;
}
