// tovrel-snap: writes frames of a scene as a PNG or an animated GIF without showing a window, or
// reports what a frame drew. The command line is read in options.cpp; the work is done in snap.cpp
// and, for --explain, in explain.cpp; --against in compare.cpp.
#include <iostream>

#include "snap/cleanup.h"
#include "snap/compare.h"
#include "snap/explain.h"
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
    }
    std::cout << command_line.request->output << std::endl;
    return 0;
}
