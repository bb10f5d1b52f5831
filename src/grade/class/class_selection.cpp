/*
 * Decides which submissions a run keeps. ReadClassList joins the list file's paths to those
 * already in the settings, refuses a path that names nothing and sorts them, so a place in the
 * class means the same in every process given the same paths. KeepIndexed and KeepOnly then cut a
 * vector of submissions down to one, by place or by name. ReadClassList and KeepOnly return
 * nothing on success and otherwise the line to show; a name that KeepOnly cannot find goes to
 * NoSuchSubmission, which looks for near misses before it lists the class's names.
 */
#include "grade/class/class_selection.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <functional>

#include "grade/class/learner_folders.h"
#include "snap/command_line/quoted_text.h"
#include "snap/report/report_text.h"

namespace {

// ReadClassList's refusal spells this out as 16 MiB, so the two change together.
constexpr long long kLargestList = 16LL << 20;
constexpr std::size_t kMostNamesSaid = 10;  // Of a class's names in the line that refuses --only.

// What --only may say of a submission, in the order it is looked for.
const std::function<std::string(const Submission&)> kOnlyKeys[] = {
    [](const Submission& submission) { return submission.learner; },
    [](const Submission& submission) { return submission.name; },
    [](const Submission& submission) { return HandedInFile(submission.handed_in); },
};

// The name as a shell takes it back: quoted when it holds more than letters (UTF-8's too), digits
// and ._-/+.
std::string ShellQuoted(const std::string& name) {
    // all_of holds for an empty string, so emptiness is tested apart: an empty name comes back as
    // '' and not as nothing. The character is unsigned because isalnum is undefined for negative
    // values.
    const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char character) {
        return std::isalnum(character) != 0 || character >= 0x80 ||
               std::string("._-/+").find(static_cast<char>(character)) != std::string::npos;
    });
    if (plain) return name;
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote in the name closes them, adds an
    // escaped one and opens them again: it's becomes 'it'\''s'.
    for (const char character : name)
        quoted += character == '\'' ? std::string("'\\''") : std::string(1, character);
    return quoted + "'";
}

// The submissions `only` may have been meant for: a name that differs in case alone, or one whose
// folder `only` would have.
std::vector<const Submission*> Meant(const std::vector<Submission>& submissions, const std::string& only) {
    const std::string folder = LearnerFolder(only, [](const std::string&) { return false; });
    std::vector<const Submission*> meant;
    for (const Submission& submission : submissions) {
        const bool near = std::any_of(std::begin(kOnlyKeys), std::end(kOnlyKeys),
                                      [&](const auto& key) { return SameFolder(key(submission), only); });
        if (near || SameFolder(submission.learner, folder)) meant.push_back(&submission);
    }
    return meant;
}

std::string NoSuchSubmission(const std::vector<Submission>& submissions, const std::string& only) {
    const std::string start = "--only " + ShownText(only) + ": no such submission";
    const std::vector<const Submission*> meant = Meant(submissions, only);
    // One candidate is named as the likely one; with two or more, the line falls back to the list
    // of names.
    if (meant.size() == 1) {
        return start + "; " + QuotedInput(meant.front()->handed_in) + " is --only " +
               ShownText(ShellQuoted(meant.front()->name));
    }
    if (submissions.empty()) return start + ": the class is empty";
    std::string names;
    // A class of 13 gives ten names and then "and 3 more".
    for (std::size_t index = 0; index < std::min(submissions.size(), kMostNamesSaid); ++index)
        names += (index == 0 ? "" : ", ") + ShownText(ShellQuoted(submissions[index].name));
    if (submissions.size() > kMostNamesSaid)
        names += " and " + std::to_string(submissions.size() - kMostNamesSaid) + " more";
    return start + "; the class's names: " + names;
}

}  // namespace

std::optional<std::string> ReadClassList(GradeSettings& settings) {
    if (!settings.list_file.empty()) {
        struct stat status {};
        std::ifstream list(settings.list_file);
        if (!list || stat(settings.list_file.c_str(), &status) != 0)
            return "--list " + QuotedInput(settings.list_file) + ": cannot read it";
        if (status.st_size > kLargestList)
            return "--list " + QuotedInput(settings.list_file) + ": larger than 16 MiB";
        std::string line;
        while (std::getline(list, line)) {
            // A list with Windows line ends would otherwise leave a carriage return in each path.
            // Blank lines are dropped, so an empty path in the check below can only come from the
            // settings as given.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (!line.empty()) settings.submissions.push_back(line);
        }
    }
    for (const std::string& path : settings.submissions) {
        if (path.empty()) return "a submission's path is empty: name a learner's file or folder";
        if (HandedInFile(path).empty()) return "submission " + QuotedInput(path) + " names no file or folder";
    }
    // Paths compare byte by byte, and the same path given twice stays twice, each with its own
    // index.
    std::sort(settings.submissions.begin(), settings.submissions.end());
    return std::nullopt;
}

bool KeepIndexed(std::vector<Submission>& submissions, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= submissions.size()) return false;
    // Copied first, because assign() destroys the elements it replaces.
    const Submission kept = submissions[static_cast<std::size_t>(index)];
    submissions.assign(1, kept);
    return true;
}

std::string PastTheEndLine(int index, std::size_t class_size) {
    return "--index " + std::to_string(index) + ": the class has " +
           Plural(class_size, "submission", "submissions") + ", numbered from 0: nothing to grade";
}

std::optional<std::string> KeepOnly(std::vector<Submission>& submissions, const std::string& only) {
    // Each key is tried on the whole class before the next one, so a match on `learner` in the
    // last submission wins over a match on `name` in the first. Where several match on the same
    // key, the first in the vector is kept.
    for (const auto& key : kOnlyKeys) {
        const auto named =
            std::find_if(submissions.begin(), submissions.end(),
                         [&](const Submission& submission) { return key(submission) == only; });
        if (named == submissions.end()) continue;
        const Submission kept = *named;
        submissions.assign(1, kept);
        return std::nullopt;
    }
    return NoSuchSubmission(submissions, only);
}
