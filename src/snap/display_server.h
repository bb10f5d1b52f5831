// The X display the frames are drawn on: the user's $DISPLAY when it can be opened, otherwise a private
// Xvfb started for this run and stopped again, by its process id, when the object goes away.
#pragma once

#include <sys/types.h>

class DisplayServer {
public:
    // Points $DISPLAY at a display that opens. Throws SnapError (kCannotRenderStatus) when $DISPLAY is
    // unusable and no Xvfb can be started, naming the Debian package xvfb when it is not installed.
    DisplayServer();
    ~DisplayServer();
    DisplayServer(const DisplayServer&) = delete;
    DisplayServer& operator=(const DisplayServer&) = delete;

    bool IsPrivate() const { return pid_ > 0; }

private:
    void StartPrivateServer();
    void Stop();

    pid_t pid_ = -1;
};
