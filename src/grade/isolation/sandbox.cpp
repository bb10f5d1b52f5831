/*
 * Turns a plan of folders, files and sizes into the argument list from which bwrap builds a
 * sandbox, and probes whether this machine can make one. SandboxCommand lays out the whole list;
 * SandboxLaunch takes it without a command and moves the options into the started process's input.
 * SandboxProblem goes through SandboxLaunch too, so its probe starts bwrap the same way. bwrap
 * carries out its mount options in the order given, so the order of the insertions matters.
 */
#include "grade/isolation/sandbox.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The system's own folders, seen read-only; merged-/usr systems link the top ones into /usr.
const char* const kSystemFolders[] = {"/usr", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32"};
// What the compiler, the linker and the dynamic loader read of /etc: nothing else of it is seen, so no
// passwords, no host names, no resolver.
const char* const kSystemFiles[] = {"/etc/alternatives", "/etc/ld.so.cache", "/etc/ld.so.conf",
                                    "/etc/ld.so.conf.d"};

// Strictly below: the folder itself does not count, and a slash must follow the prefix, so /a/bc
// is not inside /a/b. The comparison is of text alone; `folder` must not be empty, since its last
// character is read.
bool Inside(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           (folder.back() == '/' || path[folder.size()] == '/');
}

}  // namespace

std::vector<std::string> SandboxCommand(const SandboxPlan& plan, const std::vector<std::string>& command) {
    std::vector<std::string> words{"bwrap",         "--unshare-all", "--die-with-parent",
                                   "--new-session", "--cap-drop",    "ALL"};
    for (const char* folder : kSystemFolders) {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(folder, error);
        // A /bin that links to usr/bin is made again as that same link; a folder this system lacks
        // matches neither branch and is left out.
        if (fs::is_symlink(status)) {
            words.insert(words.end(), {"--symlink", fs::read_symlink(folder, error).string(), folder});
        } else if (fs::is_directory(status)) {
            words.insert(words.end(), {"--ro-bind", folder, folder});
        }
    }
    for (const char* file : kSystemFiles) words.insert(words.end(), {"--ro-bind-try", file, file});
    words.insert(words.end(), {"--dev", "/dev"});
    if (plan.shm_bytes > 0)
        words.insert(words.end(), {"--size", std::to_string(plan.shm_bytes), "--tmpfs", "/dev/shm"});
    words.insert(words.end(), {"--proc", "/proc"});
    // --size counts for the next --tmpfs alone, so the two must stay side by side.
    if (plan.tmp_bytes > 0) words.insert(words.end(), {"--size", std::to_string(plan.tmp_bytes)});
    words.insert(words.end(), {"--tmpfs", "/tmp"});
    // After the tmpfs on /tmp, which would otherwise cover a folder of the plan that lies under
    // /tmp.
    for (const std::string& folder : plan.read_only) words.insert(words.end(), {"--ro-bind", folder, folder});
    // Only what lies in a folder it sees: hidden elsewhere, a file would appear, empty, at its path.
    for (const std::string& file : plan.hidden) {
        if (std::any_of(plan.read_only.begin(), plan.read_only.end(),
                        [&](const std::string& folder) { return Inside(file, folder); }))
            words.insert(words.end(), {"--ro-bind", "/dev/null", file});
    }
    if (!plan.writable.empty()) words.insert(words.end(), {"--bind", plan.writable, plan.writable});
    // After the writable folder, so that a file can lie over a path inside it.
    for (const auto& [file, path] : plan.file_over) words.insert(words.end(), {"--ro-bind", file, path});
    for (const std::string& socket : plan.sockets) words.insert(words.end(), {"--bind", socket, socket});
    // Last, once every mount point is made: nothing written outside the folders meant for it.
    words.insert(words.end(), {"--remount-ro", "/dev", "--remount-ro", "/"});
    words.insert(words.end(),
                 {"--clearenv", "--setenv", "PATH", "/usr/bin:/bin", "--setenv", "LC_ALL", "C", "--setenv",
                  "TMPDIR", "/tmp", "--setenv", "HOME", plan.writable.empty() ? "/tmp" : plan.writable});
    if (!plan.directory.empty()) words.insert(words.end(), {"--chdir", plan.directory});
    words.insert(words.end(), command.begin(), command.end());
    return words;
}

Command SandboxLaunch(const SandboxPlan& plan, const std::vector<std::string>& command) {
    const std::vector<std::string> words = SandboxCommand(plan, {});
    Command launch({words.front(), "--args", std::to_string(kCommandInputDescriptor)});
    // Each option ends in a zero byte, as --args expects; the first word, bwrap itself, is skipped
    // because it is already the program to start.
    for (auto word = words.begin() + 1; word != words.end(); ++word) launch.input += *word + '\0';
    launch.words.insert(launch.words.end(), command.begin(), command.end());
    launch.environment = std::vector<std::string>{};
    return launch;
}

bool SandboxSizesTmp() {
    char folder_template[] = "/tmp/tovrel-grade-probe.XXXXXX";
    const char* folder = mkdtemp(folder_template);
    if (folder == nullptr) return false;
    const std::string log = std::string(folder) + "/help";
    ProcessLimits limits;
    limits.seconds = 30;
    RunLimited({"bwrap", "--help"}, log, log, limits);
    std::ifstream file(log);
    std::string line;
    // Stays false when the log holds no such option, so a bwrap that cannot be started counts as
    // one without it.
    bool sizes = false;
    while (std::getline(file, line)) sizes = sizes || line.find("--size") != std::string::npos;
    std::error_code error;
    fs::remove_all(folder, error);
    return sizes;
}

std::optional<std::string> SandboxProblem(int user, const std::vector<std::string>& read_only) {
    char folder_template[] = "/tmp/tovrel-grade-probe.XXXXXX";
    const char* folder = mkdtemp(folder_template);
    if (folder == nullptr) return std::string("cannot make a temporary folder");
    const std::string log = std::string(folder) + "/log";
    ProcessLimits limits;
    limits.seconds = 30;
    limits.user = user;
    SandboxPlan plan;
    plan.read_only = read_only;
    const ProcessEnd end = RunLimited(SandboxLaunch(plan, {"/bin/true"}), log, log, limits);
    std::ifstream file(log);
    std::string line;
    std::getline(file, line);
    std::error_code error;
    fs::remove_all(folder, error);
    // The exit status decides first, so a warning in the log does not fail a sandbox that ran
    // /bin/true to its end.
    if (end.exited && end.status == 0) return std::nullopt;
    if (!end.failure.empty()) return end.failure;
    if (line.empty()) return std::string("bwrap did not run");
    return line;
}

std::optional<std::string> ClosedToOthers(const std::string& path) {
    std::error_code error;
    const fs::path whole = fs::absolute(path, error);
    fs::path folder;
    for (const fs::path& part : whole) {
        folder /= part;
        const bool last = folder == whole;
        // Passing through takes the execute bit, listing the last folder the read bit too: for
        // /home/t/ref, the folders down to /home/t need o+x and ref needs o+rx. A plain file of
        // mode 0644 given as `path` would be reported.
        const fs::perms needed =
            last ? fs::perms::others_read | fs::perms::others_exec : fs::perms::others_exec;
        const fs::file_status status = fs::status(folder, error);
        if (error || (status.permissions() & needed) != needed) return folder.string();
    }
    return std::nullopt;
}
