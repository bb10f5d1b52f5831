// The one kind of failure the snapshot tool reports: a line for standard error and the exit status,
// and, for a run that ended before its last frame, how it ended as a value.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "exit_status.h"
#include "snap/output/run_ending.h"

class SnapError : public std::runtime_error {
public:
    SnapError(int status, const std::string& line) : std::runtime_error(line), status_(status) {}
    // The line is the ending's sentence.
    SnapError(int status, const RunEnding& ending)
        : std::runtime_error(EndingSentence(ending)), status_(status), ending_(ending) {}
    int ExitStatus() const { return status_; }
    // How the run ended: as it was given, or the line of the tool's own.
    RunEnding Ending() const { return ending_ ? *ending_ : RunEnding::Said(what()); }
    bool HasEnding() const { return ending_.has_value(); }

private:
    int status_;
    std::optional<RunEnding> ending_;
};
