#include "grade/learner/reported_ending.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace {

// The most an "ended" object takes as tovrel-snap writes it: two texts of kEndingTextBytes, each of
// whose bytes JSON may write as six, and the rest.
constexpr std::size_t kMostEndedBytes = 2 * 6 * kEndingTextBytes + 256;

std::optional<int> Number(const nlohmann::json& object, const char* key) {
    const auto field = object.find(key);
    if (field == object.end() || !field->is_number_integer()) return std::nullopt;
    const auto value = field->get<long long>();
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

std::optional<RunEnding> ReportedEnding(std::string_view output) {
    while (!output.empty() && output.back() == '\n') output.remove_suffix(1);
    const std::size_t line_start = output.rfind('\n');
    std::string_view line = output.substr(line_start == std::string_view::npos ? 0 : line_start + 1);
    // The document's last line: `],"ended":{...}}`, or a whole document when no frame was written.
    constexpr std::string_view kKey = "\"ended\":";
    const std::size_t key = line.find(kKey);
    if (key == std::string_view::npos || line.back() != '}') return std::nullopt;
    line = line.substr(key + kKey.size());
    line.remove_suffix(1);  // The document's own closing brace.
    if (line.size() > kMostEndedBytes) return std::nullopt;
    const nlohmann::json ended = nlohmann::json::parse(line, nullptr, false);
    if (!ended.is_object()) return std::nullopt;
    const auto how = ended.find("how");
    const auto detail = ended.find("detail");
    if (how == ended.end() || !how->is_string() || detail == ended.end() || !detail->is_string())
        return std::nullopt;
    return RunEnding::Reported(Number(ended, "scene"), Number(ended, "frame"), how->get<std::string>(),
                               detail->get<std::string>());
}
