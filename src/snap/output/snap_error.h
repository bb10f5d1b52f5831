// The one kind of failure the snapshot tool reports: a line for standard error and the exit status.
#pragma once

#include <stdexcept>
#include <string>

#include "exit_status.h"

class SnapError : public std::runtime_error {
public:
    SnapError(int status, const std::string& line) : std::runtime_error(line), status_(status) {}
    int ExitStatus() const { return status_; }

private:
    int status_;
};
