#include "snap/comparison/saved_figures.h"

#include <nlohmann/json.hpp>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <string_view>
#include <utility>

#include "snap/command_line/options.h"
#include "snap/output/snap_error.h"

namespace {

using Json = nlohmann::ordered_json;

// The parameters a report can give a solid, as the shape wrappers name them ("size" for a sphere's
// radius too). Other fields of a solid are where it lands, not what it is.
constexpr std::string_view kParameterNames[] = {
    "size",  "radius", "slices", "stacks", "base",     "height",   "inner radius", "outer radius",
    "sides", "rings",  "levels", "scale",  "offset x", "offset y", "offset z",
};

bool IsParameter(std::string_view name) {
    return std::find(std::begin(kParameterNames), std::end(kParameterNames), name) !=
           std::end(kParameterNames);
}

template <std::size_t Count>
std::optional<std::array<double, Count>> Numbers(const Json& value) {
    if (!value.is_array() || value.size() != Count) return std::nullopt;
    std::array<double, Count> numbers{};
    for (std::size_t i = 0; i < Count; ++i) {
        if (!value[i].is_number()) return std::nullopt;
        numbers[i] = value[i].get<double>();
    }
    return numbers;
}

// A chain is read when it is there and has the expected shape; otherwise the solid has none.
std::vector<ChainStep> ReadChain(const Json& solid) {
    const auto chain = solid.find("chain");
    if (chain == solid.end() || !chain->is_array()) return {};
    std::vector<ChainStep> steps;
    for (const Json& entry : *chain) {
        if (!entry.is_object() || !entry.contains("call") || !entry["call"].is_string()) return {};
        ChainStep step;
        step.call = entry["call"].get<std::string>();
        const auto arguments = entry.find("args");
        if (arguments != entry.end() && arguments->is_array()) {
            for (const Json& argument : *arguments) {
                if (!argument.is_number()) return {};
                step.numbers.push_back(argument.get<double>());
            }
        } else if (arguments != entry.end() && arguments->is_string()) {
            step.arguments = arguments->get<std::string>();
        }
        const auto source = entry.find("source");
        if (source != entry.end() && source->is_string()) step.source = source->get<std::string>();
        steps.push_back(std::move(step));
    }
    return steps;
}

std::optional<SolidFigures> ReadSolid(const Json& solid, const std::string& name, std::string* wrong) {
    const auto fail = [&](const std::string& what) {
        *wrong = name + " " + what;
        return std::nullopt;
    };
    if (!solid.is_object()) return fail("is not an object");
    SolidFigures figures;
    const auto kind = solid.find("kind");
    if (kind == solid.end() || !kind->is_string()) return fail("has no \"kind\" text");
    figures.kind = kind->get<std::string>();
    const auto model = solid.find("model");
    if (model == solid.end()) return fail("has no \"model\"");
    const std::optional<std::array<double, 16>> matrix = Numbers<16>(*model);
    if (!matrix) return fail("has a \"model\" that is not 16 numbers");
    figures.model = *matrix;
    if (const auto colour = solid.find("colour"); colour != solid.end()) {
        figures.colour = Numbers<4>(*colour);
        if (!figures.colour) return fail("has a \"colour\" that is not 4 numbers");
    }
    if (const auto lit = solid.find("lit"); lit != solid.end()) {
        if (!lit->is_boolean()) return fail("has a \"lit\" that is not true or false");
        figures.lit = lit->get<bool>();
    }
    for (const auto& [key, value] : solid.items()) {
        if (!IsParameter(key)) continue;
        if (!value.is_number()) return fail("has a \"" + key + "\" that is not a number");
        figures.parameters.push_back({key, value.get<double>()});
    }
    figures.chain = ReadChain(solid);
    return figures;
}

std::optional<FrameFigures> ReadFrame(const Json& frame, std::string* wrong) {
    if (!frame.is_object()) {
        *wrong = "a frame is not an object";
        return std::nullopt;
    }
    const auto number = frame.find("frame");
    if (number == frame.end() || !number->is_number_integer() || number->get<long long>() < 1 ||
        number->get<long long>() > std::numeric_limits<int>::max()) {
        *wrong = "a frame has no frame number (\"frame\": 1 or more)";
        return std::nullopt;
    }
    FrameFigures figures;
    figures.frame = number->get<int>();
    const std::string name = "frame " + std::to_string(figures.frame);
    const auto solids = frame.find("solids");
    if (solids == frame.end() || !solids->is_array()) {
        *wrong = name + " has no list of \"solids\"";
        return std::nullopt;
    }
    for (std::size_t i = 0; i < solids->size(); ++i) {
        std::optional<SolidFigures> solid =
            ReadSolid((*solids)[i], name + ", solid " + std::to_string(i + 1), wrong);
        if (!solid) return std::nullopt;
        figures.solids.push_back(std::move(*solid));
    }
    return figures;
}

[[noreturn]] void Refuse(const std::string& path, const std::string& what) {
    throw SnapError(kBadInputStatus, path + ": " + what);
}

// What nlohmann's parser says, without its exception's name; a file that ends too early is said to be
// cut short.
std::string ParseProblem(const Json::exception& error) {
    std::string what = error.what();
    const std::size_t bracket = what.find("] ");
    if (what.rfind("[json.exception.", 0) == 0 && bracket != std::string::npos) what.erase(0, bracket + 2);
    std::replace(what.begin(), what.end(), '\n', ' ');
    // A string is only ever left open by the end of the input: a line break inside one is refused.
    if (what.find("unexpected end of input") != std::string::npos ||
        what.find("missing closing quote") != std::string::npos) {
        return "cut short: " + what;
    }
    return "not JSON: " + what;
}

// Parses the file, handing each frame of a {"frames": [...]} list to on_frame as soon as it is complete
// and dropping it; a single frame report is handed over whole at the end.
void ParseFrames(const std::string& path, const std::function<void(const Json&)>& on_frame) {
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) Refuse(path, "is a folder, not a file");
    std::ifstream file(path, std::ios::binary);
    if (!file) Refuse(path, std::string("cannot be read: ") + std::strerror(errno));
    std::string top_key;
    const auto callback = [&](int depth, Json::parse_event_t event, Json& parsed) {
        if (depth == 1 && event == Json::parse_event_t::key) top_key = parsed.get<std::string>();
        if (depth == 2 && event == Json::parse_event_t::object_end && top_key == "frames") {
            on_frame(parsed);
            return false;
        }
        return true;
    };
    Json document;
    try {
        document = Json::parse(file, callback);
    } catch (const Json::exception& error) {
        Refuse(path, ParseProblem(error));
    }
    if (file.bad()) Refuse(path, "cannot be read to its end");
    if (!document.is_object()) Refuse(path, "is neither a frame report nor {\"frames\": [...]} of them");
    const auto frames = document.find("frames");
    if (frames == document.end()) {
        on_frame(document);
        return;
    }
    if (!frames->is_array()) Refuse(path, "has a \"frames\" that is not a list");
    if (!frames->empty()) Refuse(path, "has an entry in \"frames\" that is not a frame report");
}

}  // namespace

std::optional<FrameFigures> FiguresFromReport(const std::string& text, std::string* wrong) {
    try {
        return ReadFrame(Json::parse(text), wrong);
    } catch (const Json::exception& error) {
        *wrong = ParseProblem(error);
        return std::nullopt;
    }
}

SavedFigures::SavedFigures(std::string path) : path_(std::move(path)) {
    ParseFrames(path_, [&](const Json& frame) {
        std::string wrong;
        const std::optional<FrameFigures> figures = ReadFrame(frame, &wrong);
        if (!figures) Refuse(path_, wrong);
        if (!frames_.empty() && figures->frame <= frames_.back()) {
            Refuse(path_, "frame " + std::to_string(figures->frame) + " comes after frame " +
                              std::to_string(frames_.back()) + ": the frames must rise");
        }
        frames_.push_back(figures->frame);
    });
    if (frames_.empty()) Refuse(path_, "holds no frames");
}

void SavedFigures::ForEachFrame(const std::function<void(const FrameFigures&)>& on_frame) const {
    ParseFrames(path_, [&](const Json& frame) {
        std::string wrong;
        const std::optional<FrameFigures> figures = ReadFrame(frame, &wrong);
        if (!figures) Refuse(path_, wrong);  // Changed since it was checked.
        on_frame(*figures);
    });
}
