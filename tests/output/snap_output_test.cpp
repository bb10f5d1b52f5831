// Where tovrel-snap writes never comes to harm, and its status says what happened. A table of output
// targets (a new file, a file with a mode and owner of its own, links, a FIFO, devices, a socket, folders
// and names that cannot take a picture, names and paths at the system's limits) checks the status, the
// line, the picture, its mode, the node left at the path and that no temporary stays; then standard
// output that cannot be written or is closed, pictures on standard output and error, every signal that
// stops a run and one ignored from the start, a write beyond the file size limit, a run killed
// outright, and a display lost while the tool ends. Catches a device or FIFO replaced by a regular file,
// a link replaced, a mode or owner lost, a temporary left behind, a check made only after drawing, and a
// success reported for output that went nowhere.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "case_name.h"
#include "program.h"
#include "snap_helpers.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A frame no run reaches within a test: a refusal made only after drawing would never come.
const std::vector<std::string> kNeverReached{"3", "--frame", "2000000000"};
constexpr mode_t kTestUmask = 0002;
constexpr mode_t kNewFileMode = 0664;  // 0666 & ~kTestUmask.
constexpr mode_t kExistingMode = 0640;
constexpr mode_t kStickyMode = 01640;   // Beyond the permissions: the whole mode is kept.
constexpr uid_t kExistingOwner = 4321;  // Set only when the test runs as root.
constexpr gid_t kExistingGroup = 5432;

bool IsRoot() { return geteuid() == 0; }

// The files and folders under a folder, relative to it, sorted: a temporary anywhere in it shows.
std::vector<std::string> Tree(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        names.push_back(std::filesystem::relative(entry.path(), folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> Temporaries(const std::string& folder) {
    std::vector<std::string> found;
    for (const std::string& name : Tree(folder)) {
        if (std::filesystem::path(name).filename().string().rfind(".tovrel-snap-", 0) == 0)
            found.push_back(name);
    }
    return found;
}

// The type bits of the node at the path, links not followed; 0 when there is none.
mode_t NodeType(const std::string& path) {
    struct stat node {};
    return lstat(path.c_str(), &node) == 0 ? node.st_mode & S_IFMT : 0;
}

std::string ReadAll(int descriptor) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t count = read(descriptor, buffer, sizeof buffer);
        if (count <= 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(count));
    }
}

// The picture the plain command writes, to compare every written one with.
std::optional<Frame> PlainPicture(const TemporaryFolder& folder) {
    const std::string path = folder.File("plain.png");
    const SnapResult result = RunSnap({{"3", "-o", path}, "", {}});
    EXPECT_EQ(result.ending.status, 0) << result.error;
    std::optional<Frame> picture = ReadPng(path);
    unlink(path.c_str());
    return picture;
}

testing::AssertionResult IsPlainPicture(const std::optional<Frame>& picture,
                                        const std::optional<Frame>& plain) {
    if (!picture) return testing::AssertionFailure() << "no PNG was written";
    if (!plain) return testing::AssertionFailure() << "no plain picture to compare with";
    if (picture->width != plain->width || picture->height != plain->height || picture->rgb != plain->rgb) {
        return testing::AssertionFailure() << "the picture differs from the plain one";
    }
    return testing::AssertionSuccess();
}

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : previous_(umask(mask)) {}
    ~ScopedUmask() { umask(previous_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t previous_;
};

// A small tmpfs mounted in a mount namespace of this test process's own, unmounted before its folder goes.
class SmallFileSystem {
public:
    SmallFileSystem(const std::string& folder, const std::string& options) : folder_(folder) {
        mkdir(folder.c_str(), 0755);
        mounted_ = unshare(CLONE_NEWNS) == 0 &&
                   mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallFileSystem() {
        if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return mounted_; }

private:
    std::string folder_;
    bool mounted_ = false;
};

enum class Target {
    kNewFile,
    kExistingFile,
    kStickyFile,
    kLinkToFile,
    kDanglingLink,
    kFifo,
    kNullDevice,  // Made with mknod, as /dev/null.
    kFullDevice,  // Made with mknod, as /dev/full.
    kBlockDevice,
    kSocket,
    kSystemNull,
    kSystemFull,
    kReadOnlyFolder,
    kLongPath,
    kPathAtTheLimit,  // Exactly PATH_MAX characters: one more than the system takes.
    kLongName,
    kLongestName,        // NAME_MAX characters: as long as a folder takes.
    kMissingFolderName,  // A path ending in "/" whose folder does not exist.
    kFolderName,         // The test's folder, ending in "/".
    kFileAsFolderName,   // An existing file's path with "/" after it.
    kOutOfInodes,
    kOutOfSpace,
};

// A run that writes a file where there was none.
bool MakesNewFile(Target target) { return target == Target::kNewFile || target == Target::kLongestName; }

bool NeedsRoot(Target target) {
    return target == Target::kNullDevice || target == Target::kFullDevice || target == Target::kBlockDevice ||
           target == Target::kOutOfInodes || target == Target::kOutOfSpace;
}

struct TargetCase {
    const char* name;
    Target target;
    int status;
    const char* error_holds;  // Empty: the run succeeds, prints the path and nothing on standard error.
    mode_t node_type;         // The node at the output path afterwards, links not followed; 0 for none.
    mode_t mode;              // The written file's permissions; 0 when no file is written.
    bool gif = false;         // A GIF of three frames instead of the PNG.
};
TOVREL_PRINT_CASE_AS_NAME(TargetCase)

// What a case puts in place before the run.
struct Prepared {
    std::string output;        // The -o argument.
    std::string written_file;  // Where a picture written to a file lands (a link's target).
    int fifo_reader = -1;      // The FIFO's reading end, opened before the run.
    int socket = -1;
    std::optional<SmallFileSystem> small;
};

void Prepare(Target target, const TemporaryFolder& folder, Prepared* prepared) {
    const std::string output = folder.File("out.png");
    prepared->output = output;
    prepared->written_file = output;
    const auto existing_file = [](const std::string& path, mode_t mode = kExistingMode) {
        std::ofstream(path) << "an older picture";
        if (IsRoot()) {
            EXPECT_EQ(chown(path.c_str(), kExistingOwner, kExistingGroup), 0);
        }
        chmod(path.c_str(), mode);  // After chown, which may clear bits.
    };
    switch (target) {
        case Target::kNewFile:
            break;
        case Target::kExistingFile:
            existing_file(output);
            break;
        case Target::kStickyFile:
            existing_file(output, kStickyMode);
            break;
        case Target::kLinkToFile:
            // The target in another folder: the picture goes there, beside it.
            ASSERT_EQ(mkdir(folder.File("pictures").c_str(), 0755), 0);
            existing_file(folder.File("pictures/real.png"));
            ASSERT_EQ(symlink("pictures/real.png", output.c_str()), 0);
            prepared->written_file = folder.File("pictures/real.png");
            break;
        case Target::kDanglingLink:
            ASSERT_EQ(symlink("missing.png", output.c_str()), 0);
            break;
        case Target::kFifo:
            ASSERT_EQ(mkfifo(output.c_str(), 0644), 0);
            // Non-blocking, so that the tool's write fits in the pipe and is read after it ended.
            prepared->fifo_reader = open(output.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(prepared->fifo_reader, 0);
            break;
        case Target::kNullDevice:
            ASSERT_EQ(mknod(output.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
            break;
        case Target::kFullDevice:
            ASSERT_EQ(mknod(output.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0);
            break;
        case Target::kBlockDevice:
            // Never opened: the tool refuses it for its type.
            ASSERT_EQ(mknod(output.c_str(), S_IFBLK | 0600, makedev(7, 250)), 0);
            break;
        case Target::kSocket: {
            prepared->socket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            ASSERT_LT(output.size(), sizeof address.sun_path);
            std::memcpy(address.sun_path, output.c_str(), output.size() + 1);
            ASSERT_EQ(bind(prepared->socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
            break;
        }
        case Target::kSystemNull:
            prepared->output = "/dev/null";
            break;
        case Target::kSystemFull:
            prepared->output = "/dev/full";
            break;
        case Target::kReadOnlyFolder:
            // Root writes into any folder whose permissions forbid it; sysfs refuses new files to everyone.
            if (IsRoot()) {
                prepared->output = "/sys/out.png";
            } else {
                ASSERT_EQ(mkdir(folder.File("locked").c_str(), 0555), 0);
                prepared->output = folder.File("locked/out.png");
            }
            break;
        case Target::kLongPath:
            prepared->output = folder.Path();
            while (prepared->output.size() <= PATH_MAX) prepared->output += "/a";
            break;
        case Target::kPathAtTheLimit:
            prepared->output = folder.Path();
            while (prepared->output.size() + 2 <= PATH_MAX) prepared->output += "/a";
            if (prepared->output.size() < PATH_MAX) prepared->output += "a";
            break;
        case Target::kLongName:
            prepared->output = folder.File(std::string(296, 'n') + ".png");
            break;
        case Target::kLongestName:
            prepared->output = folder.File(std::string(NAME_MAX - 4, 'n') + ".png");
            prepared->written_file = prepared->output;
            break;
        case Target::kMissingFolderName:
            prepared->output = folder.File("nonexist/");
            break;
        case Target::kFolderName:
            prepared->output = folder.Path() + "/";
            break;
        case Target::kFileAsFolderName:
            existing_file(output);
            prepared->output = output + "/";
            break;
        case Target::kOutOfInodes:
        case Target::kOutOfSpace: {
            const std::string small = folder.File("small");
            prepared->small.emplace(small, target == Target::kOutOfInodes ? "nr_inodes=1" : "size=4k");
            ASSERT_TRUE(prepared->small->Mounted()) << "cannot mount a tmpfs: " << std::strerror(errno);
            if (target == Target::kOutOfSpace) {
                std::ofstream(small + "/filler") << std::string(4096, 'f');  // The one page it has.
            }
            prepared->output = small + "/out.png";
            break;
        }
    }
}

class SnapOutputTargetTest : public testing::TestWithParam<TargetCase> {};

TEST_P(SnapOutputTargetTest, LeavesTheTargetWholeAndSaysWhatHappened) {
    const TargetCase& row = GetParam();
    if (NeedsRoot(row.target) && !IsRoot()) GTEST_SKIP() << "makes device nodes or mounts: root only";
    const ScopedUmask mask(kTestUmask);
    const TemporaryFolder folder;
    const bool succeeds = *row.error_holds == '\0';
    const std::optional<Frame> plain = succeeds && !row.gif ? PlainPicture(folder) : std::nullopt;
    Prepared prepared;
    Prepare(row.target, folder, &prepared);
    if (HasFatalFailure()) return;
    const std::vector<std::string> before = Tree(folder.Path());
    const mode_t system_node_type = NodeType(prepared.output);

    std::vector<std::string> arguments = row.status == 2 ? kNeverReached : std::vector<std::string>{"3"};
    if (row.gif) {
        // Half size, so that the whole GIF fits in the FIFO's buffer before the test reads it.
        arguments.insert(arguments.end(), {"--frames", "1:3", "--scale", "0.5", "--gif", prepared.output});
    } else {
        arguments.insert(arguments.end(), {"-o", prepared.output});
    }
    const SnapResult result = RunSnap({arguments, "", {}});
    EXPECT_TRUE(result.ending.exited) << "ended by signal " << result.ending.status;
    EXPECT_EQ(result.ending.status, row.status) << result.error;
    if (succeeds) {
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(result.out, prepared.output + "\n");
    } else {
        EXPECT_EQ(result.out, "");
        EXPECT_EQ(result.error.rfind("tovrel-snap: ", 0), 0u) << result.error;
        EXPECT_NE(result.error.find(row.error_holds), std::string::npos) << result.error;
        EXPECT_EQ(result.error.find('\n'), result.error.size() - 1) << "not one line:\n" << result.error;
    }

    const bool in_test_folder = prepared.output.rfind(folder.Path(), 0) == 0;
    EXPECT_EQ(NodeType(prepared.output), in_test_folder ? row.node_type : system_node_type)
        << "the node at " << prepared.output << " changed its type";
    if (row.target == Target::kLinkToFile || row.target == Target::kDanglingLink) {
        EXPECT_EQ(std::filesystem::read_symlink(prepared.output).string(),
                  row.target == Target::kLinkToFile ? "pictures/real.png" : "missing.png");
    }
    if (row.target == Target::kSystemNull) {
        struct stat null {};
        ASSERT_EQ(stat("/dev/null", &null), 0);
        EXPECT_EQ(null.st_rdev, makedev(1, 3));
    }
    if (prepared.fifo_reader >= 0) {
        const std::string bytes = ReadAll(prepared.fifo_reader);
        close(prepared.fifo_reader);
        const std::string copy = folder.File("from-fifo");
        std::ofstream(copy, std::ios::binary) << bytes;
        if (row.gif) {
            const std::optional<GifFile> gif = ReadGif(copy);
            ASSERT_TRUE(gif) << "no GIF came through the FIFO";
            EXPECT_EQ(gif->frame_count, 3);
        } else {
            EXPECT_TRUE(IsPlainPicture(ReadPng(copy), plain));
        }
        unlink(copy.c_str());
    }
    if (prepared.socket >= 0) close(prepared.socket);
    if (row.mode != 0) {
        EXPECT_TRUE(IsPlainPicture(ReadPng(prepared.written_file), plain));
        struct stat written {};
        ASSERT_EQ(stat(prepared.written_file.c_str(), &written), 0);
        EXPECT_EQ(written.st_mode & 07777, row.mode) << std::oct << (written.st_mode & 07777);
        if (IsRoot() && !MakesNewFile(row.target)) {
            EXPECT_EQ(written.st_uid, kExistingOwner);
            EXPECT_EQ(written.st_gid, kExistingGroup);
        }
    }
    // Nothing more than the new file itself, and never a temporary, whether the run failed or not.
    std::vector<std::string> expected = before;
    if (MakesNewFile(row.target)) {
        expected = {std::filesystem::path(prepared.written_file).filename().string()};
    }
    EXPECT_EQ(Tree(folder.Path()), expected);
    if (prepared.small) {
        EXPECT_TRUE(Temporaries(folder.File("small")).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, SnapOutputTargetTest,
    testing::Values(
        TargetCase{"NewFile", Target::kNewFile, 0, "", S_IFREG, kNewFileMode},
        TargetCase{"ExistingFileKeepsItsModeAndOwner", Target::kExistingFile, 0, "", S_IFREG, kExistingMode},
        TargetCase{"ExistingFileKeepsItsStickyBit", Target::kStickyFile, 0, "", S_IFREG, kStickyMode},
        TargetCase{"LinkWritesItsTarget", Target::kLinkToFile, 0, "", S_IFLNK, kExistingMode},
        TargetCase{"DanglingLink", Target::kDanglingLink, 2,
                   "is a link to \"missing.png\", which does not exist", S_IFLNK, 0},
        TargetCase{"Fifo", Target::kFifo, 0, "", S_IFIFO, 0},
        TargetCase{"CharacterDevice", Target::kNullDevice, 0, "", S_IFCHR, 0},
        TargetCase{"FullCharacterDevice", Target::kFullDevice, 4, "No space left on device", S_IFCHR, 0},
        TargetCase{"BlockDevice", Target::kBlockDevice, 2, "is a block device", S_IFBLK, 0},
        TargetCase{"Socket", Target::kSocket, 2, "is a socket", S_IFSOCK, 0},
        TargetCase{"DevNull", Target::kSystemNull, 0, "", S_IFCHR, 0},
        TargetCase{"DevFull", Target::kSystemFull, 4, "cannot write \"/dev/full\": No space left on device",
                   S_IFCHR, 0},
        TargetCase{"ReadOnlyFolder", Target::kReadOnlyFolder, 2, "cannot be written", 0, 0},
        TargetCase{"PathLongerThanTheSystemTakes", Target::kLongPath, 2, "characters long; the system takes",
                   0, 0},
        TargetCase{"PathOneLongerThanTheSystemTakes", Target::kPathAtTheLimit, 2,
                   "is 4096 characters long; the system takes at most 4095", 0, 0},
        TargetCase{"NameLongerThanAFolderTakes", Target::kLongName, 2, "is 300 characters long", 0, 0},
        TargetCase{"NameAsLongAsAFolderTakes", Target::kLongestName, 0, "", S_IFREG, kNewFileMode},
        TargetCase{"FolderNameThatDoesNotExist", Target::kMissingFolderName, 2, "there is no folder", 0, 0},
        TargetCase{"FolderName", Target::kFolderName, 2, "/\" is a folder; name a file in it", S_IFDIR, 0},
        TargetCase{"FileAsFolderName", Target::kFileAsFolderName, 2, "out.png\" is not a folder; name a file",
                   0, 0},
        TargetCase{"OutOfInodes", Target::kOutOfInodes, 4, "No space left on device", 0, 0},
        TargetCase{"OutOfSpace", Target::kOutOfSpace, 4, "No space left on device", 0, 0},
        TargetCase{"GifIntoFifo", Target::kFifo, 0, "", S_IFIFO, 0, true},
        TargetCase{"GifToDevNull", Target::kSystemNull, 0, "", S_IFCHR, 0, true}),
    CaseName());

// How a standard descriptor is handed to the tool.
enum class Stream {
    kCaptured,    // A file the test reads afterwards.
    kFull,        // /dev/full: every write fails with ENOSPC.
    kClosedPipe,  // A pipe whose reading end is closed: EPIPE.
    kFullPipe,    // A pipe already full that nobody reads: a write waits.
    kClosed,
};

// The tool started with its standard descriptors arranged as asked, which Program cannot do.
class StreamsProgram {
public:
    // With a user, the tool runs as that user and its group, without supplementary groups.
    StreamsProgram(std::vector<std::string> arguments, Stream out, Stream error, bool input_closed,
                   std::optional<uid_t> user = std::nullopt) {
        arguments.insert(arguments.begin(), SnapProgram());
        const int out_file = Open(out, &out_captured_);
        const int error_file = Open(error, &error_captured_);
        const int in_file = open("/dev/null", O_RDONLY | O_CLOEXEC);
        std::vector<char*> argv;
        argv.reserve(arguments.size() + 1);
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);
            if (user && (setgroups(0, nullptr) != 0 || setgid(*user) != 0 || setuid(*user) != 0)) _exit(126);
            // Closed last, so that no descriptor moved into place lands on one meant to be closed.
            dup2(in_file, STDIN_FILENO);
            if (out_file >= 0) dup2(out_file, STDOUT_FILENO);
            if (error_file >= 0) dup2(error_file, STDERR_FILENO);
            if (input_closed) close(STDIN_FILENO);
            if (out == Stream::kClosed) close(STDOUT_FILENO);
            if (error == Stream::kClosed) close(STDERR_FILENO);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(in_file);
        for (const int descriptor : {out_file, error_file}) {
            if (descriptor >= 0 && descriptor != out_captured_ && descriptor != error_captured_)
                close(descriptor);
        }
    }
    ~StreamsProgram() {
        if (!WaitForEnd(milliseconds(0))) {
            kill(pid_, SIGKILL);
            WaitForEnd();
        }
        for (const int descriptor : {out_captured_, error_captured_, full_pipe_reader_}) {
            if (descriptor >= 0) close(descriptor);
        }
    }
    StreamsProgram(const StreamsProgram&) = delete;
    StreamsProgram& operator=(const StreamsProgram&) = delete;

    pid_t Pid() const { return pid_; }

    // Waits for the end for as long as the tool makes progress; nothing if it stalled.
    std::optional<Ending> WaitForEnd() {
        WaitUntil([this] { return WaitForEnd(milliseconds(0)).has_value(); });
        return ending_;
    }
    // Waits until `met` holds, the tool ends or it stalls.
    WaitOutcome WaitUntil(const std::function<bool()>& met) {
        std::vector<int> outputs;
        for (const int descriptor : {out_captured_, error_captured_}) {
            if (descriptor >= 0) outputs.push_back(descriptor);
        }
        ProgressWatch watch(pid_, outputs);
        const WaitOutcome outcome =
            WaitWhileProgressing(watch, met, [this] { return WaitForEnd(milliseconds(0)).has_value(); });
        stall_ = outcome == WaitOutcome::kStalled ? watch.Describe() : "";
        return outcome;
    }
    const std::string& Stall() const { return stall_; }

    std::optional<Ending> WaitForEnd(milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!ending_) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                ending_ =
                    WIFEXITED(status) ? Ending{true, WEXITSTATUS(status)} : Ending{false, WTERMSIG(status)};
            } else if (std::chrono::steady_clock::now() >= deadline) {
                break;
            } else {
                std::this_thread::sleep_for(milliseconds(10));
            }
        }
        return ending_;
    }

    std::string Stdout() const { return Captured(out_captured_); }
    std::string Stderr() const { return Captured(error_captured_); }

private:
    // The descriptor to hand over as the stream, or -1; a captured one is kept in *captured too.
    int Open(Stream stream, int* captured) {
        int ends[2] = {-1, -1};
        switch (stream) {
            case Stream::kCaptured: {
                char path[] = "/tmp/tovrel-streams-XXXXXX";
                const int file = mkostemp(path, O_CLOEXEC);
                unlink(path);
                *captured = file;
                return file;
            }
            case Stream::kFull:
                return open("/dev/full", O_WRONLY | O_CLOEXEC);
            case Stream::kClosedPipe:
                if (pipe2(ends, O_CLOEXEC) != 0) return -1;
                close(ends[0]);
                return ends[1];
            case Stream::kFullPipe:
                if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
                while (write(ends[1], "x", 1) == 1) {
                }
                fcntl(ends[1], F_SETFL, 0);  // The tool's writes wait, as on any pipe.
                full_pipe_reader_ = ends[0];
                return ends[1];
            case Stream::kClosed:
                return -1;
        }
        return -1;
    }

    static std::string Captured(int descriptor) {
        if (descriptor < 0) return "";
        std::string text;
        char buffer[4096];
        for (off_t offset = 0;;) {
            const ssize_t count = pread(descriptor, buffer, sizeof buffer, offset);
            if (count <= 0) return text;
            text.append(buffer, static_cast<std::size_t>(count));
            offset += count;
        }
    }

    pid_t pid_ = -1;
    std::optional<Ending> ending_;
    int out_captured_ = -1;
    int error_captured_ = -1;
    int full_pipe_reader_ = -1;
    std::string stall_;
};

constexpr char kFolderMark[] = "{folder}";

std::vector<std::string> InFolder(std::vector<std::string> arguments, const TemporaryFolder& folder) {
    for (std::string& argument : arguments) {
        const std::size_t at = argument.find(kFolderMark);
        if (at != std::string::npos) argument.replace(at, sizeof kFolderMark - 1, folder.Path());
    }
    return arguments;
}

struct StreamCase {
    const char* name;
    std::vector<std::string> arguments;
    Stream out;
    Stream error;
    bool input_closed;
    int status;
    const char* error_holds;  // Empty: nothing on standard error.
    const char* out_holds;    // With standard output captured.
};
TOVREL_PRINT_CASE_AS_NAME(StreamCase)

class SnapStandardStreamsTest : public testing::TestWithParam<StreamCase> {};

// A hang shows as the timeout: a report written into the X connection, say, waits for an answer.
TEST_P(SnapStandardStreamsTest, EndsWithAStatusThatSaysWhetherEverythingWasPrinted) {
    const StreamCase& row = GetParam();
    const TemporaryFolder folder;
    StreamsProgram snap(InFolder(row.arguments, folder), row.out, row.error, row.input_closed);
    const std::optional<Ending> ending = snap.WaitForEnd();
    ASSERT_TRUE(ending) << "the tool hung: " << snap.Stall() << "; standard error: " << snap.Stderr();
    EXPECT_TRUE(ending->exited) << "ended by signal " << ending->status;
    EXPECT_EQ(ending->status, row.status) << snap.Stderr();
    if (row.error == Stream::kCaptured) {
        const std::string error = snap.Stderr();
        if (*row.error_holds == '\0') {
            EXPECT_EQ(error, "");
        } else {
            EXPECT_EQ(error.rfind("tovrel-snap: ", 0), 0u) << error;
            EXPECT_NE(error.find(row.error_holds), std::string::npos) << error;
            EXPECT_EQ(error.find('\n'), error.size() - 1) << "not one line:\n" << error;
        }
    }
    if (row.out == Stream::kCaptured) {
        EXPECT_NE(snap.Stdout().find(row.out_holds), std::string::npos);
    }
    const bool picture =
        std::find(row.arguments.begin(), row.arguments.end(), "{folder}/a.png") != row.arguments.end();
    if (picture) {
        EXPECT_TRUE(ReadPng(folder.File("a.png"))) << "the picture is written either way";
    }
    EXPECT_TRUE(Temporaries(folder.Path()).empty()) << testing::PrintToString(folder.Entries());
}

const std::vector<std::string> kReport{"3", "--explain"};
const std::vector<std::string> kPicture{"3", "-o", "{folder}/a.png"};

INSTANTIATE_TEST_SUITE_P(
    Streams, SnapStandardStreamsTest,
    testing::Values(StreamCase{"ReportToAFullDevice", kReport, Stream::kFull, Stream::kCaptured, false, 4,
                               "cannot write standard output: No space left on device", ""},
                    StreamCase{"PathToAFullDevice", kPicture, Stream::kFull, Stream::kCaptured, false, 4,
                               "cannot write standard output: No space left on device", ""},
                    StreamCase{"HelpToAFullDevice",
                               {"--help"},
                               Stream::kFull,
                               Stream::kCaptured,
                               false,
                               4,
                               "cannot write standard output",
                               ""},
                    StreamCase{"ReportToAClosedPipe", kReport, Stream::kClosedPipe, Stream::kCaptured, false,
                               4, "cannot write standard output: Broken pipe", ""},
                    StreamCase{"PathToAClosedPipe", kPicture, Stream::kClosedPipe, Stream::kCaptured, false,
                               4, "cannot write standard output: Broken pipe", ""},
                    StreamCase{"ReportWithOutputClosed", kReport, Stream::kClosed, Stream::kCaptured, false,
                               4, "cannot write standard output: it was closed", ""},
                    StreamCase{"PictureWithOutputClosed", kPicture, Stream::kClosed, Stream::kCaptured, false,
                               4, "cannot write standard output: it was closed", ""},
                    StreamCase{"PictureToDevNullWithOutputClosed",
                               {"3", "-o", "/dev/null"},
                               Stream::kClosed,
                               Stream::kCaptured,
                               false,
                               4,
                               "cannot write standard output: it was closed",
                               ""},
                    StreamCase{"ReportWithErrorClosed", kReport, Stream::kCaptured, Stream::kClosed, false, 0,
                               "", "Checks:"},
                    StreamCase{"PictureWithInputClosed", kPicture, Stream::kCaptured, Stream::kCaptured, true,
                               0, "", "a.png\n"}),
    CaseName());

// The PNG on standard output is not followed by its path there: the bytes are the picture alone. On
// standard error, whose file a replacement would take from under the caller, it is written through too.
TEST(SnapStandardStreamsTest, PictureOnAStandardStreamIsThePictureAlone) {
    const TemporaryFolder folder;
    const std::optional<Frame> plain = PlainPicture(folder);
    for (const bool on_error : {false, true}) {
        const std::string target = on_error ? "/dev/stderr" : "/dev/stdout";
        StreamsProgram snap({"3", "-o", target}, Stream::kCaptured, Stream::kCaptured, false);
        const std::optional<Ending> ending = snap.WaitForEnd();
        ASSERT_TRUE(ending && ending->exited) << target;
        EXPECT_EQ(ending->status, 0) << target;
        const std::string bytes = on_error ? snap.Stderr() : snap.Stdout();
        EXPECT_EQ(on_error ? snap.Stdout() : snap.Stderr(), on_error ? target + "\n" : "");
        std::ofstream(folder.File("out.png"), std::ios::binary) << bytes;
        EXPECT_TRUE(IsPlainPicture(ReadPng(folder.File("out.png")), plain)) << target;
        ASSERT_GE(bytes.size(), 8u) << target;
        EXPECT_EQ(bytes.substr(bytes.size() - 8, 4), "IEND") << target << ": something follows the picture";
    }
}

// Whether `user` may run `program`: a build in a folder only its owner can enter (a clone under a
// private mkdtemp folder) is out of reach of another user.
bool UserCanRun(uid_t user, const char* program) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0) _exit(2);
        _exit(access(program, X_OK) == 0 ? 0 : 1);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A user who cannot write /dev still writes to /dev/null: the picture goes through it, and no temporary
// is wanted beside it.
TEST(SnapStandardStreamsTest, DevNullTakesPicturesFromAUserWhoCannotWriteDev) {
    if (!IsRoot()) GTEST_SKIP() << "runs the tool as another user: root only";
    constexpr uid_t kNobody = 65534;
    if (!UserCanRun(kNobody, SnapProgram())) GTEST_SKIP() << "user nobody cannot reach " << SnapProgram();
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"3", "-o", "/dev/null"},
          std::vector<std::string>{"3", "--frames", "1:3", "--gif", "/dev/null"}}) {
        StreamsProgram snap(arguments, Stream::kCaptured, Stream::kCaptured, false, kNobody);
        const std::optional<Ending> ending = snap.WaitForEnd();
        ASSERT_TRUE(ending && ending->exited) << snap.Stderr();
        EXPECT_EQ(ending->status, 0) << testing::PrintToString(arguments) << ": " << snap.Stderr();
        EXPECT_EQ(snap.Stdout(), "/dev/null\n");
        struct stat null {};
        ASSERT_EQ(stat("/dev/null", &null), 0);
        EXPECT_TRUE(S_ISCHR(null.st_mode) && null.st_rdev == makedev(1, 3));
    }
}

// Waits until the run has made its temporary, so that a signal finds something to clean up.
::testing::AssertionResult TemporaryAppears(const TemporaryFolder& folder, Program& snap) {
    const WaitOutcome outcome = snap.WaitUntil([&] { return !Temporaries(folder.Path()).empty(); });
    if (outcome == WaitOutcome::kMet) return testing::AssertionSuccess();
    return testing::AssertionFailure()
           << "no temporary appeared; " << (outcome == WaitOutcome::kEnded ? "the tool ended" : snap.Stall());
}

struct SignalCase {
    const char* name;
    std::vector<std::string> arguments;
    int signal_number;
};
TOVREL_PRINT_CASE_AS_NAME(SignalCase)

class SnapSignalTest : public testing::TestWithParam<SignalCase> {};

TEST_P(SnapSignalTest, EndsWithOneLineAndLeavesNoTemporary) {
    const TemporaryFolder folder;
    const std::unique_ptr<Program> snap = StartSnap({InFolder(GetParam().arguments, folder), "", {}});
    ASSERT_TRUE(TemporaryAppears(folder, *snap)) << snap->Stderr();
    std::this_thread::sleep_for(milliseconds(300));  // Into the frames.
    ASSERT_TRUE(snap->IsRunning()) << snap->Stderr();
    kill(snap->Pid(), GetParam().signal_number);
    const std::optional<Ending> ending = snap->WaitForEnd();
    ASSERT_TRUE(ending) << "the tool kept running; " << snap->Stall();
    EXPECT_TRUE(ending->exited) << "ended by signal " << ending->status;
    EXPECT_EQ(ending->status, 128 + GetParam().signal_number);
    EXPECT_EQ(snap->Stderr(), "tovrel-snap: interrupted\n");
    EXPECT_EQ(snap->Stdout(), "");
    EXPECT_TRUE(folder.Entries().empty()) << "left behind: " << testing::PrintToString(folder.Entries());
}

const std::vector<std::string> kFarPicture{"3", "--frame", "2000000000", "-o", "{folder}/far.png"};
const std::vector<std::string> kLongGif{"3", "--frames", "1:3600", "--gif", "{folder}/long.gif"};
// Its scenes run in children of their own; the difference picture is the temporary. A scene against
// itself agrees on every frame, so that nothing is printed before the end.
const std::vector<std::string> kLongComparison{"3", "--frames", "1:3600",           "--against",
                                               "3", "--diff",   "{folder}/diff.png"};

INSTANTIATE_TEST_SUITE_P(Signals, SnapSignalTest,
                         testing::Values(SignalCase{"HangUp", kFarPicture, SIGHUP},
                                         SignalCase{"BrokenPipe", kFarPicture, SIGPIPE},
                                         SignalCase{"Quit", kFarPicture, SIGQUIT},
                                         SignalCase{"HangUpDuringAGif", kLongGif, SIGHUP},
                                         SignalCase{"UserSignalDuringAGif", kLongGif, SIGUSR1},
                                         SignalCase{"QuitDuringAComparison", kLongComparison, SIGQUIT}),
                         CaseName());

// A signal ignored when the tool starts (nohup) stays ignored: the run goes on to its picture.
TEST(SnapIgnoredSignalTest, StaysIgnoredAndTheRunEndsWithItsPicture) {
    const TemporaryFolder folder;
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    sigaction(SIGHUP, &ignore, &previous);
    const std::unique_ptr<Program> snap =
        StartSnap({{"3", "--frames", "1:100", "--scale", "0.25", "--gif", folder.File("a.gif")}, "", {}});
    sigaction(SIGHUP, &previous, nullptr);
    ASSERT_TRUE(TemporaryAppears(folder, *snap)) << snap->Stderr();
    kill(snap->Pid(), SIGHUP);
    const std::optional<Ending> ending = snap->WaitForEnd();
    ASSERT_TRUE(ending) << "the tool kept running; " << snap->Stall();
    EXPECT_TRUE(ending->exited && ending->status == 0) << ending->exited << " " << ending->status;
    EXPECT_EQ(snap->Stderr(), "");
    const std::optional<GifFile> gif = ReadGif(folder.File("a.gif"));
    ASSERT_TRUE(gif) << "no GIF was written";
    EXPECT_EQ(gif->frame_count, 100);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"a.gif"});
}

// A write beyond the file size limit raises SIGXFSZ in the writer itself: a write error, not an interrupt.
TEST(SnapFileSizeLimitTest, PictureBeyondTheLimitIsAWriteError) {
    const TemporaryFolder folder;
    const std::string output = folder.File("a.png");
    const SnapResult result = RunProgram(
        "/bin/sh", {{"-c", "ulimit -f 4 && exec \"$0\" 3 -o \"$1\"", SnapProgram(), output}, "", {}});
    EXPECT_TRUE(result.ending.exited) << "ended by signal " << result.ending.status;
    EXPECT_EQ(result.ending.status, 4) << result.error;
    EXPECT_NE(result.error.find("cannot write \"" + output + "\": "), std::string::npos) << result.error;
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(folder.Entries().empty()) << testing::PrintToString(folder.Entries());
}

// SIGKILL cannot be caught: the next run in the folder removes what the killed one left, by the process id
// in its name, and nothing of a run still alive nor any file not named as ours.
TEST(SnapStaleTemporaryTest, NextRunRemovesWhatAKilledRunLeft) {
    const TemporaryFolder folder;
    const std::unique_ptr<Program> killed = StartSnap({InFolder(kFarPicture, folder), "", {}});
    ASSERT_TRUE(TemporaryAppears(folder, *killed)) << killed->Stderr();
    kill(killed->Pid(), SIGKILL);
    ASSERT_TRUE(killed->WaitForEnd());
    const std::vector<std::string> left = Temporaries(folder.Path());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].rfind(".tovrel-snap-" + std::to_string(killed->Pid()) + "-", 0), 0u) << left[0];

    const std::string alive = ".tovrel-snap-" + std::to_string(getpid()) + "-AbCdEf";
    const std::string dead = ".tovrel-snap-" + std::to_string(killed->Pid()) + "-";
    std::vector<std::string> kept{alive, ".tovrel-snap-AbCdEf", ".tovrel-snap-x-AbCdEf", dead + "AbCdEfG"};
    if (IsRoot()) kept.push_back(dead + "Others");  // Another user's, made below.
    for (const std::string& name : kept) std::ofstream(folder.File(name)) << "not the tool's to remove";
    if (IsRoot()) {
        ASSERT_EQ(chown(folder.File(dead + "Others").c_str(), kExistingOwner, kExistingGroup), 0);
    }
    const SnapResult result = RunSnap({{"3", "-o", folder.File("next.png")}, "", {}});
    EXPECT_EQ(result.ending.status, 0) << result.error;
    std::vector<std::string> expected = kept;
    expected.push_back("next.png");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder.Entries(), expected);
}

// Once the picture is in place nothing holds the signals back: a path that cannot be printed, into a pipe
// nobody reads, still gives way to SIGTERM, and the line says the picture was written.
TEST(SnapWrittenPictureTest, SignalsAreNotHeldOnceThePictureIsInPlace) {
    const TemporaryFolder folder;
    StreamsProgram snap(InFolder(kPicture, folder), Stream::kFullPipe, Stream::kCaptured, false);
    snap.WaitUntil([&] { return NodeType(folder.File("a.png")) != 0; });
    ASSERT_EQ(NodeType(folder.File("a.png")), S_IFREG) << snap.Stall() << "; " << snap.Stderr();
    kill(snap.Pid(), SIGTERM);
    const std::optional<Ending> ending = snap.WaitForEnd();
    ASSERT_TRUE(ending) << "SIGTERM was held back after the picture was put in place";
    EXPECT_TRUE(ending->exited && ending->status == 143) << ending->exited << " " << ending->status;
    EXPECT_EQ(snap.Stderr(), "tovrel-snap: interrupted after \"" + folder.File("a.png") + "\" was written\n");
    EXPECT_TRUE(ReadPng(folder.File("a.png")));
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"a.png"});
}

// Whether the process is in a write system call just now, by /proc/<pid>/syscall's first field.
bool InWriteCall(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    return static_cast<bool>(file >> number) && number == SYS_write;
}

// A picture written through to a FIFO is as much in place as a renamed one: a signal while its path is
// printed says so.
TEST(SnapWrittenPictureTest, ASignalAfterAPictureWrittenThroughSaysItWasWritten) {
    const TemporaryFolder folder;
    const std::string fifo = folder.File("a.png");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    StreamsProgram snap({"3", "-o", fifo}, Stream::kFullPipe, Stream::kCaptured, false);
    // The whole picture, read until the tool closes its end; then it prints the path, which waits.
    std::string bytes;
    bool opened = false;
    const auto read_to_the_end = [&] {
        char buffer[65536];
        for (;;) {
            const ssize_t count = read(reader, buffer, sizeof buffer);
            if (count <= 0) return count == 0 && opened;
            bytes.append(buffer, static_cast<std::size_t>(count));
            opened = true;
        }
    };
    snap.WaitUntil(read_to_the_end);
    close(reader);
    ASSERT_TRUE(opened) << snap.Stall() << "; " << snap.Stderr();
    // Into the printing of the path: the tool waits in a write to the full pipe.
    ASSERT_EQ(snap.WaitUntil([&] { return InWriteCall(snap.Pid()); }), WaitOutcome::kMet) << snap.Stall();
    kill(snap.Pid(), SIGTERM);
    const std::optional<Ending> ending = snap.WaitForEnd();
    ASSERT_TRUE(ending);
    EXPECT_TRUE(ending->exited && ending->status == 143) << ending->exited << " " << ending->status;
    EXPECT_EQ(snap.Stderr(), "tovrel-snap: interrupted after \"" + fifo + "\" was written\n");
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"a.png"});
}

// LD_PRELOAD splits its list at blanks and colons: the module is preloaded through a link in a plain folder.
class PreloadLink {
public:
    PreloadLink() {
        char folder[] = "/tmp/tovrel-preload-XXXXXX";
        if (mkdtemp(folder) == nullptr) return;
        folder_ = folder;
        link_ = folder_ + "/lose_display.so";
        if (symlink(TOVREL_LOSE_DISPLAY, link_.c_str()) != 0) link_.clear();
    }
    ~PreloadLink() {
        if (!link_.empty()) unlink(link_.c_str());
        if (!folder_.empty()) rmdir(folder_.c_str());
    }
    PreloadLink(const PreloadLink&) = delete;
    PreloadLink& operator=(const PreloadLink&) = delete;

    const std::string& Path() const { return link_; }

private:
    std::string folder_;
    std::string link_;
};

struct LostDisplayCase {
    const char* name;
    bool at_rename;  // Lost as the picture is put in place; otherwise as the window is closed.
    int status;
    const char* error;
};
TOVREL_PRINT_CASE_AS_NAME(LostDisplayCase)

class SnapLostDisplayTest : public testing::TestWithParam<LostDisplayCase> {};

// The private server is killed at one moment of the tool's ending; the picture is in place exactly when
// the status says it is written.
TEST_P(SnapLostDisplayTest, PictureIsInPlaceExactlyWhenTheStatusSaysSo) {
    AdoptOrphans();
    const TemporaryFolder folder;
    const PreloadLink preload;
    ASSERT_FALSE(preload.Path().empty());
    const std::string output = folder.File("a.png");
    const SnapResult result = RunSnap({{"3", "-o", output},
                                       "",
                                       {{"DISPLAY", std::nullopt},
                                        {"LD_PRELOAD", preload.Path()},
                                        {"TOVREL_LOSE_DISPLAY_AT", GetParam().at_rename ? output : "close"},
                                        {"ASAN_OPTIONS", "verify_asan_link_order=0"}}});
    EXPECT_TRUE(result.ending.exited) << "ended by signal " << result.ending.status;
    EXPECT_EQ(result.ending.status, GetParam().status) << result.error;
    EXPECT_EQ(result.error, GetParam().error);
    EXPECT_EQ(result.out, GetParam().status == 0 ? output + "\n" : "");
    EXPECT_EQ(folder.Entries(),
              GetParam().status == 0 ? std::vector<std::string>{"a.png"} : std::vector<std::string>{});
    EXPECT_TRUE(ChildProcesses().empty());
}

INSTANTIATE_TEST_SUITE_P(Moments, SnapLostDisplayTest,
                         testing::Values(LostDisplayCase{"AsThePictureIsPutInPlace", true, 0, ""},
                                         LostDisplayCase{
                                             "WhileTheWindowCloses", false, 4,
                                             "tovrel-snap: lost the connection to the X display\n"}),
                         CaseName());

// Another user's file in a folder this user may write: replacing it by a rename would work in a plain
// folder (as mv does, where cp and editors refuse) and fail only after the frame was drawn in a sticky
// one. Both are refused before drawing, and the file is left as it was. Catches a permission checked
// on the folder alone.
struct OtherUsersFileCase {
    const char* name;
    mode_t folder_mode;
};
TOVREL_PRINT_CASE_AS_NAME(OtherUsersFileCase)

class SnapOtherUsersFileTest : public testing::TestWithParam<OtherUsersFileCase> {};

TEST_P(SnapOtherUsersFileTest, IsRefusedBeforeDrawingAndLeftAsItWas) {
    if (!IsRoot()) GTEST_SKIP() << "makes another user's file: root only";
    constexpr uid_t kNobody = 65534;
    if (!UserCanRun(kNobody, SnapProgram())) GTEST_SKIP() << "user nobody cannot reach " << SnapProgram();
    // Under /tmp: the test's own $TMPDIR is closed to other users.
    char name[] = "/tmp/tovrel-snap-other-user-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string folder = name;
    ASSERT_EQ(chmod(folder.c_str(), GetParam().folder_mode), 0);
    const std::string file = folder + "/theirs.png";
    std::ofstream(file) << "their picture";
    ASSERT_EQ(chmod(file.c_str(), 0644), 0);  // Root's, readable by all, writable by root only.
    StreamsProgram snap({kNeverReached[0], kNeverReached[1], kNeverReached[2], "-o", file}, Stream::kCaptured,
                        Stream::kCaptured, false, kNobody);
    const std::optional<Ending> ending = snap.WaitForEnd(seconds(60));
    std::ifstream read(file);
    const std::string content((std::istreambuf_iterator<char>(read)), {});
    struct stat node {};
    const bool still_there = stat(file.c_str(), &node) == 0;
    const std::vector<std::string> left = Tree(folder);
    std::filesystem::remove_all(folder);
    ASSERT_TRUE(ending && ending->exited) << snap.Stderr();
    EXPECT_EQ(ending->status, 2);
    EXPECT_EQ(snap.Stderr(), "tovrel-snap: \"" + file + "\" cannot be written: Permission denied\n");
    EXPECT_EQ(content, "their picture");
    EXPECT_TRUE(still_there && node.st_uid == 0);
    EXPECT_EQ(left, std::vector<std::string>{"theirs.png"});
}

INSTANTIATE_TEST_SUITE_P(Folders, SnapOtherUsersFileTest,
                         testing::Values(OtherUsersFileCase{"WritableFolder", 0777},
                                         OtherUsersFileCase{"StickyFolder", 01777}),
                         CaseName());

// A picture and a report never share standard output: -o /dev/stdout or the very file standard output
// goes to, beside a report, and a --diff there beside the comparison's, are refused before anything
// is drawn or written. Catches JSON and PNG mixed in one stream with status 0.
struct SharedOutputCase {
    const char* name;
    std::string command;  // For sh -c, "$0" the tool, run in a fresh folder.
    const char* beside;
};
TOVREL_PRINT_CASE_AS_NAME(SharedOutputCase)

class SnapSharedOutputTest : public testing::TestWithParam<SharedOutputCase> {};

TEST_P(SnapSharedOutputTest, PictureBesideAReportOnStandardOutputIsRefused) {
    const SharedOutputCase& row = GetParam();
    const TemporaryFolder folder;
    const SnapResult result =
        RunProgram("/bin/sh", {{"-c", row.command + " 2>error.txt", SnapProgram()}, folder.Path(), {}});
    std::ifstream error_file(folder.File("error.txt"));
    const std::string error((std::istreambuf_iterator<char>(error_file)), {});
    EXPECT_EQ(result.ending.status, 2) << error;
    EXPECT_NE(error.find(std::string(" would go to standard output with ") + row.beside +
                         "; name another file for it\n"),
              std::string::npos)
        << error;
    EXPECT_EQ(error.find('\n'), error.size() - 1) << error;
    EXPECT_EQ(result.out, "") << "something was written";
    for (const std::string& entry : folder.Entries()) {
        if (entry == "error.txt") continue;
        struct stat node {};
        ASSERT_EQ(stat(folder.File(entry).c_str(), &node), 0);
        EXPECT_EQ(node.st_size, 0) << entry << " was written";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Streams, SnapSharedOutputTest,
    testing::Values(SharedOutputCase{"ExplainJsonWithPictureOnDevStdout",
                                     "exec \"$0\" 3 --explain --json -o /dev/stdout", "the report"},
                    SharedOutputCase{"ExplainWithPictureOnItsOwnStandardOutputFile",
                                     "exec \"$0\" 3 --explain -o same.png > same.png", "the report"},
                    SharedOutputCase{
                        "ExplainThroughALinkToStandardOutputsFile",
                        "ln -s same.png link.png && exec \"$0\" 3 --explain -o link.png > same.png",
                        "the report"},
                    SharedOutputCase{"DiffOnDevStdoutBesideTheComparison",
                                     "exec \"$0\" 3 --frames 1:2 --against 4 --diff /dev/stdout",
                                     "the comparison's report"}),
    CaseName());

// A run in another PID namespace writing to the same folder has a process id that means nothing here:
// its live temporary, locked while it is open, is never taken for a killed run's. Catches stale
// temporaries told by their process id alone.
TEST(SnapStaleTemporaryTest, LiveTemporaryOfARunElsewhereIsKept) {
    const TemporaryFolder folder;
    const pid_t gone = fork();  // A process id that is free here, as another namespace's run's may be.
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string live = folder.File(".tovrel-snap-" + std::to_string(gone) + "-LiVe01");
    const int held = open(live.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);  // As that run holds its temporary.
    const std::string dead = folder.File(".tovrel-snap-" + std::to_string(gone) + "-DeAd01");
    std::ofstream(dead) << "left by a killed run";
    const SnapResult result = RunSnap({{"3", "-o", folder.File("next.png")}, "", {}});
    EXPECT_EQ(result.ending.status, 0) << result.error;
    struct stat node {};
    EXPECT_EQ(stat(live.c_str(), &node), 0) << "the live temporary was removed";
    EXPECT_EQ(node.st_mode & 07777, 0600U);
    EXPECT_NE(stat(dead.c_str(), &node), 0) << "the killed run's temporary stayed";
    close(held);
}

}  // namespace
