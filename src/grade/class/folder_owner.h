// Whose a learner's folder in the output is: the name they were handed in as, kept in the folder, so
// that a run for another learner whose name makes the same folder (zoë and zoé both make zo__) is
// refused rather than writing over the first one's grade. The name is kept once, and never changed.
#pragma once

#include <optional>
#include <string>

// The file in a learner's folder that keeps their name as handed in, its bytes alone.
inline constexpr const char* kOwnerFile = "handed-in.txt";

// The name kept in `folder`; nothing when it keeps none (a folder of a grader that kept no names).
std::optional<std::string> FolderOwner(const std::string& folder);

// Keeps `name` in `folder`, making the folder, unless one is kept there already, also by another
// process at the same moment: then the name kept. Nothing when `name` is kept, or when it cannot be
// (a folder the teacher made read-only says so in its row).
std::optional<std::string> ClaimFolder(const std::string& folder, const std::string& name);
