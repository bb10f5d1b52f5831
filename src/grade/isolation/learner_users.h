// As root, the user id a learner's processes run as, taken for as long as that learner is graded: the
// lowest id from 60000 up that no grader on this machine holds, whichever process (a job of an array,
// another run) holds the others. Each id is a lock file taken with flock in a folder only root may
// write, so that learners graded at once on one machine never share a user, nor its process limit.
#pragma once

#include <optional>
#include <string>

inline constexpr int kFirstLearnerUser = 60000;
inline constexpr int kLearnerUsers = 4096;  // 60000 to 64095: far more than learners graded at once.

// The folder of the lock files, made when missing: /run/tovrel-grade (root's, mode 0700).
std::string LearnerUserLocks();

// Nothing when the folder of the lock files is usable, else the reason.
std::optional<std::string> LearnerUsersProblem();

class LearnerUser {
public:
    // As root (`as_root`), takes a free id, trying `kFirstLearnerUser + hint` first; waits for one when
    // all are taken. Otherwise the learner runs as this process's user: Id() is -1.
    LearnerUser(bool as_root, int hint);
    ~LearnerUser();
    LearnerUser(const LearnerUser&) = delete;
    LearnerUser& operator=(const LearnerUser&) = delete;

    int Id() const { return id_; }

private:
    int id_ = -1;
    int lock_ = -1;
};
