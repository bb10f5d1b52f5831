#include "grade/isolation/learner_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr std::size_t kReadBlock = 1 << 16;

// A descriptor, closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
    ~Descriptor() {
        if (descriptor_ >= 0) close(descriptor_);
    }
    Descriptor(Descriptor&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(descriptor_, other.descriptor_);
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return descriptor_; }

private:
    int descriptor_;
};

std::string Size(std::size_t bytes) {
    if (bytes >= (1U << 20) && bytes % (1U << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// The names of `inside` in order; nothing when one would climb out of the folder or names nothing.
std::optional<std::vector<std::string>> Names(const std::string& inside) {
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= inside.size()) {
        const std::size_t end = std::min(inside.find('/', start), inside.size());
        std::string name = inside.substr(start, end - start);
        if (name.empty() || name == "." || name == "..") return std::nullopt;
        names.push_back(std::move(name));
        start = end + 1;
    }
    return names;
}

// Why `name` in `folder` did not open (`error`), `shown` naming it as the caller's path does.
LearnerEntry Explained(int folder, const std::string& name, const std::string& shown, int error) {
    struct stat status {};
    if (fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return {LearnerEntryKind::kMissing, shown + " is missing"};
        return {LearnerEntryKind::kUnreachable, shown + ": " + std::strerror(errno)};
    }
    if (S_ISLNK(status.st_mode)) return {LearnerEntryKind::kLink, shown + " is a link: not followed"};
    if (error == ENOTDIR) return {LearnerEntryKind::kOther, shown + " is not a folder"};
    return {LearnerEntryKind::kUnreachable, shown + ": " + std::strerror(error)};
}

struct Opened {
    Descriptor descriptor;
    LearnerEntry refused;  // When the descriptor is not open.
};

// The last name of `inside` opened with `flags`, every name before it a folder opened as it is:
// each step is taken from the descriptor of the one before, so no link, old or new, is ever crossed.
Opened OpenBeneath(const std::string& folder, const std::string& inside, int flags) {
    Opened opened;
    const std::optional<std::vector<std::string>> names = Names(inside);
    if (!names) {
        opened.refused = {LearnerEntryKind::kUnreachable, inside + " is not a path inside its folder"};
        return opened;
    }
    Descriptor at(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (at.Get() < 0) {
        opened.refused = {LearnerEntryKind::kUnreachable, folder + ": " + std::strerror(errno)};
        return opened;
    }
    std::string shown;
    for (std::size_t index = 0; index < names->size(); ++index) {
        const std::string& name = (*names)[index];
        shown += (index == 0 ? "" : "/") + name;
        const bool last = index + 1 == names->size();
        const int next =
            openat(at.Get(), name.c_str(), (last ? flags : O_PATH | O_DIRECTORY) | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            opened.refused = Explained(at.Get(), name, shown, errno);
            return opened;
        }
        at = Descriptor(next);
    }
    opened.descriptor = std::move(at);
    return opened;
}

}  // namespace

LearnerEntry LearnerEntryAt(const std::string& folder, const std::string& inside) {
    const Opened opened = OpenBeneath(folder, inside, O_PATH);
    if (opened.descriptor.Get() < 0) return opened.refused;
    struct stat status {};
    if (fstat(opened.descriptor.Get(), &status) != 0)
        return {LearnerEntryKind::kUnreachable, inside + ": " + std::strerror(errno)};
    if (S_ISDIR(status.st_mode)) return {LearnerEntryKind::kFolder, ""};
    if (S_ISREG(status.st_mode)) return {LearnerEntryKind::kPlainFile, ""};
    if (S_ISLNK(status.st_mode)) return {LearnerEntryKind::kLink, inside + " is a link: not followed"};
    return {LearnerEntryKind::kOther, inside + " is not a plain file"};
}

LearnerFile ReadLearnerFile(const std::string& folder, const std::string& inside, std::size_t most_bytes) {
    LearnerFile file;
    // Without waiting: a FIFO is refused below, never waited on.
    const Opened opened = OpenBeneath(folder, inside, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (opened.descriptor.Get() < 0) {
        file.problem = opened.refused.problem;
        return file;
    }
    const int descriptor = opened.descriptor.Get();
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        file.problem = inside + (S_ISDIR(status.st_mode) ? " is a folder" : " is not a plain file");
        return file;
    }
    const std::string too_large = inside + " is larger than " + Size(most_bytes);
    if (static_cast<unsigned long long>(status.st_size) > most_bytes) {
        file.problem = too_large;
        return file;
    }
    // The size said is a hint only: the file may still grow, so no more than one byte past the bound
    // is ever read.
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    char block[kReadBlock];
    while (bytes.size() <= most_bytes) {
        const std::size_t wanted = std::min(sizeof block, most_bytes + 1 - bytes.size());
        const ssize_t got = read(descriptor, block, wanted);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            file.problem = inside + ": " + std::strerror(errno);
            return file;
        }
        if (got == 0) break;
        bytes.append(block, static_cast<std::size_t>(got));
    }
    if (bytes.size() > most_bytes) {
        file.problem = too_large;
        return file;
    }
    file.bytes = std::move(bytes);
    return file;
}
