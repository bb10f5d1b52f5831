// The grader's temporary folder: the learners' scratch folders in it, the reference in a subfolder only
// the grader reads, and all of it removed however the run ends: by the destructor on a return or a
// stop signal, by a watcher process of its own when the grader dies without one (an abort, SIGKILL).
#pragma once

#include <sys/types.h>

#include <string>

class RunFolder {
public:
    // Makes the folder in `base`: open to others for passing through as root, whose learners reach
    // their scratch folders by name, closed otherwise. Throws std::runtime_error with the reason.
    explicit RunFolder(const std::string& base);
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    const std::string& Path() const { return path_; }
    // The folder of the reference's figures and pictures: the grader's alone (mode 0700), under a
    // name no learner's scratch folder can have.
    const std::string& ReferenceFolder() const { return reference_; }

private:
    std::string path_;
    std::string reference_;
    int watcher_pipe_ = -1;  // Its end closes with this process, however it ends.
    pid_t watcher_ = -1;
};

// Removes a folder a run wrote in, whatever it left read-only; never through a link. Its direct
// subfolders are unmounted first (the learners' scratch folders are file systems of their own).
void RemoveRunFolder(const std::string& folder);
