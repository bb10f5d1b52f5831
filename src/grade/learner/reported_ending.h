// How a learner's run of tovrel-snap --explain --frames --json said it ended: the "ended" object that
// closes its document when the scene's code ended the run. Read as data, never from the run's sentence
// on standard error; what the learner's process wrote, so bounded and checked field by field.
#pragma once

#include <optional>
#include <string_view>

#include "snap/output/run_ending.h"

// The ending the output's last line holds ({"scene": 10, "frame": 40, "how": ..., "detail": ...}, each
// field of its type); nothing when it holds none.
std::optional<RunEnding> ReportedEnding(std::string_view output);
