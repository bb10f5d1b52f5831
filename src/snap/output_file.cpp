/*
 * Carries one output from path checks to its final name. The constructor refuses unusable paths
 * before anything is created, then makes the temporary that the writers fill, and Commit renames
 * it. A non-empty temporary_ means the destructor still has a file to remove, so Commit clears it
 * last, once the rename has succeeded.
 */
#include "snap/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "snap/cleanup.h"
#include "snap/options.h"
#include "snap/snap_error.h"
#include "snap/temporary_files.h"

namespace {

// The permissions a new file gets from the umask, as if the writers had created it themselves.
mode_t NewFileMode() {
    // The mask can only be read by replacing it, so it is put straight back. With a mask of 022
    // the result is 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

SnapError BadOutput(const std::string& line) { return SnapError(kBadInputStatus, line); }

}  // namespace

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
    struct stat status {};
    if (path_.back() == '/' || (stat(path_.c_str(), &status) == 0 && S_ISDIR(status.st_mode))) {
        throw BadOutput("the output \"" + path_ + "\" is a folder; name a file in it");
    }
    const std::size_t slash = path_.rfind('/');
    // "out.png" gives ".", "/out.png" gives "/" and "a/out.png" gives "a"; without the middle case
    // the folder would be an empty string.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path_.substr(0, slash);
    if (stat(folder.c_str(), &status) != 0) {
        throw BadOutput("the folder \"" + folder + "\" does not exist");
    }
    if (!S_ISDIR(status.st_mode)) throw BadOutput("\"" + folder + "\" is not a folder");
    RemoveStaleTemporaries(folder);
    const int descriptor = CreateTemporary(folder, &temporary_);
    if (descriptor < 0) {
        throw BadOutput("the folder \"" + folder + "\" cannot be written: " + std::strerror(errno));
    }
    // mkostemp creates the file with mode 0600 and a rename keeps the mode, so it is widened here.
    fchmod(descriptor, NewFileMode());
    close(descriptor);
    RegisterTemporaryForCleanup(temporary_.c_str());
}

OutputFile::~OutputFile() {
    if (temporary_.empty()) return;
    RegisterTemporaryForCleanup(nullptr);
    unlink(temporary_.c_str());
}

void OutputFile::Commit() {
    const InterruptsHeld held;  // Renamed and no longer to be removed, in one step for a signal.
    // Both names are in one folder, so an existing file is replaced in a single step. On failure
    // temporary_ stays set and the destructor removes the file.
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        throw SnapError(kCannotRenderStatus, "cannot write \"" + path_ + "\": " + std::strerror(errno));
    }
    RegisterTemporaryForCleanup(nullptr);
    RegisterWrittenForCleanup(path_.c_str());
    temporary_.clear();
}
