/*
 * Reads a file of frame reports twice through one descriptor. The constructor checks every frame
 * and keeps only its number and digest; ForEachFrame reads again and hands a frame over only if
 * its digest is the one kept. The stamp shows a change between readings, the digests one during
 * the second. Readings share the descriptor's offset, so one must end before another begins.
 */
#include "snap/comparison/saved_figures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "exit_status.h"
#include "snap/comparison/saved_json.h"
#include "snap/output/snap_error.h"
#include "snap/report/report_reading.h"

namespace {

using Json = nlohmann::ordered_json;

[[noreturn]] void Refuse(const std::string& path, const std::string& what) {
    throw SnapError(kBadInputStatus, path + ": " + what);
}

// Opened without waiting for a writer, so that a FIFO is refused rather than waited on.
int OpenRegularFile(const std::string& path) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) Refuse(path, std::string("cannot be read: ") + std::strerror(errno));
    // Asked of the descriptor, not the path, so the file checked is the file read. Zeroed, so that
    // the folder test below has a defined value to read when fstat fails.
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        const bool folder = S_ISDIR(status.st_mode);
        // Refuse throws and nothing owns the descriptor yet, so it is closed first.
        close(descriptor);
        if (folder) Refuse(path, "is a folder, not a file");
        Refuse(path,
               "is not a regular file (it is read twice, which a pipe or device cannot be): save "
               "the figures to a file first");
    }
    // The report goes to standard output as the file is read: into the file itself, it would ruin it.
    struct stat output {};
    // The same device and inode mean the same file, whatever its path. With standard output
    // closed, fstat fails and the test is passed over.
    if (fstat(STDOUT_FILENO, &output) == 0 && output.st_dev == status.st_dev &&
        output.st_ino == status.st_ino) {
        close(descriptor);
        Refuse(path, "is standard output too: the report would be written into the figures it reads");
    }
    // Not waiting was needed only for the open; the reads go back to blocking.
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    return descriptor;
}

FrameReport Figures(const std::string& path, const Json& frame) {
    if (!frame.is_object()) Refuse(path, "has an entry in \"frames\" that is not a frame report");
    std::string wrong;
    std::optional<FrameReport> report = ReportFromJson(frame, &wrong);
    if (!report) Refuse(path, wrong);
    return std::move(*report);
}

}  // namespace

bool SavedFigures::Stamp::operator==(const Stamp& other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified_seconds == other.modified_seconds && modified_nanoseconds == other.modified_nanoseconds;
}

SavedFigures::Stamp SavedFigures::CurrentStamp() const {
    struct stat status {};
    if (fstat(descriptor_, &status) != 0)
        Refuse(path_, std::string("cannot be read: ") + std::strerror(errno));
    return {status.st_dev, status.st_ino, status.st_size, static_cast<long long>(status.st_mtim.tv_sec),
            status.st_mtim.tv_nsec};
}

// path_ is declared before descriptor_, so it is set by the time it is opened and named in errors.
SavedFigures::SavedFigures(std::string path) : path_(std::move(path)), descriptor_(OpenRegularFile(path_)) {
    try {
        stamp_ = CurrentStamp();
        ReadSavedJson(descriptor_, path_, [&](const Json& frame, std::uint64_t digest) {
            // Converted in full although only the number is kept, so that a field of the wrong
            // shape is refused now and not halfway through the second reading.
            const FrameReport report = Figures(path_, frame);
            // Equal numbers are refused too: after frame 3 the next must be 4 or more.
            if (!frames_.empty() && report.frame <= frames_.back()) {
                Refuse(path_, "frame " + std::to_string(report.frame) + " comes after frame " +
                                  std::to_string(frames_.back()) + ": the frames must rise");
            }
            frames_.push_back(report.frame);
            digests_.push_back(digest);
        });
        if (frames_.empty()) Refuse(path_, "holds no frames");
        // Compared with the stamp taken before the first byte, so a write during the reading is
        // noticed.
        if (!(CurrentStamp() == stamp_)) Refuse(path_, "changed while it was read");
    } catch (...) {
        // The destructor does not run for an object whose constructor throws.
        close(descriptor_);
        throw;
    }
}

SavedFigures::~SavedFigures() { close(descriptor_); }

void SavedFigures::ForEachFrame(const std::function<void(const FrameReport&)>& on_frame) const {
    if (!(CurrentStamp() == stamp_) || lseek(descriptor_, 0, SEEK_SET) != 0) {
        Refuse(path_, "changed while it was read");
    }
    std::size_t index = 0;
    bool handing_over = false;  // An error of on_frame's own passes through as it is.
    try {
        ReadSavedJson(descriptor_, path_, [&](const Json& frame, std::uint64_t digest) {
            // Tested before the frame is converted or handed over. The index test catches a file
            // that has gained frames; the one after the loop catches a file that has lost some.
            if (index == digests_.size() || digests_[index] != digest) {
                Refuse(path_, "changed while it was read");
            }
            ++index;
            const FrameReport report = Figures(path_, frame);
            // Set just around the call: if on_frame throws, the flag stays true and the handler
            // below rethrows the error unchanged.
            handing_over = true;
            on_frame(report);
            handing_over = false;
        });
    } catch (const SnapError&) {
        if (handing_over) throw;
        Refuse(path_, "changed while it was read");  // It was whole and well formed the first time.
    }
    if (index != digests_.size()) Refuse(path_, "changed while it was read");
}
