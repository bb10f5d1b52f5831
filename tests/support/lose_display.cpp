// Preloaded into tovrel-snap (LD_PRELOAD) by the output test: ends the tool's private Xvfb at a chosen
// moment, as if the display were lost there. $TOVREL_LOSE_DISPLAY_AT is "close" (the first XCloseDisplay,
// while the tool closes its window) or a path (the rename that puts that file in place). The tool itself
// is untouched.
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

bool LoseAt(const char* moment) {
    const char* chosen = std::getenv("TOVREL_LOSE_DISPLAY_AT");
    return chosen != nullptr && std::strcmp(chosen, moment) == 0;
}

// Fields 3 and 4 of /proc/PID/stat (state and parent), read after the command name in parentheses.
bool StateAndParent(const std::filesystem::path& process, char* state, pid_t* parent) {
    std::ifstream stat(process / "stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && std::sscanf(line.c_str() + close + 1, " %c %d", state, parent) == 2;
}

// Kills every Xvfb this process started and waits until each is a zombie: its connections are closed
// then, and reaping it is left to the tool.
void KillPrivateServers() {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        char state = 0;
        pid_t parent = 0;
        if (!std::getline(comm, name) || name != "Xvfb" || !StateAndParent(entry.path(), &state, &parent) ||
            parent != getpid()) {
            continue;
        }
        const pid_t pid = static_cast<pid_t>(std::stol(entry.path().filename().string()));
        kill(pid, SIGKILL);
        // A killed process always ends, however busy the machine: no deadline.
        while (StateAndParent(entry.path(), &state, &parent) && state != 'Z') {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    const int result = real(from, to);
    if (result == 0 && LoseAt(to)) KillPrivateServers();
    return result;
}

extern "C" int XCloseDisplay(Display* display) {
    using Close = int (*)(Display*);
    static const auto real = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "XCloseDisplay"));
    static bool lost = false;
    if (!lost && LoseAt("close")) {
        lost = true;
        KillPrivateServers();
    }
    return real(display);
}
