/*
 * Finds a recorded parameter by exact, case-sensitive name; with duplicates, the first wins.
 */
#include "observe/solid_call.h"

std::optional<double> SolidCall::Parameter(std::string_view parameter_name) const {
    for (const SolidParameter& parameter : parameters) {
        if (parameter.name == parameter_name) return parameter.value;
    }
    return std::nullopt;
}
