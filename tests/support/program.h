// Runs the real program as a child process and talks to its window through the X server.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "progress.h"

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

    // Waits for the child to end for as long as it makes progress; nothing if it stalled (then
    // Stall() says what was seen last).
    std::optional<Ending> WaitForEnd();
    // Waits for the child to end, at most this long: for a child that is meant to go on running.
    std::optional<Ending> WaitForEnd(std::chrono::milliseconds timeout);
    // Waits until `met` holds while the child makes progress: kEnded if it ended first, kStalled if
    // nothing moved for kStallLimit.
    WaitOutcome WaitUntil(const std::function<bool()>& met);
    bool IsRunning();
    std::string Stdout() const;
    std::string Stderr() const;
    pid_t Pid() const { return pid_; }
    // Why the last wait gave up, for a failure message.
    const std::string& Stall() const { return stall_; }

private:
    pid_t pid_ = -1;
    std::optional<Ending> ending_;
    std::string stall_;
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

// A connection to the X server named by $DISPLAY, retried while the server is busy.
class XConnection {
public:
    XConnection();
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    // The mapped top-level window with this title that belongs to the program, once it is shown;
    // nothing if the program ends or stalls first.
    std::optional<Window> WaitForWindow(const std::string& title, Program& program);
    WindowGeometry Geometry(Window window);
    // Presses and releases the key that produces this key symbol.
    void PressKey(Window window, unsigned long key_symbol);
    // The window's pixels as 0xRRGGBB, rows from the top.
    std::vector<unsigned long> Screenshot(Window window);
    // The window's picture once a frame has been drawn into it: it holds the white clear colour and
    // the next screenshot, a moment later, is the same. Nothing if the program ends or stalls first.
    std::optional<std::vector<unsigned long>> DrawnPicture(Window window, Program& program);

private:
    Display* display_ = nullptr;
};
