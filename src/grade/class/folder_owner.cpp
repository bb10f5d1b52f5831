#include "grade/class/folder_owner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "grade/isolation/learner_files.h"

namespace {

constexpr std::size_t kMostOwnerBytes = 4096;  // A file name takes at most 255.

bool WriteAll(int file, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t put = write(file, text.data() + written, text.size() - written);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        written += static_cast<std::size_t>(put);
    }
    return true;
}

// The name kept in `folder` when it is not `name`.
std::optional<std::string> OtherOwner(const std::string& folder, const std::string& name) {
    std::optional<std::string> owner = FolderOwner(folder);
    if (owner && *owner == name) owner.reset();
    return owner;
}

}  // namespace

std::optional<std::string> FolderOwner(const std::string& folder) {
    return ReadLearnerFile(folder, kOwnerFile, kMostOwnerBytes).bytes;
}

std::optional<std::string> ClaimFolder(const std::string& folder, const std::string& name) {
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    // The teacher's permissions hold, though the grader's own user namespace could override them.
    if (access(folder.c_str(), W_OK | X_OK) != 0) return OtherOwner(folder, name);
    // Written whole beside it, then linked into place: link() never replaces a name another process
    // kept first, and no reader sees half a name.
    std::string temporary = folder + "/." + kOwnerFile + ".XXXXXX";
    const int file = mkostemp(temporary.data(), O_CLOEXEC);
    if (file < 0) return OtherOwner(folder, name);
    const bool written = WriteAll(file, name) && fchmod(file, 0644) == 0;
    const bool closed = close(file) == 0;
    const std::string kept = folder + "/" + kOwnerFile;
    const bool linked = written && closed && link(temporary.c_str(), kept.c_str()) == 0;
    unlink(temporary.c_str());
    if (linked) return std::nullopt;
    return OtherOwner(folder, name);
}
