// A display server of the grader's own for one learner's run: Xvfb started outside the sandbox, its
// framebuffer in a file only the grader reads, so that the pictures compared are the screen's pixels,
// taken outside the learner's process. Clients need its cookie (an MIT-MAGIC-COOKIE-1 file made here),
// which keeps other local users out; TCP is off, and a sandbox without a network cannot reach its
// abstract socket, only the socket file it is given.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include "snap/image/image.h"

class ScreenServer {
public:
    // Starts Xvfb with its framebuffer and its own cookie in `folder` (the grader's alone, passable by
    // `user`), running as `user` (-1: ours), and writes the cookie its clients need to `client_cookie`.
    // Nothing, with the reason in *reason, when it does not start.
    static std::unique_ptr<ScreenServer> Start(const std::string& folder, int user,
                                               const std::string& client_cookie, std::string* reason);
    ~ScreenServer();
    ScreenServer(const ScreenServer&) = delete;
    ScreenServer& operator=(const ScreenServer&) = delete;

    const std::string& DisplayName() const { return display_; }  // ":N"
    const std::string& Socket() const { return socket_; }        // The socket file clients connect to.

    // The screen's pixels in the rectangle, as they are now; nothing when the framebuffer cannot be read
    // or the rectangle is not on the screen.
    std::optional<Image> Grab(int left, int top, int width, int height) const;

private:
    ScreenServer() = default;

    pid_t pid_ = -1;
    int framebuffer_ = -1;
    std::string display_;
    std::string socket_;
};
