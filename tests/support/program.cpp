/*
 * Starts a program with fork and exec, follows it to its end, and finds, captures and sends keys
 * to its window over a separate X connection. The child's output goes to two temporary files
 * rather than pipes, so a full pipe cannot hold it up and the text can still be read after it has
 * ended. Waits that follow progress go through WaitUntil, which polls a condition and reaps the
 * child as it looks; the window searches are conditions handed to it. The ending is kept once
 * seen, because the system reports it only once.
 */
#include "program.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace {

// An unnamed temporary file: removed from the folder at once, so nothing stays behind even when the
// test is killed; the child writes through its inherited descriptor and the parent reads it back.
int OpenUnnamedTemporaryFile() {
    std::string path = std::filesystem::temp_directory_path().string() + "/tovrel-program-XXXXXX";
    // mkstemp writes the chosen name over the X's in place, so the unlink below removes the file
    // that was really made.
    const int descriptor = mkstemp(path.data());
    if (descriptor < 0) throw std::runtime_error("cannot create a temporary file");
    unlink(path.c_str());
    return descriptor;
}

std::string ReadWhole(int descriptor) {
    std::string text;
    char buffer[4096];
    for (off_t offset = 0;;) {
        // The child shares this descriptor's file offset. pread takes its own offset and leaves
        // the shared one alone, so reading while the child still runs does not move the place
        // where it writes next.
        const ssize_t count = pread(descriptor, buffer, sizeof buffer, offset);
        // Zero is the end of the file and a negative count an error; both end the read with the
        // text gathered so far.
        if (count <= 0) break;
        text.append(buffer, static_cast<std::size_t>(count));
        offset += count;
    }
    return text;
}

// An exit with code 3 gives {true, 3}, an end by SIGKILL gives {false, 9}.
Ending EndingFromStatus(int status) {
    if (WIFEXITED(status)) return {true, WEXITSTATUS(status)};
    return {false, WIFSIGNALED(status) ? WTERMSIG(status) : -1};
}

}  // namespace

Program::Program(const std::vector<std::string>& arguments)
    : stdout_(OpenUnnamedTemporaryFile()), stderr_(OpenUnnamedTemporaryFile()) {
    // The pointers refer to the caller's strings, and the array is complete before the fork, so
    // the child need not allocate memory. The first argument is the program's path, as execv does
    // not search PATH; the null pointer ends the list.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Taken before the fork for the child to compare with. If the parent dies before the child has
    // asked for the death signal, that signal never comes, but the child then sees another parent
    // and leaves by itself.
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // A test killed mid-run takes its program with it.
        if (getppid() != parent) _exit(127);
        const int in = open("/dev/null", O_RDONLY);
        dup2(in, STDIN_FILENO);
        dup2(stdout_, STDOUT_FILENO);
        dup2(stderr_, STDERR_FILENO);
        execv(argv[0], argv.data());
        // Reached only when execv fails, so a program that cannot be started shows up as exit
        // status 127. _exit skips the exit handlers and buffered output copied from the test
        // process.
        _exit(127);
    }
    if (pid_ < 0) throw std::runtime_error("fork failed");
}

Program::~Program() {
    if (IsRunning()) {
        kill(pid_, SIGKILL);
        // Waiting after the kill reaps the child, so it does not stay behind as a zombie.
        WaitForEnd();
    }
    close(stdout_);
    close(stderr_);
}

std::optional<Ending> Program::WaitForEnd(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Once the child is reaped its pid may be given to another process, so later calls return the
    // stored ending and do not ask the system again. With a timeout of zero the loop looks once
    // and does not sleep.
    while (!ending_) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            ending_ = EndingFromStatus(status);
        } else if (std::chrono::steady_clock::now() >= deadline) {
            break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return ending_;
}

WaitOutcome Program::WaitUntil(const std::function<bool()>& met) {
    ProgressWatch watch(pid_, {stdout_, stderr_});
    const WaitOutcome outcome = WaitWhileProgressing(watch, met, [this] { return !IsRunning(); });
    // Set on each wait, so the text of an earlier stall does not outlive a later wait that went
    // well.
    stall_ = outcome == WaitOutcome::kStalled ? watch.Describe() : "";
    return outcome;
}

std::optional<Ending> Program::WaitForEnd() {
    // The condition is the end itself, and IsRunning stores the ending as it looks. After a stall
    // there is none, and the result is empty.
    WaitUntil([this] { return !IsRunning(); });
    return ending_;
}

bool Program::IsRunning() { return !WaitForEnd(std::chrono::milliseconds(0)); }

std::string Program::Stdout() const { return ReadWhole(stdout_); }
std::string Program::Stderr() const { return ReadWhole(stderr_); }

namespace {

// A busy server can refuse a connection for a while (EAGAIN); only a lasting refusal is a failure.
Display* OpenDisplayRetrying() {
    const auto deadline = std::chrono::steady_clock::now() + kStallLimit;
    for (;;) {
        // Cleared before each try, so the reason reported below does not come from an earlier
        // call.
        errno = 0;
        if (Display* display = XOpenDisplay(nullptr)) return display;
        const int reason = errno;
        if (std::chrono::steady_clock::now() >= deadline) {
            const char* name = std::getenv("DISPLAY");
            throw std::runtime_error(std::string("cannot open the X display \"") + (name ? name : "") +
                                     "\" named by $DISPLAY: " + std::strerror(reason));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace

XConnection::XConnection() : display_(OpenDisplayRetrying()) {}

XConnection::~XConnection() { XCloseDisplay(display_); }

namespace {

std::optional<long> WindowPid(Display* display, Window window) {
    // The atom is only looked up, not created: if it does not exist yet, no window can carry the
    // property.
    const Atom pid_atom = XInternAtom(display, "_NET_WM_PID", True);
    if (pid_atom == None) return std::nullopt;
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::optional<long> pid;
    if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &remaining, &data) == Success &&
        data != nullptr && count == 1) {
        // Xlib hands out 32-bit property items as an array of long, also where a long has 64 bits,
        // hence the cast to long and not to a 32-bit type.
        pid = *reinterpret_cast<long*>(data);
    }
    if (data != nullptr) XFree(data);
    return pid;
}

bool IsWindowOf(Display* display, Window window, const std::string& title, pid_t pid) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return false;
    char* name = nullptr;
    if (!XFetchName(display, window, &name) || name == nullptr) return false;
    const bool same_title = title == name;
    XFree(name);
    const std::optional<long> owner = WindowPid(display, window);
    // A window that does not state its process is accepted by its title alone; one that does must
    // name this program.
    return same_title && (!owner || *owner == pid);
}

}  // namespace

std::optional<Window> XConnection::WaitForWindow(const std::string& title, Program& program) {
    std::optional<Window> found;
    // Looks at the direct children of the root, where a top-level window sits unless a window
    // manager has put it into a frame. The tree is asked for afresh on each poll, as the window
    // may appear at any moment.
    const auto shown = [&] {
        Window root_return = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && !found; ++i) {
                if (IsWindowOf(display_, children[i], title, program.Pid())) found = children[i];
            }
            if (children != nullptr) XFree(children);
        }
        return found.has_value();
    };
    program.WaitUntil(shown);
    return found;
}

WindowGeometry XConnection::Geometry(Window window) {
    XWindowAttributes attributes;
    XGetWindowAttributes(display_, window, &attributes);
    int x = 0;
    int y = 0;
    Window child = 0;
    // The attributes give a position relative to the parent window, so the window's own corner (0,
    // 0) is translated to the root to get screen coordinates.
    XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

void XConnection::PressKey(Window window, unsigned long key_symbol) {
    XKeyEvent event{};
    event.display = display_;
    event.window = window;
    event.root = DefaultRootWindow(display_);
    event.time = CurrentTime;
    event.same_screen = True;
    event.keycode = XKeysymToKeycode(display_, key_symbol);
    event.state = key_symbol >= XK_A && key_symbol <= XK_Z ? ShiftMask : 0;  // Upper case needs Shift.
    for (const int type : {KeyPress, KeyRelease}) {
        event.type = type;
        XSendEvent(display_, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask,
                   reinterpret_cast<XEvent*>(&event));
    }
    // Sending only queues the events in Xlib's buffer; without the flush they could wait there
    // until a later request.
    XFlush(display_);
}

std::vector<unsigned long> XConnection::Screenshot(Window window) {
    const WindowGeometry geometry = Geometry(window);
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(geometry.width),
                              static_cast<unsigned>(geometry.height), AllPlanes, ZPixmap);
    std::vector<unsigned long> pixels;
    // An empty result stands for a failed capture; DrawnPicture does not take it for a picture.
    if (image == nullptr) return pixels;
    for (int y = 0; y < geometry.height; ++y) {
        for (int x = 0; x < geometry.width; ++x) pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
    }
    XDestroyImage(image);
    return pixels;
}

std::optional<std::vector<unsigned long>> XConnection::DrawnPicture(Window window, Program& program) {
    static constexpr unsigned long kClearColour = 0xFFFFFF;
    const auto holds_clear_colour = [](const std::vector<unsigned long>& picture) {
        return std::find(picture.begin(), picture.end(), kClearColour) != picture.end();
    };
    std::vector<unsigned long> previous;
    // One second back, so the first call is not held off by the pause of 100 ms between looks.
    auto last_look = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    const auto drawn = [&] {
        // Two screenshots a moment apart; the moment lets a frame being drawn finish.
        if (std::chrono::steady_clock::now() - last_look < std::chrono::milliseconds(100)) return false;
        last_look = std::chrono::steady_clock::now();
        std::vector<unsigned long> current = Screenshot(window);
        // The first look compares with an empty picture and so cannot match; at least two captures
        // are needed. Two failed captures are equal as well, but hold no clear colour and do not
        // count.
        const bool same = holds_clear_colour(current) && current == previous;
        previous = std::move(current);
        return same;
    };
    if (program.WaitUntil(drawn) != WaitOutcome::kMet) return std::nullopt;
    return previous;
}
