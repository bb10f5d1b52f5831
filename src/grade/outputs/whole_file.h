// A file written whole: into a temporary of a unique name beside it, then renamed over it, so that a
// reader sees the old file or the new one and many processes writing into one folder never collide.
#pragma once

#include <optional>
#include <string>

// Nothing when written; otherwise the reason.
std::optional<std::string> WriteFileWhole(const std::string& path, const std::string& text);
