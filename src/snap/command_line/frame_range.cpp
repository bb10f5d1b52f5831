/*
 * Reads frame numbers and ranges such as 10:40:5, giving the first fault found as a one-line
 * reason. ParseFrameRange cuts its text at the first two colons and hands each part to
 * ParseFrameNumber, so the parts obey the same rules and an empty part is refused by name. The
 * order of FIRST and LAST is compared only once both are known to be valid.
 */
#include "snap/command_line/frame_range.h"
#include "snap/command_line/quoted_text.h"

#include <limits>

namespace {

constexpr long long kLargestFrame = std::numeric_limits<int>::max();

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Stores the reason and returns the empty result, so that a caller can refuse in a single return
// statement.
std::optional<int> Refuse(std::string* reason, std::string text) {
    *reason = std::move(text);
    return std::nullopt;
}

}  // namespace

std::optional<int> ParseFrameNumber(std::string_view text, std::string_view what, std::string* reason) {
    const std::string name(what);
    if (text.empty()) return Refuse(reason, name + " is empty: expected a number from 1");
    long long value = 0;
    for (const char c : text) {
        if (!IsDigit(c))
            return Refuse(reason, name + " " + QuotedInput(text) + " is not a number: digits 0-9 only");
        value = value * 10 + (c - '0');
        // Tested after each digit, so value is at most INT_MAX before the next multiplication by
        // ten and a long long cannot overflow, however long the text is.
        if (value > kLargestFrame) {
            return Refuse(reason, name + " " + ShownInput(text) + " is beyond the last frame, " +
                                      std::to_string(kLargestFrame));
        }
    }
    if (value < 1) return Refuse(reason, name + " " + ShownInput(text) + " is below 1");
    return static_cast<int>(value);
}

std::optional<FrameRange> ParseFrameRange(std::string_view text, std::string* reason) {
    const std::size_t first_colon = text.find(':');
    if (first_colon == std::string_view::npos) {
        *reason = "frame range " + QuotedInput(text) + " is not FIRST:LAST or FIRST:LAST:STEP";
        return std::nullopt;
    }
    const std::size_t second_colon = text.find(':', first_colon + 1);
    const std::string_view first_text = text.substr(0, first_colon);
    // LAST ends at the second colon or, without one, at the end of the text: in 1:9:2 the colons
    // are at 1 and 3, which leaves one character, "9".
    const std::string_view last_text =
        text.substr(first_colon + 1, second_colon == std::string_view::npos ? std::string_view::npos
                                                                            : second_colon - first_colon - 1);
    const std::optional<int> first = ParseFrameNumber(first_text, "FIRST", reason);
    if (!first) return std::nullopt;
    const std::optional<int> last = ParseFrameNumber(last_text, "LAST", reason);
    if (!last) return std::nullopt;
    FrameRange range{*first, *last, 1};
    if (second_colon != std::string_view::npos) {
        // A third colon lands in STEP's text and makes it no number.
        const std::optional<int> step = ParseFrameNumber(text.substr(second_colon + 1), "STEP", reason);
        if (!step) return std::nullopt;
        range.step = *step;
    }
    if (range.first > range.last) {
        *reason = "FIRST " + std::to_string(range.first) + " is after LAST " + std::to_string(range.last);
        return std::nullopt;
    }
    return range;
}
