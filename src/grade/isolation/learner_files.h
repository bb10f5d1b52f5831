// What the grader reads of a learner's: their submission, and what their run left in its scratch
// folder. Each file is reached from a folder of the grader's own one name at a time, through no link
// at any part of the path below that folder, and only when it is a plain file of a bounded size.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

// What lies at a path under a trusted folder, its links unfollowed.
enum class LearnerEntryKind { kMissing, kLink, kFolder, kPlainFile, kOther, kUnreachable };

struct LearnerEntry {
    LearnerEntryKind kind = LearnerEntryKind::kMissing;
    // Why it is not a plain file or folder, naming the part of `inside` that is at fault:
    // "alice/src is a link: not followed", "pictures/3.png is missing".
    std::string problem;
};

struct LearnerFile {
    std::optional<std::string> bytes;  // Nothing when refused.
    std::string problem;               // Why, as LearnerEntry says it, or "... is larger than 4 MiB".
};

// `inside` is a path of plain names relative to `folder` ("pictures/3.png"); one that climbs out
// ("..") or is absolute is refused. `folder` itself is the grader's and is taken as it is named.
LearnerEntry LearnerEntryAt(const std::string& folder, const std::string& inside);

// The file's bytes when it is a plain file of at most `most_bytes`.
LearnerFile ReadLearnerFile(const std::string& folder, const std::string& inside, std::size_t most_bytes);
