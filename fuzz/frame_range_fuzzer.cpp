// Fuzzes the snapshot tool's frame numbers and FIRST:LAST[:STEP] ranges against a reference written
// here from their documentation alone: each number one or more ASCII digits and nothing else
// (leading zeros allowed), from 1 to INT_MAX; a range of two or three numbers joined by single
// colons, FIRST <= LAST, STEP 1 by default. Accepting anything else, refusing any of that, a wrong
// value, a refusal without a reason, a crash or undefined behaviour is a finding.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "snap/command_line/frame_range.h"

namespace {

std::optional<int> ReferenceFrameNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    unsigned long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned long long>(c - '0');
        if (value > static_cast<unsigned long long>(INT_MAX)) return std::nullopt;
    }
    if (value < 1) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<FrameRange> ReferenceFrameRange(std::string_view text) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t colon = text.find(':', start);
        parts.push_back(text.substr(start, colon == std::string_view::npos ? colon : colon - start));
        if (colon == std::string_view::npos) break;
        start = colon + 1;
    }
    if (parts.size() != 2 && parts.size() != 3) return std::nullopt;
    std::vector<int> numbers;
    for (const std::string_view part : parts) {
        const std::optional<int> number = ReferenceFrameNumber(part);
        if (!number) return std::nullopt;
        numbers.push_back(*number);
    }
    FrameRange range;
    range.first = numbers[0];
    range.last = numbers[1];
    range.step = numbers.size() == 3 ? numbers[2] : 1;
    if (range.first > range.last) return std::nullopt;
    return range;
}

[[noreturn]] void Finding(std::string_view text, const char* what) {
    std::fprintf(stderr, "input \"%.*s\": %s\n", static_cast<int>(text.size()), text.data(), what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string_view text(bytes);

    std::string reason;
    const std::optional<int> number = ParseFrameNumber(text, "frame", &reason);
    const std::optional<int> expected_number = ReferenceFrameNumber(text);
    if (number.has_value() != expected_number.has_value()) {
        Finding(text, number ? "frame number accepted against the reference" : "frame number refused");
    }
    if (number && *number != *expected_number) Finding(text, "frame number with the wrong value");
    if (!number && reason.empty()) Finding(text, "frame number refused without a reason");

    reason.clear();
    const std::optional<FrameRange> range = ParseFrameRange(text, &reason);
    const std::optional<FrameRange> expected_range = ReferenceFrameRange(text);
    if (range.has_value() != expected_range.has_value()) {
        Finding(text, range ? "range accepted against the reference" : "range refused");
    }
    if (range) {
        if (range->first != expected_range->first || range->last != expected_range->last ||
            range->step != expected_range->step) {
            Finding(text, "range with the wrong values");
        }
        if (range->Count() < 1 || range->At(range->Count() - 1) > range->last) {
            Finding(text, "range whose frames pass LAST");
        }
    } else if (reason.empty()) {
        Finding(text, "range refused without a reason");
    }
    return 0;
}
