#include "grade/isolation/run_folder.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "snap/command_line/quoted_text.h"

namespace fs = std::filesystem;

namespace {

// Learners' names never start with '.', so no scratch folder is ever named so.
constexpr const char* kReferenceName = ".reference";

// The watcher: a copy of the grader, forked while it has one thread, holding no descriptor but its end
// of the pipe and deaf to the stop signals its process group may be sent. It removes the folder once
// every copy of the pipe's other end is closed: when the grader is gone.
[[noreturn]] void Watch(int pipe_end, const std::string& folder) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(signal, SIG_IGN);
    const int nowhere = open("/dev/null", O_RDWR);
    for (int descriptor = 0; descriptor <= 2; ++descriptor) dup2(nowhere, descriptor);
    for (int descriptor = 3; descriptor < 1024; ++descriptor) {
        if (descriptor != pipe_end) close(descriptor);
    }
    char byte = 0;
    while (read(pipe_end, &byte, 1) != 0) {
        if (errno != EINTR && errno != EAGAIN) break;
    }
    RemoveRunFolder(folder);
    _exit(0);
}

}  // namespace

RunFolder::RunFolder(const std::string& base) {
    std::string name = base + "/tovrel-grade.XXXXXX";
    if (mkdtemp(name.data()) == nullptr)
        throw std::runtime_error("cannot make a folder in " + QuotedInput(base));
    path_ = name;
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        RemoveRunFolder(path_);
        throw std::runtime_error("cannot make a pipe for the folder's watcher");
    }
    watcher_ = fork();
    if (watcher_ == 0) {
        close(ends[1]);
        Watch(ends[0], path_);
    }
    close(ends[0]);
    watcher_pipe_ = ends[1];
    if (watcher_ < 0) {
        RemoveRunFolder(path_);
        throw std::runtime_error("cannot start the folder's watcher");
    }
    chmod(path_.c_str(), geteuid() == 0 ? 0711 : 0700);
    reference_ = path_ + "/" + kReferenceName;
    if (mkdir(reference_.c_str(), 0700) != 0)
        throw std::runtime_error("cannot make " + QuotedInput(reference_));
}

RunFolder::~RunFolder() {
    RemoveRunFolder(path_);
    close(watcher_pipe_);
    if (watcher_ > 0) waitpid(watcher_, nullptr, 0);
}

void RemoveRunFolder(const std::string& folder) {
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(folder, error))) return;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (entry.is_directory(error) && !entry.is_symlink(error)) umount2(entry.path().c_str(), MNT_DETACH);
    }
    for (auto entry = fs::recursive_directory_iterator(folder, error); !error && entry != fs::end(entry);
         entry.increment(error)) {
        if (fs::is_directory(entry->symlink_status(error))) {
            fs::permissions(entry->path(), fs::perms::owner_all,
                            fs::perm_options::add | fs::perm_options::nofollow, error);
        }
    }
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, error);
    fs::remove_all(folder, error);
}
