/*
 * Gives the process a private view of the mounts, then mounts and unmounts size-bounded tmpfs
 * folders in it. EnterOwnMounts must come first: it confines the mounts and, for an ordinary user,
 * gives the right to make them.
 */
#include "grade/isolation/scratch_space.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

// Reads errno, so call it straight after the call that failed.
std::string Reason(const std::string& what) { return what + ": " + std::strerror(errno); }

bool WriteProcFile(const std::string& path, const std::string& text) {
    std::ofstream file(path);
    file << text;
    // The flush makes the write happen here, so that a refusal by the kernel shows in the result.
    return static_cast<bool>(file.flush());
}

}  // namespace

std::optional<std::string> EnterOwnMounts() {
    if (geteuid() == 0) {
        if (unshare(CLONE_NEWNS) != 0) return Reason("cannot make a mount namespace");
    } else {
        // The user namespace maps this user to itself alone: the grader keeps its own id and files.
        const std::string user = std::to_string(geteuid());
        const std::string group = std::to_string(getegid());
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return Reason("cannot make a user namespace");
        // The order counts: without privileges, the kernel refuses a gid_map until setgroups is
        // denied. For user 1000 the uid line is "1000 1000 1", a range of one id.
        if (!WriteProcFile("/proc/self/setgroups", "deny") ||
            !WriteProcFile("/proc/self/uid_map", user + " " + user + " 1\n") ||
            !WriteProcFile("/proc/self/gid_map", group + " " + group + " 1\n")) {
            return std::string("cannot map this user into its own namespace");
        }
    }
    // Mounts made here never reach the system's own namespace.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return Reason("cannot make the mounts private");
    return std::nullopt;
}

std::optional<std::string> MountScratch(const std::string& path, unsigned long long bytes) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (mount("tovrel-grade-scratch", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        return Reason("cannot mount a scratch folder of " + std::to_string(bytes >> 20) + " MiB");
    return std::nullopt;
}

// Detaching takes the folder out of the tree at once; its memory is freed when the last open file
// in it closes.
void UnmountScratch(const std::string& path) { umount2(path.c_str(), MNT_DETACH); }
