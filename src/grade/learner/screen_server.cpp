/*
 * Runs an Xvfb for the grader and reads pixels straight from the file that server keeps its screen
 * in. Start makes a random cookie, writes it for the server, forks and executes Xvfb, learns the
 * display number over a pipe, opens the framebuffer file, and writes the same cookie again for the
 * clients. The object owns the child process and the framebuffer descriptor, and its destructor
 * gives up both. Grab needs no X connection: it reads the file's header anew, checks it, then
 * copies a rectangle out as RGB.
 */
#include "grade/learner/screen_server.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "snap/command_line/quoted_text.h"
#include "snap/scene_run/xvfb_start.h"

namespace {

constexpr char kFramebufferFile[] = "/Xvfb_screen0";
constexpr char kCookieName[] = "MIT-MAGIC-COOKIE-1";
constexpr std::uint16_t kFamilyWild = 0xffff;
constexpr std::uint32_t kMostLineBytes = 1U << 16;  // A line of 16384 pixels: far wider than the screen.

// An entry of an X authority file: the family, the address, the display number, the name, the data,
// each field but the family preceded by its length, all big-endian.
std::string AuthorityEntry(const std::string& number, const std::array<unsigned char, 16>& cookie) {
    // With the number "5" the entry is ff ff, then 00 00 for the empty address, 00 01 35, 00 12
    // and the 18 characters of the name, 00 10 and the 16 cookie bytes: 45 bytes in all.
    std::string entry;
    const auto add_short = [&](std::size_t value) {
        entry += static_cast<char>((value >> 8) & 0xff);
        entry += static_cast<char>(value & 0xff);
    };
    const auto add_field = [&](const std::string& field) {
        add_short(field.size());
        entry += field;
    };
    // The wild family matches whatever the address, so the address can stay empty.
    add_short(kFamilyWild);
    add_field("");
    add_field(number);
    add_field(kCookieName);
    add_field(std::string(cookie.begin(), cookie.end()));
    return entry;
}

// False after a short write too. The mode counts only when the file is created, and the user
// becomes its owner only once the text is in. O_NOFOLLOW refuses a symbolic link as the last part
// of the path.
bool WriteOwnFile(const std::string& path, const std::string& text, int user) {
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0) return false;
    bool written = write(file, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (user >= 0) written = written && fchown(file, static_cast<uid_t>(user), static_cast<gid_t>(user)) == 0;
    // The close stands first in the test, so the descriptor is released even when the write
    // failed.
    return close(file) == 0 && written;
}

// The header of an XWD file, as Xvfb keeps its framebuffer: 25 big-endian words.
struct XwdHeader {
    std::uint32_t header_size, version, format, depth, width, height, x_offset, byte_order, unit, bit_order,
        pad, bits_per_pixel, bytes_per_line, visual_class, red_mask, green_mask, blue_mask, bits_per_rgb,
        colormap_entries, colours;
};

std::optional<XwdHeader> ReadHeader(int file) {
    std::array<unsigned char, 100> bytes{};
    if (pread(file, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) return std::nullopt;
    // Only the first 20 of the 25 words are decoded, one for each field of XwdHeader; the memcpy
    // below relies on the fields keeping the file's order.
    std::array<std::uint32_t, 20> words{};
    for (std::size_t index = 0; index < words.size(); ++index) {
        const unsigned char* at = &bytes[index * 4];
        words[index] = static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
                       static_cast<std::uint32_t>(at[2]) << 8 | at[3];
    }
    XwdHeader header{};
    std::memcpy(&header, words.data(), sizeof header);
    constexpr std::uint32_t kVersion = 7;
    constexpr std::uint32_t kZPixmap = 2;
    constexpr std::uint32_t kLeastSignificantFirst = 0;
    // Grab's arithmetic rests on these: four bytes a pixel with blue lowest, and lines long enough
    // for the width. The upper bound on a line limits the buffer Grab allocates, which grows with
    // it.
    if (header.version != kVersion || header.format != kZPixmap || header.bits_per_pixel != 32 ||
        header.byte_order != kLeastSignificantFirst || header.red_mask != 0xff0000 ||
        header.green_mask != 0xff00 || header.blue_mask != 0xff || header.bytes_per_line < header.width * 4 ||
        header.bytes_per_line > kMostLineBytes) {
        return std::nullopt;
    }
    return header;
}

}  // namespace

std::unique_ptr<ScreenServer> ScreenServer::Start(const std::string& folder, int user,
                                                  const std::string& client_cookie, std::string* reason) {
    // The system's folders, never $PATH's: the grader runs as root.
    const std::string xvfb = FindXvfb({"/usr/bin", "/usr/local/bin"});
    if (xvfb.empty()) {
        *reason = "no Xvfb in /usr/bin or /usr/local/bin: install the Debian package xvfb";
        return nullptr;
    }
    std::array<unsigned char, 16> cookie{};
    if (getrandom(cookie.data(), cookie.size(), 0) != static_cast<ssize_t>(cookie.size())) {
        *reason = "cannot make a cookie for the display server";
        return nullptr;
    }
    const std::string server_cookie = folder + "/cookie";
    // The number is empty because Xvfb has not chosen its display yet; the clients' copy, written
    // at the end, carries it.
    if (!WriteOwnFile(server_cookie, AuthorityEntry("", cookie), user)) {
        *reason = "cannot write the display server's cookie in " + QuotedInput(folder);
        return nullptr;
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        *reason = "cannot start Xvfb: no pipe";
        return nullptr;
    }
    // Built before the fork: allocating its strings in the child could wait forever on a heap lock
    // another thread held.
    XvfbCommand command(xvfb, {"-auth", server_cookie, "-fbdir", folder});
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // Only async-signal-safe calls: the grader runs other threads. Its own session, ended with the
        // grader, holding nothing of the grader's but the pipe it writes its display number to.
        setsid();
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(127);
        const int null = open("/dev/null", O_RDWR);
        if (null < 0 || !HandXvfbDisplayDescriptor(ends[1]) || dup2(null, STDIN_FILENO) < 0 ||
            dup2(null, STDOUT_FILENO) < 0 || dup2(null, STDERR_FILENO) < 0) {
            _exit(127);
        }
        // Comes after the duplications, since `null` and the pipe's first descriptor may lie in
        // the range being closed.
        close_range(kXvfbDisplayDescriptor + 1, ~0U, 0);
        if (user >= 0) {
            const auto id = static_cast<uid_t>(user);
            // The user id goes last: once it is given up, the process may no longer change its
            // groups.
            if (setgroups(0, nullptr) != 0 || setresgid(id, id, id) != 0 || setresuid(id, id, id) != 0)
                _exit(126);
        }
        execv(command.Program().c_str(), command.Argv());
        _exit(127);
    }
    // Must precede the read: while the parent holds a writing end, the pipe reports no end of file
    // even if the child has died.
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        *reason = "cannot start Xvfb: fork failed";
        return nullptr;
    }
    // From here the object owns the child, so each early return below also stops the server,
    // through the destructor.
    std::unique_ptr<ScreenServer> server(new ScreenServer);
    server->pid_ = pid;
    const std::string number = ReadDisplayNumber(ends[0]);
    close(ends[0]);
    if (number.empty()) {
        *reason = "the grader's display server (" + QuotedInput(xvfb) + ") did not start";
        return nullptr;
    }
    // The number 5 gives ":5" and "/tmp/.X11-unix/X5".
    server->display_ = ":" + number;
    server->socket_ = "/tmp/.X11-unix/X" + number;
    server->framebuffer_ = open((folder + kFramebufferFile).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (server->framebuffer_ < 0) {
        *reason = "the grader's display server keeps no framebuffer in " + QuotedInput(folder);
        return nullptr;
    }
    if (!WriteOwnFile(client_cookie, AuthorityEntry(number, cookie), user)) {
        *reason = "cannot write the display's cookie " + QuotedInput(client_cookie);
        return nullptr;
    }
    return server;
}

ScreenServer::~ScreenServer() {
    if (framebuffer_ >= 0) close(framebuffer_);
    // -1 marks an object without a child; given to kill, it would signal every process the grader
    // may signal.
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    AwaitStoppedXvfb(pid_);
}

std::optional<Image> ScreenServer::Grab(int left, int top, int width, int height) const {
    const std::optional<XwdHeader> header = ReadHeader(framebuffer_);
    // Negative values are refused before the casts, which would make them huge. A left of 100 and
    // a width of 200 need a screen at least 300 wide.
    if (!header || left < 0 || top < 0 || width <= 0 || height <= 0 ||
        static_cast<std::uint32_t>(left + width) > header->width ||
        static_cast<std::uint32_t>(top + height) > header->height) {
        return std::nullopt;
    }
    constexpr std::uint32_t kColourSize = 12;
    // The pixels follow the header and a colour table: a header_size of 160 and 256 colours put
    // them at 160 + 256 * 12 = 3232.
    const off_t pixels =
        static_cast<off_t>(header->header_size) + static_cast<off_t>(header->colours) * kColourSize;
    Image image;
    image.width = width;
    image.height = height;
    // The rows in one read, whole lines from the rectangle's left edge: one call, not one a row, while
    // the run waits for its answer.
    const auto line_bytes = static_cast<std::size_t>(header->bytes_per_line);
    // The last line is read only to the rectangle's right edge, so that one in the screen's bottom
    // corner asks for nothing past the pixels. Lines of 4096 bytes, height 3 and width 2 give 2 *
    // 4096 + 8 = 8200.
    const std::size_t span =
        line_bytes * static_cast<std::size_t>(height - 1) + static_cast<std::size_t>(width) * 4;
    std::vector<unsigned char> rows(span);
    const off_t at = pixels + static_cast<off_t>(top) * header->bytes_per_line + static_cast<off_t>(left) * 4;
    if (pread(framebuffer_, rows.data(), span, at) != static_cast<ssize_t>(span)) return std::nullopt;
    image.rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (std::size_t y = 0; y < static_cast<std::size_t>(height); ++y) {
        // Rows lie line_bytes apart in the buffer but width * 3 apart in the image, which drops
        // what lies outside the rectangle and any padding.
        const unsigned char* row = &rows[y * line_bytes];
        std::uint8_t* to = &image.rgb[y * static_cast<std::size_t>(width) * 3];
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
            // The pixel 0xff8000 is stored as 00 80 ff 00 and becomes ff 80 00.
            to[x * 3] = row[x * 4 + 2];  // Least significant byte first: blue, green, red, unused.
            to[x * 3 + 1] = row[x * 4 + 1];
            to[x * 3 + 2] = row[x * 4];
        }
    }
    return image;
}
