#include "snap/output/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>

#include "exit_status.h"
#include "snap/output/cleanup.h"
#include "snap/output/snap_error.h"
#include "snap/output/temporary_files.h"
#include "snap/output/write_all.h"
#include "snap/command_line/quoted_text.h"

namespace {

// Errors of a folder that is full rather than closed to us.
bool IsOutOfRoom(int error) { return error == ENOSPC || error == EDQUOT || error == EIO; }

}  // namespace

OutputFile::OutputFile(std::string path)
    : path_(std::move(path)), target_(ExamineOutput(path_)), uncaught_at_start_(std::uncaught_exceptions()) {
    if (target_.kind == OutputTarget::Kind::kStream) {
        descriptor_ = CreateUnnamedFile();
        if (descriptor_ < 0) {
            throw SnapError(kCannotRunStatus, "cannot make a temporary file for " + QuotedInput(path_) +
                                                  ": " + std::strerror(errno));
        }
        // The writers open the file in memory again through its descriptor.
        temporary_ = "/proc/self/fd/" + std::to_string(descriptor_);
        return;
    }
    RemoveStaleTemporaries(target_.folder);
    descriptor_ = CreateTemporary(target_.folder, &temporary_);
    if (descriptor_ < 0) {
        const std::string folder = QuotedInput(target_.folder);
        if (IsOutOfRoom(errno)) {
            throw SnapError(kCannotRunStatus,
                            "cannot write in the folder " + folder + ": " + std::strerror(errno));
        }
        throw SnapError(kBadInputStatus,
                        "the folder " + folder + " cannot be written: " + std::strerror(errno));
    }
    lock_ = fcntl(descriptor_, F_DUPFD_CLOEXEC, 3);  // Shares the open file and so its lock.
    RegisterTemporaryForCleanup(temporary_.c_str());
}

OutputFile::~OutputFile() {
    // An object made with no exception in flight stores 0; if one then unwinds its scope the count
    // is 1, and the picture is dropped even after Commit.
    if (complete_ && std::uncaught_exceptions() == uncaught_at_start_) {
        if (target_.kind == OutputTarget::Kind::kStream) {
            WriteThrough();
        } else {
            PutFileInPlace();
        }
    }
    if (descriptor_ >= 0) close(descriptor_);
    // Empty after a successful rename, so the picture now in place is left alone. A stream's
    // temporary has no name of its own to unlink.
    if (target_.kind != OutputTarget::Kind::kStream && !temporary_.empty()) {
        RegisterTemporaryForCleanup(nullptr);
        unlink(temporary_.c_str());
    }
    ReleaseLock();
}

void OutputFile::Commit() { complete_ = true; }

void OutputFile::ReleaseLock() {
    if (lock_ >= 0) close(lock_);
    lock_ = -1;
}

void OutputFile::RefuseStandardOutputBeside(const std::string& beside) const {
    if (target_.standard_descriptor != STDOUT_FILENO) return;
    throw SnapError(kBadInputStatus, "the picture " + QuotedInput(path_) +
                                         " would go to standard output with " + beside +
                                         "; name another file for it");
}

void OutputFile::Fail(const std::string& reason) {
    EmergencyExit(("cannot write " + QuotedInput(path_) + ": " + reason).c_str(), kCannotRunStatus);
}

void OutputFile::PutFileInPlace() {
    // Set last: a mode without write permission would have kept the writers out. Only root may give the
    // file away; anyone may try to keep its group.
    if (target_.kind == OutputTarget::Kind::kExistingFile) {
        const bool root = geteuid() == 0;
        const uid_t owner = root ? target_.owner : static_cast<uid_t>(-1);
        if (fchown(descriptor_, owner, target_.group) != 0 && root) Fail(std::strerror(errno));
    }
    // Follows fchown, which can clear the set-user-ID and set-group-ID bits that the mode may
    // carry.
    if (fchmod(descriptor_, target_.mode) != 0) Fail(std::strerror(errno));
    // Some file systems report a failed write only on close; found here, before the rename, it
    // leaves the old file untouched.
    if (close(descriptor_) != 0) Fail(std::strerror(errno));
    descriptor_ = -1;
    const InterruptsHeld held;  // Renamed and no longer to be removed, in one step for a signal.
    if (rename(temporary_.c_str(), target_.file.c_str()) != 0) Fail(std::strerror(errno));
    ReleaseLock();
    RegisterTemporaryForCleanup(nullptr);
    RegisterWrittenForCleanup(path_.c_str());
    temporary_.clear();
}

// A duplicate of a standard descriptor shares its file offset, so the picture follows what was
// already written there, and closing it leaves the original open.
void OutputFile::WriteThrough() {
    // Opened only now: a FIFO waits here for its reader, with nothing else held any more.
    const int stream = target_.standard_descriptor >= 0
                           ? fcntl(target_.standard_descriptor, F_DUPFD_CLOEXEC, 0)
                           : open(path_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (stream < 0) Fail(std::strerror(errno));
    char buffer[65536];
    // Reads by explicit offset, whatever the descriptor's own position: 100000 bytes come as 65536
    // at 0, 34464 at 65536, then 0, which ends the loop.
    for (off_t offset = 0;;) {
        const ssize_t count = pread(descriptor_, buffer, sizeof buffer, offset);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) Fail(std::strerror(errno));
        if (count == 0) break;
        if (!WriteAll(stream, buffer, static_cast<std::size_t>(count))) Fail(std::strerror(errno));
        offset += count;
    }
    if (close(stream) != 0 && errno != EINTR) Fail(std::strerror(errno));
    RegisterWrittenForCleanup(path_.c_str());
}
