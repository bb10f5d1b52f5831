// Scenes that end the program on frame 3 each in another way, put into the open slots 10 to 21 of a
// copy of tovrel-snap that links with -Wl,--wrap for their callbacks' mangled names: _exit, _Exit and
// quick_exit on the scene's own thread; exit and _exit from a thread of the scene's own, while the
// frame waits for it, after the frame has returned, or while the main thread holds the tool's signals
// back; exit with a status beyond 255; the crashes the tool names (SIGFPE, SIGILL, SIGBUS); and an
// exception whose text ends in a bracket.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <stdexcept>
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

// On frame 3 the main thread holds back the real-time signals, which the tool's own use, and a thread
// calls exit(0); the frame returns once the thread's signal is waiting, so that the end is taken when
// frame 4 starts.
void __wrap__Z9Display16v() {
    if (DrawCubeFrame() == kEndingFrame) {
        sigset_t real_time;
        sigemptyset(&real_time);
        for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) sigaddset(&real_time, number);
        pthread_sigmask(SIG_BLOCK, &real_time, nullptr);
        std::thread([] { std::exit(0); }).detach();
        for (;;) {
            sigset_t waiting;
            sigpending(&waiting);
            bool any = false;
            for (int number = SIGRTMIN; number <= SIGRTMAX; ++number)
                any = any || sigismember(&waiting, number);
            if (any) break;
            sched_yield();
        }
    }
    Finish();
}

// A status beyond 255: the process would end with its low 8 bits, 44.
void __wrap__Z9Display17v() {
    if (DrawCubeFrame() == kEndingFrame) std::exit(300);
    Finish();
}

void __wrap__Z9Display18v() {
    if (DrawCubeFrame() == kEndingFrame) raise(SIGFPE);
    Finish();
}

void __wrap__Z9Display19v() {
    if (DrawCubeFrame() == kEndingFrame) raise(SIGILL);
    Finish();
}

void __wrap__Z9Display20v() {
    if (DrawCubeFrame() == kEndingFrame) raise(SIGBUS);
    Finish();
}

void __wrap__Z9Display21v() {
    if (DrawCubeFrame() == kEndingFrame) throw std::runtime_error("out of frames (3 drawn)");
    Finish();
}
}

// NOLINTEND(readability-identifier-naming)
