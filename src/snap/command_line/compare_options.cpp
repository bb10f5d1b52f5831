/*
 * Converts the texts of --against and the comparison's numeric options into a scene number and
 * rule values, or into a one-line refusal. The number parsers accept or refuse the whole text and
 * leave their reason in *reason. ReadComparisonRules runs them in a fixed order and stops at the
 * first refusal; it consults against_scene, so AgainstScene's result must be stored first.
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
constexpr int kMostPixelSpecks = 999;

// An empty text needs its own test, since the loop would let it through as all digits.
bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Decimal digits only, from 0 to `most` (below 1000); `what` starts the reason.
std::optional<int> ParseSmallNumber(std::string_view text, const std::string& what, int most,
                                    std::string* reason) {
    const std::string copy(text);
    if (!AllDigits(text)) {
        *reason = what + " " + QuotedInput(copy) + " is not a number: digits 0-9 only";
        return std::nullopt;
    }
    // Leading zeros are fine; anything longer than three digits after them is beyond `most`.
    const std::size_t first = copy.find_first_not_of('0');
    // "007" leaves one significant digit and passes; "000" has none, so `first` is npos and the
    // value is 0; "1000" leaves four and is too long. Testing this first keeps atoi below from
    // meeting a number that overflows an int.
    const bool too_long = first != std::string::npos && copy.size() - first > 3;
    if (too_long || std::atoi(copy.c_str()) > most) {
        *reason = what + " " + ShownInput(copy) + " is beyond " + std::to_string(most);
        return std::nullopt;
    }
    return std::atoi(copy.c_str());
}

}  // namespace

// A file whose name is all digits is taken as a scene; a path such as "./12" names the file.
std::optional<int> AgainstScene(std::string_view text) {
    if (!AllDigits(text)) return std::nullopt;
    return TestNumberFromArgument(std::string(text).c_str());
}

std::optional<double> ParseTolerance(std::string_view text, std::string* reason) {
    const std::string copy(text);
    // Tested first so that "-1" is told it is below 0; "-x" has no number after its sign and falls
    // through to the next refusal.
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
    return ParseSmallNumber(text, "pixel tolerance", kMostChannelDifference, reason);
}

std::optional<int> ParsePixelSpecks(std::string_view text, std::string* reason) {
    return ParseSmallNumber(text, "pixel specks", kMostPixelSpecks, reason);
}

// A rule whose text is absent keeps the value *options already holds. After a refusal, rules read
// earlier have already been written.
std::optional<std::string> ReadComparisonRules(const ComparisonRuleTexts& texts, bool option_named,
                                               ComparisonOptions* options) {
    std::string reason;
    // `reason` is captured by reference, so this wraps whatever the parser that just failed wrote
    // there.
    const auto refused = [&](const char* option, const std::string& text) {
        if (!option_named) return reason;
        return std::string(option) + (text.empty() ? "" : " " + text) + ": " + reason;
    };
    if (texts.tolerance) {
        const std::optional<double> value = ParseTolerance(*texts.tolerance, &reason);
        if (!value) return refused("--tolerance", *texts.tolerance);
        options->tolerance = *value;
    }
    const char* const no_pixels = " needs a scene to compare with: saved figures have no pixels";
    if (texts.pixel_tolerance) {
        // Asked before the text is read: against saved figures even a malformed pixel tolerance
        // gets this answer.
        if (!options->against_scene) return std::string("--pixel-tolerance") + no_pixels;
        const std::optional<int> value = ParsePixelTolerance(*texts.pixel_tolerance, &reason);
        if (!value) return refused("--pixel-tolerance", *texts.pixel_tolerance);
        options->pixel_tolerance = *value;
    }
    if (texts.pixel_specks) {
        if (!options->against_scene) return std::string("--pixel-specks") + no_pixels;
        const std::optional<int> value = ParsePixelSpecks(*texts.pixel_specks, &reason);
        if (!value) return refused("--pixel-specks", *texts.pixel_specks);
        options->pixel_specks = *value;
    }
    return std::nullopt;
}
