#include "grade/figure_stream.h"

#include <nlohmann/json.hpp>

StreamedFigures WholeFrames(std::string_view output) {
    StreamedFigures result;
    result.document = "{\"frames\":[";
    std::size_t start = output.find('\n');  // The head line: {"scene":10,"frames":[
    while (start != std::string_view::npos && start + 1 < output.size()) {
        const std::size_t end = output.find('\n', start + 1);
        if (end == std::string_view::npos) break;  // A last line without its newline was cut off.
        std::string_view line = output.substr(start + 1, end - start - 1);
        start = end;
        if (line == "]}") break;
        if (line.size() >= 1 && line.back() == ',') line.remove_suffix(1);
        if (line.size() >= 2 && line.substr(line.size() - 2) == "]}") line.remove_suffix(2);
        const nlohmann::json frame = nlohmann::json::parse(line, nullptr, false);
        if (!frame.is_object() || !frame.contains("frame") || !frame["frame"].is_number_integer()) break;
        const int number = frame["frame"].get<int>();
        if (!result.frames.empty() && number <= result.frames.back()) break;
        result.document += (result.frames.empty() ? "\n" : ",\n");
        result.document += line;
        result.frames.push_back(number);
    }
    result.document += "\n]}\n";
    return result;
}
