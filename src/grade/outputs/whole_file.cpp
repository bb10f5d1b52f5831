/*
 * Writes through a temporary file and a rename, keeping the reason of the first step that fails.
 */
#include "grade/outputs/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "snap/output/write_all.h"

namespace {

// Call it straight after the failing call, before another one changes errno.
std::string Reason() { return std::strerror(errno); }

}  // namespace

std::optional<std::string> WriteFileWhole(const std::string& path, const std::string& text) {
    const std::filesystem::path target(path);
    // Starts with '.', which no learner's folder does.
    std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    // Fills in the X's within `temporary` and creates the file for its owner alone, hence the
    // fchmod below.
    const int file = mkostemp(temporary.data(), O_CLOEXEC);
    if (file < 0) return Reason();
    std::optional<std::string> failure;
    if (!WriteAll(file, text.data(), text.size())) failure = Reason();
    if (!failure && fchmod(file, 0644) != 0) failure = Reason();
    // Closed even after a failure, whose reason is then kept.
    if (close(file) != 0 && !failure) failure = Reason();
    if (!failure && std::rename(temporary.c_str(), path.c_str()) != 0) failure = Reason();
    if (failure) unlink(temporary.c_str());
    return failure;
}
