/*
 * Reads a decimal number into its significant digits and a power of ten, without going through
 * floating point. ReadDecimal collects the digits and the place of the point, then the exponent,
 * and refuses the text if anything is left over; only then does it strip the outer zeros.
 */
#include "snap/command_line/decimal_text.h"

#include <algorithm>

namespace {

// Beyond this an exponent changes nothing that is compared: the text has fewer digits than that.
constexpr long long kLargestExponent = 1000000000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<DecimalText> ReadDecimal(std::string_view text) {
    std::string digits;
    long long point = -1;  // Digits before the point; -1 while there is none.
    std::size_t at = 0;
    for (; at < text.size() && (IsDigit(text[at]) || text[at] == '.'); ++at) {
        if (text[at] != '.') {
            digits += text[at];
        } else if (point >= 0) {
            return std::nullopt;
        } else {
            point = static_cast<long long>(digits.size());
        }
    }
    if (digits.empty()) return std::nullopt;
    if (point < 0) point = static_cast<long long>(digits.size());
    long long exponent = 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        const bool negative = at < text.size() && text[at] == '-';
        if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
        if (at == text.size()) return std::nullopt;
        for (; at < text.size() && IsDigit(text[at]); ++at) {
            // Capping at each step keeps the sum from overflowing, however many exponent digits
            // follow.
            exponent = std::min(exponent * 10 + (text[at] - '0'), kLargestExponent);
        }
        if (negative) exponent = -exponent;
    }
    if (at != text.size()) return std::nullopt;

    DecimalText number;
    const std::size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return number;
    const std::size_t last = digits.find_last_not_of('0');
    number.digits = digits.substr(first, last - first + 1);
    // Each leading zero dropped moves the point one place: 0.05 has digits 005, point 1 and first
    // 2, so it becomes 0.5 x 10^-1.
    number.exponent = point - static_cast<long long>(first) + exponent;
    return number;
}
