#include "grade/outputs/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

std::string Reason() { return std::strerror(errno); }

}  // namespace

std::optional<std::string> WriteFileWhole(const std::string& path, const std::string& text) {
    const std::filesystem::path target(path);
    // Starts with '.', which no learner's folder does.
    std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    const int file = mkostemp(temporary.data(), O_CLOEXEC);
    if (file < 0) return Reason();
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t put = write(file, text.data() + written, text.size() - written);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) break;
        written += static_cast<std::size_t>(put);
    }
    std::optional<std::string> failure;
    if (written < text.size()) failure = Reason();
    if (!failure && fchmod(file, 0644) != 0) failure = Reason();
    if (close(file) != 0 && !failure) failure = Reason();
    if (!failure && std::rename(temporary.c_str(), path.c_str()) != 0) failure = Reason();
    if (failure) unlink(temporary.c_str());
    return failure;
}
