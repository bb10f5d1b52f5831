/*
 * Turns learners' names into folder names that differ from each other, in two passes. UsableName
 * first makes each name fit on its own; LearnerFolders then compares the lowercased results and
 * numbers those that coincide. The caller's `taken` is asked in both passes.
 */
#include "grade/class/learner_folders.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "grade/class/submission.h"

namespace {

std::string Lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
    return text;
}

// The name as a folder can be named, before it is told apart from the others.
std::string UsableName(const std::string& name, const std::function<bool(const std::string&)>& taken) {
    std::string usable = name;
    for (char& character : usable) {
        // IsUsableLearnerName judges whole names and refuses a leading '.', so the 'a' in front
        // makes it judge this character alone. It works on bytes: a two-byte UTF-8 letter becomes
        // "__".
        if (!IsUsableLearnerName("a" + std::string(1, character))) character = '_';
    }
    if (usable.empty() || usable.front() == '.') usable.insert(0, "_");
    if (usable.size() > kLongestLearnerFolder) usable.resize(kLongestLearnerFolder);
    if (taken(usable)) {
        // The added '_' can bring a name of 100 bytes to 101, hence the second cut.
        usable.insert(0, "_");
        if (usable.size() > kLongestLearnerFolder) usable.resize(kLongestLearnerFolder);
    }
    return usable;
}

}  // namespace

bool IsClassOutputName(const std::string& name) {
    const std::string lowered = Lowered(name);
    // rfind from position 0 matches only at the start: "Grades.csv.tmp" counts, "my-grades.csv"
    // does not.
    return std::any_of(std::begin(kClassOutputs), std::end(kClassOutputs),
                       [&](const char* output) { return lowered.rfind(output, 0) == 0; });
}

std::vector<std::string> LearnerFolders(const std::vector<std::string>& names,
                                        const std::function<bool(const std::string&)>& taken) {
    std::vector<std::string> folders;
    folders.reserve(names.size());
    for (const std::string& name : names) folders.push_back(UsableName(name, taken));
    // Every learner's own name is kept from the suffixes first: alice-2 handed in stays alice-2, and
    // a second alice is alice-3.
    std::set<std::string> used;
    for (const std::string& folder : folders) used.insert(Lowered(folder));
    std::set<std::string> given;
    for (std::string& folder : folders) {
        // The first to claim a folder keeps it, whatever its case: after "Alice", "alice" goes on
        // to try "alice-2".
        if (given.insert(Lowered(folder)).second) continue;
        for (int count = 2;; ++count) {
            const std::string suffix = "-" + std::to_string(count);
            const std::string other =
                folder.substr(0, std::min(folder.size(), kLongestLearnerFolder - suffix.size())) + suffix;
            if (taken(other) || used.count(Lowered(other)) > 0) continue;
            used.insert(Lowered(other));
            given.insert(Lowered(other));
            folder = other;
            break;
        }
    }
    return folders;
}
