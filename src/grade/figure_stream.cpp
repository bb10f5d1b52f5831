#include "grade/figure_stream.h"

#include <nlohmann/json.hpp>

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
