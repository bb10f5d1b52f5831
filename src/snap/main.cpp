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

#include "exit_status.h"
#include "snap/comparison/chain_mistakes.h"
#include "snap/output/cleanup.h"
#include "snap/compare.h"
#include "snap/explain.h"
#include "snap/scene_run/frame_capture.h"
#include "snap/command_line/options.h"
#include "snap/command_line/quoted_text.h"
#include "snap/write_page.h"
#include "snap/snap.h"
#include "snap/steps.h"
#include "snap/output/snap_error.h"
#include "snap/output/standard_streams.h"

namespace {

// What was printed, or the line saying it could not be: never a success with an empty report.
int EndWith(int status) {
    if (const std::optional<std::string> failure = StandardOutputFailure()) {
        std::cerr << "tovrel-snap: cannot write standard output: " << OneLine(*failure) << std::endl;
        return kCannotRunStatus;
    }
    return status;
}

// --why CODE: the mistake's name and its explanation, or the codes there are.
int ExplainMistake(const std::string& code) {
    if (const MistakeEntry* mistake = MistakeCoded(code)) {
        StandardOutput() << mistake->code << ": " << mistake->name << "\n" << mistake->explanation << "\n";
        return 0;
    }
    std::string codes;
    for (const MistakeEntry& entry : MistakeCatalogue())
        codes += (codes.empty() ? "" : ", ") + std::string(entry.code);
    std::cerr << "tovrel-snap: --why " << QuotedInput(code) << ": no mistake has that code; the codes are "
              << codes << std::endl;
    return kBadInputStatus;
}

}  // namespace

int main(int argc, char** argv) {
    OpenMissingStandardDescriptors();
    const CommandLine command_line = ParseCommandLine(argc, argv, StandardOutputColumns());
    if (command_line.why) return EndWith(ExplainMistake(*command_line.why));
    if (!command_line.request) {
        StandardOutput() << command_line.out;
        if (!command_line.error.empty())
            std::cerr << "tovrel-snap: " << OneLine(command_line.error) << std::endl;
        return EndWith(command_line.status);
    }
    InstallInterruptHandlers();
    const SnapRequest& request = *command_line.request;
    // A picture written to standard output itself is not followed by its path there.
    const bool picture_on_standard_output = NamesStandardOutput(request.output);
    const char* display_variable = std::getenv("DISPLAY");  // A private server's replaces it.
    const std::optional<std::string> display =
        display_variable != nullptr ? std::optional<std::string>(display_variable) : std::nullopt;
    try {
        if (request.explain) return EndWith(ExplainFrame(request, StandardOutput()));
        if (request.compare) return EndWith(CompareFrames(request, StandardOutput()));
        if (request.steps) {
            WriteSteps(request);
        } else if (request.html) {
            WriteReportPage(request);
        } else {
            WriteSnapshot(request);
        }
    } catch (const SnapError& error) {
        std::cerr << "tovrel-snap: " << OneLine(error.what()) << std::endl;
        return error.ExitStatus();
    } catch (const DrawnOverDiscardedFrame&) {
        // The scene keeps what a discarded frame drew: this run is undone (no temporary, window or
        // server is left), and the next draws every frame, as the program does, on the display this
        // one started with. A run that draws every frame never discards one: no second time.
        if (std::getenv(kEveryFrameVariable) != nullptr) return kCannotRunStatus;
        setenv(kEveryFrameVariable, "1", 1);
        if (display) {
            setenv("DISPLAY", display->c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
        execv("/proc/self/exe", argv);
        std::cerr << "tovrel-snap: cannot run again to draw every frame: " << std::strerror(errno)
                  << std::endl;
        return kCannotRunStatus;
    }
    if (!picture_on_standard_output) StandardOutput() << request.output << '\n';
    return EndWith(0);
}
