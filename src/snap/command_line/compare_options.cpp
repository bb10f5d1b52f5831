/*
 * Turns the texts given to --against, --tolerance and --pixel-tolerance into values, or into a
 * reason for refusing them. The three functions share no state: each checks the spelling of its
 * text first and converts it only then. The C conversion functions skip leading blanks and stop at
 * the first character they cannot use, so the earlier check is what rules out stray text.
 */
#include "snap/command_line/compare_options.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "snap/command_line/decimal_text.h"
#include "snap/command_line/quoted_text.h"
#include "tovrel.h"

namespace {

constexpr int kMostChannelDifference = 255;

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

}  // namespace

std::optional<int> AgainstScene(std::string_view text) {
    if (!AllDigits(text)) return std::nullopt;
    return TestNumberFromArgument(std::string(text).c_str());
}

std::optional<double> ParseTolerance(std::string_view text, std::string* reason) {
    const std::string copy(text);
    // ReadDecimal takes no sign, so a leading minus is tried here first: "-1" is refused as below
    // 0, while "-x" goes on to be refused as no number.
    if (!text.empty() && text[0] == '-' && ReadDecimal(text.substr(1))) {
        *reason = "tolerance " + ShownInput(copy) + " is below 0";
        return std::nullopt;
    }
    if (!ReadDecimal(text)) {
        *reason = "tolerance " + QuotedInput(copy) +
                  " is not a number: digits with at most one point, then e and an exponent if wanted "
                  "(0.0001, 1e-4)";
        return std::nullopt;
    }
    // The text is a number strtod reads whole; one too large for a double lets every difference agree.
    return std::min(std::strtod(copy.c_str(), nullptr), std::numeric_limits<double>::max());
}

std::optional<int> ParsePixelTolerance(std::string_view text, std::string* reason) {
    const std::string copy(text);
    if (!AllDigits(text)) {
        *reason = "pixel tolerance " + QuotedInput(copy) + " is not a number: digits 0-9 only";
        return std::nullopt;
    }
    // Leading zeros are fine; anything longer than three digits after them is beyond 255.
    const std::size_t first = copy.find_first_not_of('0');
    if (first != std::string::npos && copy.size() - first > 3) {
        *reason = "pixel tolerance " + ShownInput(copy) + " is beyond 255";
        return std::nullopt;
    }
    // At most three digits after the leading zeros get this far, so the value fits an int: 000255
    // gives 255, and 256 to 999 are refused next. Text of zeros alone skips the length test and
    // gives 0.
    const int value = std::atoi(copy.c_str());
    if (value > kMostChannelDifference) {
        *reason = "pixel tolerance " + ShownInput(copy) + " is beyond 255";
        return std::nullopt;
    }
    return value;
}
