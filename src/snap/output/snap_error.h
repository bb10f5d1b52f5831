// The one kind of failure the snapshot tool reports: a line for standard error and the exit status.
#pragma once

#include <stdexcept>
#include <string>

// Exit statuses besides 0 (written) and 2 (bad input, see options.h).
constexpr int kDrawsNothingStatus = 1;  // The scene never swapped: an open slot.
constexpr int kCannotRenderStatus = 4;  // No display and no Xvfb, a failed X server or GL, a write error.

class SnapError : public std::runtime_error {
public:
    SnapError(int status, const std::string& line) : std::runtime_error(line), status_(status) {}
    int ExitStatus() const { return status_; }

private:
    int status_;
};
