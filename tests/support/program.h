// Runs the real program as a child process and talks to its window through the X server.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// The child's exit status, or the signal that ended it.
struct Ending {
    bool exited = false;
    int status = -1;
};

class Program {
public:
    explicit Program(const std::vector<std::string>& arguments);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Waits for the child to end; nothing if it is still running at the deadline.
    std::optional<Ending> WaitForEnd(std::chrono::milliseconds timeout);
    bool IsRunning();
    std::string Stdout() const;
    std::string Stderr() const;
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::optional<Ending> ending_;
    int stdout_ = -1;  // Unnamed temporary files that hold what the child wrote.
    int stderr_ = -1;
};

// Where and how large a top-level window is, relative to the screen.
struct WindowGeometry {
    int x;
    int y;
    int width;
    int height;
};

// A connection to the X server named by $DISPLAY, retried briefly while the server is busy.
class XConnection {
public:
    XConnection();
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    // The mapped top-level window with this title that belongs to the process, once it is shown.
    std::optional<Window> WaitForWindow(const std::string& title, pid_t pid,
                                        std::chrono::milliseconds timeout);
    WindowGeometry Geometry(Window window);
    // Presses and releases the key that produces this key symbol.
    void PressKey(Window window, unsigned long key_symbol);
    // The window's pixels as 0xRRGGBB, rows from the top.
    std::vector<unsigned long> Screenshot(Window window);
    // The window's picture once a frame has been drawn into it: it holds the white clear colour and
    // the next screenshot, a moment later, is the same. Nothing if that does not happen in time.
    std::optional<std::vector<unsigned long>> DrawnPicture(Window window, std::chrono::milliseconds timeout);

private:
    Display* display_ = nullptr;
};
