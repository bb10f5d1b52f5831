// tovrel-grade: grades a class's scenes against a reference. The command line is read in
// grade_options.cpp, the class is graded in grade_class.cpp, one learner in grade_learner.cpp.
#include <unistd.h>

#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "exit_status.h"
#include "grade/class/class_selection.h"
#include "grade/grade_class.h"
#include "grade/command_line/grade_options.h"
#include "grade/isolation/stop_signals.h"

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    const GradeCommandLine command_line = ParseGradeCommandLine(arguments, cores);
    if (!command_line.settings) {
        std::cout << command_line.out;
        if (!command_line.error.empty()) std::cerr << "tovrel-grade: " << command_line.error << std::endl;
        return command_line.status;
    }
    GradeSettings settings = *command_line.settings;
    if (const std::optional<std::string> refused = ReadClassList(settings)) {
        std::cerr << "tovrel-grade: " << *refused << std::endl;
        return kBadInputStatus;
    }
    CatchStopSignals();
    const int status = GradeClass(settings, std::cout, std::cerr);
    std::cout.flush();
    if (const int signal = StopSignal()) EndByStopSignal(signal);
    return status;
}
