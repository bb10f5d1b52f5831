// The X display the frames are drawn on: the user's $DISPLAY when it can be opened, otherwise a private
// Xvfb started for this run and stopped again, by its process id, when the object goes away. A
// connection of its own stays open meanwhile: an X server resets when its last client leaves, and
// refuses connections while it does, so GLUT's connection could otherwise fail right after the check.
#pragma once

#include <sys/types.h>

struct _XDisplay;

class DisplayServer {
public:
    // Points $DISPLAY at a display that opens. Throws SnapError (kCannotRunStatus) when $DISPLAY is
    // unusable and no Xvfb can be started, naming the folders it looked in and the Debian package xvfb
    // when Xvfb is in none of them.
    DisplayServer();
    ~DisplayServer();
    DisplayServer(const DisplayServer&) = delete;
    DisplayServer& operator=(const DisplayServer&) = delete;

private:
    void StartPrivateServer();
    void Stop();

    pid_t pid_ = -1;
    _XDisplay* held_ = nullptr;
};
