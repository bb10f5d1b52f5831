// Decimal numbers as the tool's options write them, read exactly from their digits. Pure text
// handling: no locale, no rounding before the value is wanted.
//
// A decimal number is decimal digits 0-9 with at most one point among them and at least one digit
// (0.5, .25, 1.), then optionally an exponent: e or E, an optional sign, one or more digits (5e-1).
// Nothing else: no sign in front, no white space anywhere, no hexadecimal, no inf or nan.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The value 0.digits x 10^exponent, digits without leading or trailing zeros; no digits for zero.
struct DecimalText {
    std::string digits;
    long long exponent = 0;

    bool IsZero() const { return digits.empty(); }
    bool IsAboveOne() const { return !IsZero() && (exponent > 1 || (exponent == 1 && digits != "1")); }
};

// The number the whole text writes, or nothing if the text is not one.
std::optional<DecimalText> ReadDecimal(std::string_view text);
