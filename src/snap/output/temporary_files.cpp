/*
 * Creates the files that hold output until it is complete, and clears away those of earlier runs.
 * CreateTemporary writes the process id into the name and OwnerProcess reads it back, so both
 * depend on the same prefix, dash and suffix length. RemoveStaleTemporaries narrows by process,
 * then by file type and owner, and last by lock before it deletes.
 */
#include "snap/output/temporary_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <memory>
#include <vector>

namespace {

constexpr char kPrefix[] = ".tovrel-snap-";
constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;
constexpr std::size_t kUniqueLength = 6;  // The XXXXXX of mkstemp.

// The process id in a temporary's name, or 0 for a name that is not one of ours.
pid_t OwnerProcess(const std::string& name) {
    if (name.compare(0, kPrefixLength, kPrefix) != 0) return 0;
    const std::size_t dash = name.find('-', kPrefixLength);
    // In ".tovrel-snap-123-abcdef" the dash is at 16 and the size is 16 + 1 + 6 = 23.
    if (dash == std::string::npos || dash == kPrefixLength || name.size() != dash + 1 + kUniqueLength)
        return 0;
    pid_t pid = 0;
    for (std::size_t at = kPrefixLength; at < dash; ++at) {
        // Testing before the multiplication caps the id at 999999999, which fits a 32-bit pid_t.
        if (!std::isdigit(static_cast<unsigned char>(name[at])) || pid > 99999999) return 0;
        pid = pid * 10 + (name[at] - '0');
    }
    return pid;
}

int MakeUnique(std::string pattern, std::string* path) {
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int descriptor = mkostemp(name.data(), O_CLOEXEC);
    if (descriptor < 0) return -1;
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {  // A new file: only a stale-temporary check can hold it.
        // unlink and close can change errno, and the caller needs the reason flock gave.
        const int error = errno;
        unlink(name.data());
        close(descriptor);
        errno = error;
        return -1;
    }
    *path = name.data();
    return descriptor;
}

}  // namespace

int CreateTemporary(const std::string& folder, std::string* path) {
    return MakeUnique(folder + "/" + kPrefix + std::to_string(getpid()) + "-XXXXXX", path);
}

void RemoveStaleTemporaries(const std::string& folder) {
    const auto close_folder = [](DIR* open) { closedir(open); };
    const std::unique_ptr<DIR, decltype(close_folder)> entries(opendir(folder.c_str()), close_folder);
    if (!entries) return;
    const int folder_descriptor = dirfd(entries.get());
    while (const dirent* entry = readdir(entries.get())) {
        const pid_t pid = OwnerProcess(entry->d_name);
        // Signal 0 only tests for the process. EPERM means it exists under another user, so ESRCH
        // alone lets the name go on.
        if (pid <= 0 || pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH) continue;
        struct stat node {};
        if (fstatat(folder_descriptor, entry->d_name, &node, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(node.st_mode) || node.st_uid != geteuid()) {
            continue;
        }
        // Its lock is free only when no run holds the temporary open, in whatever PID namespace.
        const int descriptor =
            openat(folder_descriptor, entry->d_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (descriptor < 0) continue;
        if (flock(descriptor, LOCK_EX | LOCK_NB) == 0) unlinkat(folder_descriptor, entry->d_name, 0);
        close(descriptor);
    }
}

int CreateUnnamedFile() { return memfd_create("tovrel-snap picture", MFD_CLOEXEC); }
