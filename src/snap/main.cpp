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
#include "snap/standard_streams.h"

namespace {

// What was printed, or the line saying it could not be: never a success with an empty report.
int EndWith(int status) {
    if (const std::optional<std::string> failure = StandardOutputFailure()) {
        std::cerr << "tovrel-snap: cannot write standard output: " << *failure << std::endl;
        return kCannotRenderStatus;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    OpenMissingStandardDescriptors();
    const CommandLine command_line = ParseCommandLine(argc, argv);
    if (!command_line.request) {
        StandardOutput() << command_line.out;
        if (!command_line.error.empty()) std::cerr << "tovrel-snap: " << command_line.error << std::endl;
        return EndWith(command_line.status);
    }
    InstallInterruptHandlers();
    const SnapRequest& request = *command_line.request;
    // A picture written to standard output itself is not followed by its path there.
    const bool picture_on_standard_output = NamesStandardOutput(request.output);
    try {
        if (request.explain) return EndWith(ExplainFrame(request, StandardOutput()));
        if (request.compare) return EndWith(CompareFrames(request, StandardOutput()));
        if (request.html) {
            WriteReportPage(request);
        } else {
            WriteSnapshot(request);
        }
    } catch (const SnapError& error) {
        std::cerr << "tovrel-snap: " << error.what() << std::endl;
        return error.ExitStatus();
    }
    if (!picture_on_standard_output) StandardOutput() << request.output << '\n';
    return EndWith(0);
}
