// tovrel-snap: writes frames of a scene as a PNG or an animated GIF without showing a window, or
// reports what a frame drew. The command line is read in options.cpp; the work is done in snap.cpp
// and, for --explain, in explain.cpp; --against in compare.cpp.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "snap/cleanup.h"
#include "snap/compare.h"
#include "snap/explain.h"
#include "snap/frame_capture.h"
#include "snap/options.h"
#include "snap/page/write_page.h"
#include "snap/snap.h"
#include "snap/snap_error.h"

int main(int argc, char** argv) {
    const CommandLine command_line = ParseCommandLine(argc, argv);
    if (!command_line.request) {
        std::cout << command_line.out;
        if (!command_line.error.empty()) std::cerr << "tovrel-snap: " << command_line.error << std::endl;
        return command_line.status;
    }
    InstallInterruptHandlers();
    const char* display_variable = std::getenv("DISPLAY");  // A private server's replaces it.
    const std::optional<std::string> display =
        display_variable != nullptr ? std::optional<std::string>(display_variable) : std::nullopt;
    try {
        if (command_line.request->explain) return ExplainFrame(*command_line.request, std::cout);
        if (command_line.request->compare) return CompareFrames(*command_line.request, std::cout);
        if (command_line.request->html) {
            WriteReportPage(*command_line.request);
        } else {
            WriteSnapshot(*command_line.request);
        }
    } catch (const SnapError& error) {
        std::cerr << "tovrel-snap: " << error.what() << std::endl;
        return error.ExitStatus();
    } catch (const DrawnOverDiscardedFrame&) {
        // The scene keeps what a discarded frame drew: this run is undone (no temporary, window or
        // server is left), and the next draws every frame, as the program does, on the display this
        // one started with. A run that draws every frame never discards one: no second time.
        if (std::getenv(kEveryFrameVariable) != nullptr) return kCannotRenderStatus;
        setenv(kEveryFrameVariable, "1", 1);
        if (display) {
            setenv("DISPLAY", display->c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
        execv("/proc/self/exe", argv);
        std::cerr << "tovrel-snap: cannot run again to draw every frame: " << std::strerror(errno)
                  << std::endl;
        return kCannotRenderStatus;
    }
    std::cout << command_line.request->output << std::endl;
    return 0;
}
