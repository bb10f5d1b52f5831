#include "grade/learner/figure_stream.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

#include "snap/comparison/saved_json.h"

namespace {

using Json = nlohmann::json;

// A line checked as one JSON object without building it, so that what it costs is its own size
// whatever it holds: lists and objects at most kMostDepth inside each other (deeper, checking
// stops), and its own "frame" number kept.
class FrameLine : public nlohmann::json_sax<Json> {
public:
    std::optional<Json::number_integer_t> frame;

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t value) override { return Number(value); }
    bool number_unsigned(number_unsigned_t value) override {
        return value <= static_cast<number_unsigned_t>(INT32_MAX)
                   ? Number(static_cast<number_integer_t>(value))
                   : Value();
    }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return false; }
    bool start_object(std::size_t) override { return Open(true); }
    bool key(string_t& name) override {
        frame_key_ = depth_ == 1 && name == "frame";
        // Given twice, the frame's number would be one reader's and not another's.
        return !(frame_key_ && frame);
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(false); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    bool Open(bool object) {
        if (depth_ == 0 && !object) return false;  // A frame report is an object.
        frame_key_ = false;
        return ++depth_ <= kMostDepth;
    }
    bool Close() {
        --depth_;
        return true;
    }
    bool Value() {
        frame_key_ = false;
        return depth_ > 0;
    }
    bool Number(number_integer_t value) {
        if (frame_key_ && value >= 1 && value <= INT32_MAX) frame = value;
        return Value();
    }

    int depth_ = 0;
    bool frame_key_ = false;
};

// The frame number of a line that is one whole frame report; nothing otherwise.
std::optional<int> WholeFrame(std::string_view line) {
    if (line.size() > static_cast<std::size_t>(kMostFrameBytes)) return std::nullopt;
    FrameLine check;
    if (!Json::sax_parse(line, &check) || !check.frame) return std::nullopt;
    return static_cast<int>(*check.frame);
}

}  // namespace

StreamedFigures WholeFrames(std::string_view output) {
    StreamedFigures result;
    result.document = "{\"frames\":[";
    std::size_t start = output.find('\n');  // The head line: {"scene":10,"frames":[
    while (start != std::string_view::npos && start + 1 < output.size()) {
        // A frame is followed by its newline only when the next one starts: the last line may be whole
        // without one, and is kept when it is whole JSON.
        const std::size_t found = output.find('\n', start + 1);
        const std::size_t end = found == std::string_view::npos ? output.size() : found;
        std::string_view line = output.substr(start + 1, end - start - 1);
        start = found;
        if (line == "]}") break;
        if (line.size() >= 1 && line.back() == ',') line.remove_suffix(1);
        if (line.size() >= 2 && line.substr(line.size() - 2) == "]}") line.remove_suffix(2);
        const std::optional<int> number = WholeFrame(line);
        if (!number) break;
        if (!result.frames.empty() && *number <= result.frames.back()) break;
        result.document += (result.frames.empty() ? "\n" : ",\n");
        result.document += line;
        result.frames.push_back(*number);
    }
    result.document += "\n]}\n";
    return result;
}
