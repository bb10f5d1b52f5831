/*
 * Classifies an output path by asking the system about it, creating nothing, and returns an
 * OutputTarget or throws a one-line SnapError with kBadInputStatus. ExamineOutput checks the
 * lengths and a trailing slash, then looks at the name itself and at what a link leads to. Streams
 * return early, with only their kind and perhaps a descriptor set. New and existing files both
 * pass through FileIn, which finds and checks the folder, and get their mode, and for existing
 * files the owner and group, afterwards.
 */
#include "snap/output/output_target.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "exit_status.h"
#include "snap/output/snap_error.h"
#include "snap/command_line/quoted_text.h"

namespace {

SnapError Refused(const std::string& line) { return SnapError(kBadInputStatus, line); }

std::string Quoted(const std::string& text) { return QuotedInput(text); }

// A long name cut short enough for a one-line message.
std::string Shortened(const std::string& name) {
    // A name of 40 characters stays whole and one of 41 becomes 32 and three dots, 35 in all, so a
    // cut name is always shorter than it was.
    constexpr std::size_t kShown = 32;
    return name.size() <= kShown + 8 ? name : name.substr(0, kShown) + "...";
}

// "a.png" gives ".", "out/a.png" gives "out" and "/a.png" gives "/", which needs its own case
// because cutting at position 0 would leave an empty path.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// Without a slash rfind returns npos, which wraps to 0 when 1 is added, so the whole path is the
// name.
std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// What the system takes, checked here so that the picture is never drawn only to find it cannot be named.
void CheckLengths(const std::string& path) {
    // PATH_MAX counts the terminating zero, so the longest path let through has PATH_MAX - 1
    // characters.
    if (path.size() >= PATH_MAX) {
        throw Refused("the output path is " + std::to_string(path.size()) +
                      " characters long; the system takes at most " + std::to_string(PATH_MAX - 1));
    }
    // Measures each name between slashes, folders included; the empty name in "a//b" has length 0
    // and passes. FileIn later measures the last name alone against its own folder's limit.
    for (std::size_t start = 0; start < path.size();) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end - start > NAME_MAX) {
            throw Refused("the name " + Quoted(Shortened(path.substr(start, end - start))) +
                          " in the output path is " + std::to_string(end - start) +
                          " characters long; a folder takes names of at most " + std::to_string(NAME_MAX));
        }
        start = end + 1;
    }
}

// A path ending in "/" names a folder, which a picture cannot be, whether or not the folder exists.
[[noreturn]] void RefuseFolderName(const std::string& path) {
    struct stat node {};
    if (stat(path.c_str(), &node) == 0 && S_ISDIR(node.st_mode)) {
        throw Refused("the output " + Quoted(path) + " is a folder; name a file in it");
    }
    // "out//" becomes "out". lstat then counts a link that leads nowhere as something that exists,
    // so the message does not claim that nothing has that name.
    const std::string bare = path.substr(0, path.find_last_not_of('/') + 1);
    const bool exists = lstat(bare.c_str(), &node) == 0;
    throw Refused("the output " + Quoted(path) + " ends in \"/\" as a folder's name does, but " +
                  (exists ? Quoted(bare) + " is not a folder" : "there is no folder " + Quoted(bare)) +
                  "; name a file");
}

// The permissions a new file gets from the umask, as if the writers had created it themselves. Read
// before drawing, while the tool has one thread: umask can only be read by setting it.
mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    // A umask of 022 gives 0644.
    return static_cast<mode_t>(0666 & ~mask);
}

// Fills in the kind, file and folder that both kinds of file share; the caller adds the mode, and
// the owner and group where they are kept.
OutputTarget FileIn(std::string file, OutputTarget::Kind kind) {
    OutputTarget target;
    target.kind = kind;
    // Taken before the move on the next line, after which `file` can no longer be relied on.
    target.folder = FolderOf(file);
    target.file = std::move(file);
    struct stat folder {};
    if (stat(target.folder.c_str(), &folder) != 0) {
        if (errno == ENOENT) throw Refused("the folder " + Quoted(target.folder) + " does not exist");
        throw Refused("the folder " + Quoted(target.folder) + " cannot be reached: " + std::strerror(errno));
    }
    if (!S_ISDIR(folder.st_mode)) throw Refused(Quoted(target.folder) + " is not a folder");
    // A file system may take shorter names than NAME_MAX. pathconf returns -1 both for no limit
    // and for a failure, and the name then passes.
    const long longest = pathconf(target.folder.c_str(), _PC_NAME_MAX);
    const std::string name = NameOf(target.file);
    if (longest > 0 && name.size() > static_cast<std::size_t>(longest)) {
        throw Refused("the file name " + Quoted(Shortened(name)) + " is " + std::to_string(name.size()) +
                      " characters long; the folder " + Quoted(target.folder) + " takes at most " +
                      std::to_string(longest));
    }
    return target;
}

// Device and inode together identify a file, so different paths to the same one match. A closed
// descriptor makes fstat fail and matches nothing.
bool SameNode(const struct stat& node, int descriptor) {
    struct stat open_file {};
    return fstat(descriptor, &open_file) == 0 && open_file.st_dev == node.st_dev &&
           open_file.st_ino == node.st_ino;
}

// Serves only the wording of a refusal, so a failure gives "?" instead of a second error. readlink
// writes no terminating zero, hence the string built from its length.
std::string LinkText(const std::string& path) {
    char text[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), text, sizeof text - 1);
    return length < 0 ? std::string("?") : std::string(text, static_cast<std::size_t>(length));
}

std::string ResolvedPath(const std::string& path) {
    // Given no buffer, realpath allocates the result with malloc, so free must release it; the
    // returned string is a copy made before that.
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    if (!resolved) {
        throw Refused("the output " + Quoted(path) + " cannot be followed: " + std::strerror(errno));
    }
    return resolved.get();
}

}  // namespace

OutputTarget ExamineOutput(const std::string& path) {
    CheckLengths(path);
    // back() needs a path that is not empty.
    if (path.back() == '/') RefuseFolderName(path);
    struct stat node {};
    // lstat looks at the name itself, so a dangling link is found here and refused below instead
    // of being taken for a new file.
    if (lstat(path.c_str(), &node) != 0) {
        // ENOTDIR goes on to FileIn for a clearer message: for "notes.txt/a.png", where notes.txt
        // is a file, it says that "notes.txt" is not a folder.
        if (errno != ENOENT && errno != ENOTDIR) {
            throw Refused("the output " + Quoted(path) + " cannot be reached: " + std::strerror(errno));
        }
        OutputTarget target = FileIn(path, OutputTarget::Kind::kNewFile);
        target.mode = NewFileMode();
        return target;
    }
    // Kept now because the stat below overwrites node with what the link points to; the later
    // checks judge that, not the link.
    const bool linked = S_ISLNK(node.st_mode);
    if (linked && stat(path.c_str(), &node) != 0) {
        if (errno == ENOENT) {
            throw Refused("the output " + Quoted(path) + " is a link to " + Quoted(LinkText(path)) +
                          ", which does not exist; create the file first or name another");
        }
        throw Refused("the output " + Quoted(path) +
                      " is a link that cannot be followed: " + std::strerror(errno));
    }
    if (S_ISDIR(node.st_mode))
        throw Refused("the output " + Quoted(path) + " is a folder; name a file in it");
    OutputTarget stream;
    stream.kind = OutputTarget::Kind::kStream;
    // Comes before the checks on the file's type, so that output redirected to a regular file is a
    // stream too: a rename would leave the descriptor on the old file. When both descriptors lead
    // to the same place, standard output is the one recorded.
    for (const int descriptor : {STDOUT_FILENO, STDERR_FILENO}) {
        if (SameNode(node, descriptor)) {
            stream.standard_descriptor = descriptor;
            return stream;
        }
    }
    if (S_ISCHR(node.st_mode) || S_ISFIFO(node.st_mode)) {
        if (access(path.c_str(), W_OK) != 0) {
            throw Refused(Quoted(path) + " cannot be written: " + std::strerror(errno));
        }
        return stream;
    }
    if (!S_ISREG(node.st_mode)) {
        const char* what = S_ISSOCK(node.st_mode)  ? "a socket"
                           : S_ISBLK(node.st_mode) ? "a block device"
                                                   : "";
        throw Refused("the output " + Quoted(path) + " is " + (*what != '\0' ? what : "not a file") +
                      "; a picture goes to a file, a character device or a FIFO");
    }
    // Renaming onto the file needs only the folder's permission; replacing it needs the file's too, as
    // for cp or an editor (in a sticky folder the rename would fail only after the frame is drawn).
    if (access(path.c_str(), W_OK) != 0) {
        throw Refused(Quoted(path) + " cannot be written: " + std::strerror(errno));
    }
    // A rename onto a link would replace the link itself, so the target is the file at its end,
    // and the folder is that file's folder.
    OutputTarget target = FileIn(linked ? ResolvedPath(path) : path, OutputTarget::Kind::kExistingFile);
    // Drops the file type and keeps the permissions with the setuid, setgid and sticky bits:
    // 0100644 becomes 0644.
    target.mode = node.st_mode & 07777;
    target.owner = node.st_uid;
    target.group = node.st_gid;
    return target;
}
