#include "snap/output_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "snap/cleanup.h"
#include "snap/options.h"
#include "snap/snap_error.h"

namespace {

// The permissions a new file gets from the umask, as if the writers had created it themselves.
mode_t NewFileMode() {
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
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path_.substr(0, slash);
    if (stat(folder.c_str(), &status) != 0) {
        throw BadOutput("the folder \"" + folder + "\" does not exist");
    }
    if (!S_ISDIR(status.st_mode)) throw BadOutput("\"" + folder + "\" is not a folder");
    std::string pattern = folder + "/.tovrel-snap-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int descriptor = mkstemp(name.data());
    if (descriptor < 0) {
        throw BadOutput("the folder \"" + folder + "\" cannot be written: " + std::strerror(errno));
    }
    fchmod(descriptor, NewFileMode());
    close(descriptor);
    temporary_ = name.data();
    RegisterTemporaryForCleanup(temporary_.c_str());
}

OutputFile::~OutputFile() {
    if (temporary_.empty()) return;
    RegisterTemporaryForCleanup(nullptr);
    unlink(temporary_.c_str());
}

void OutputFile::Commit() {
    // Once renamed the picture is written: an interruption from here on waits until the tool ends.
    sigset_t interrupts;
    sigemptyset(&interrupts);
    sigaddset(&interrupts, SIGINT);
    sigaddset(&interrupts, SIGTERM);
    sigprocmask(SIG_BLOCK, &interrupts, nullptr);
    if (std::rename(temporary_.c_str(), path_.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        sigprocmask(SIG_UNBLOCK, &interrupts, nullptr);
        throw SnapError(kCannotRenderStatus, "cannot write \"" + path_ + "\": " + reason);
    }
    RegisterTemporaryForCleanup(nullptr);
    temporary_.clear();
}
