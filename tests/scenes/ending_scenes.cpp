// Scenes that end the program on frame 3 each in another way, put into the open slots 10 to 15 of a
// copy of tovrel-snap that links with -Wl,--wrap for their callbacks' mangled names: _exit, _Exit and
// quick_exit on the scene's own thread, then exit and _exit from a thread of the scene's own, while
// the frame waits for it or after the frame has returned.
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "slot_scenes.h"
#include "tovrel.h"

namespace {

constexpr int kEndingFrame = 3;

// A frame that draws a cube, the frame number counted from 1.
int DrawCubeFrame() {
    static int frame = 0;
    frame += 1;
    StandardStart();
    glutSolidCube(2.0);
    return frame;
}

// Ends the program from a thread of its own while the frame waits for that thread.
void EndFromThread(void (*end)(int)) {
    std::thread([end] { end(0); }).join();
}

// Set when frame 3 has drawn all it draws: the thread that ends the program waits for it.
std::atomic<bool> frame_returned{false};

}  // namespace

// The linker fixes these names: __wrap_ and the mangled name of the slot's callback.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {

void __wrap__Z9Display10v() {
    if (DrawCubeFrame() == kEndingFrame) _exit(0);
    Finish();
}

void __wrap__Z9Display11v() {
    if (DrawCubeFrame() == kEndingFrame) std::_Exit(0);
    Finish();
}

void __wrap__Z9Display12v() {
    if (DrawCubeFrame() == kEndingFrame) std::quick_exit(0);
    Finish();
}

void __wrap__Z9Display13v() {
    if (DrawCubeFrame() == kEndingFrame) EndFromThread(std::exit);
    Finish();
}

void __wrap__Z9Display14v() {
    if (DrawCubeFrame() == kEndingFrame) EndFromThread(_exit);
    Finish();
}

// On frame 3 a thread is started that calls exit(0) as soon as the frame has returned, while the tool
// works on between frames; frame 4, if it comes, waits for the end.
void __wrap__Z9Display15v() {
    const int frame = DrawCubeFrame();
    if (frame == kEndingFrame) {
        std::thread([] {
            while (!frame_returned) sched_yield();
            std::exit(0);
        }).detach();
    }
    if (frame > kEndingFrame) {
        for (;;) pause();
    }
    Finish();
    frame_returned = frame == kEndingFrame;
}
}

// NOLINTEND(readability-identifier-naming)
