/*
 * Lends out user ids by holding an exclusive flock on one file per id: the constructor takes it,
 * the open descriptor keeps it, and the destructor's close gives it back. LearnerUsersProblem
 * makes and checks the lock folder, so it has to run before the first LearnerUser, which only
 * opens files there.
 */
#include "grade/isolation/learner_users.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "snap/command_line/quoted_text.h"

namespace {

constexpr const char* kLockFolder = "/run/tovrel-grade";

int OpenLock(int id) {
    const std::string path = std::string(kLockFolder) + "/learner-" + std::to_string(id) + ".lock";
    // Close-on-exec matters: a flock lasts while any copy of its descriptor is open, so a program
    // that inherited one would keep the id taken.
    return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

}  // namespace

std::string LearnerUserLocks() { return kLockFolder; }

std::optional<std::string> LearnerUsersProblem() {
    if (mkdir(kLockFolder, 0700) != 0 && errno != EEXIST)
        return "cannot make " + QuotedInput(kLockFolder) + ": " + std::strerror(errno);
    struct stat status {};
    if (lstat(kLockFolder, &status) != 0)
        return "cannot read " + QuotedInput(kLockFolder) + ": " + std::strerror(errno);
    // Another user's folder, or one others may write in, could hand two learners one id.
    if (!S_ISDIR(status.st_mode) || status.st_uid != 0 || (status.st_mode & 0077) != 0)
        return QuotedInput(kLockFolder) + " is not a folder of root's alone (mode 0700)";
    return std::nullopt;
}

LearnerUser::LearnerUser(bool as_root, int hint) {
    if (!as_root) return;
    for (int tried = 0; tried < kLearnerUsers; ++tried) {
        // The search wraps round: hint 4095 tries 64095, then 60000.
        const int id = kFirstLearnerUser + (hint + tried) % kLearnerUsers;
        const int lock = OpenLock(id);
        if (lock < 0) continue;
        if (flock(lock, LOCK_EX | LOCK_NB) == 0) {
            id_ = id;
            lock_ = lock;
            return;
        }
        close(lock);
    }
    // Every id is held: wait for the hinted one.
    id_ = kFirstLearnerUser + hint % kLearnerUsers;
    lock_ = OpenLock(id_);
    while (lock_ >= 0 && flock(lock_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

LearnerUser::~LearnerUser() {
    if (lock_ >= 0) close(lock_);
}
