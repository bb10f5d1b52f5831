// Reads the test number from the command line the way atoi does, without its undefined behaviour
// for values that do not fit in an int.
#include <cctype>
#include <limits>

#include "tovrel.h"

int TestNumberFromArgument(const char* argument) {
    if (argument == nullptr) {
        return 0;
    }
    const char* next = argument;
    while (std::isspace(static_cast<unsigned char>(*next))) {
        ++next;
    }
    const bool negative = *next == '-';
    if (*next == '-' || *next == '+') {
        ++next;
    }
    // Accumulate the magnitude; one past INT_MAX is the largest that can still fit, as INT_MIN.
    constexpr long long kLargestMagnitude = static_cast<long long>(std::numeric_limits<int>::max()) + 1;
    long long magnitude = 0;
    for (; std::isdigit(static_cast<unsigned char>(*next)); ++next) {
        magnitude = magnitude * 10 + (*next - '0');
        if (magnitude > kLargestMagnitude) {
            return 0;
        }
    }
    const long long value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int>::max()) {
        return 0;
    }
    return static_cast<int>(value);
}
