/*
 * Looks through the call chains of the drawn solids for a line of display.cpp that lies in another
 * scene's function. The learner's source is first cut into function spans, then each call's line
 * is looked up in them, and the first hit becomes the finding's sentence.
 */
#include "grade/learner/own_drawing.h"

#include <nlohmann/json.hpp>

#include "grade/learner/scene_functions.h"

namespace {

constexpr char kSceneFilePrefix[] = "src/scenes/display.cpp:";

// The line of display.cpp a chain's call names, 0 for any other place.
int SceneFileLine(const nlohmann::json& call) {
    // "src/scenes/display.cpp:140" gives 140. No real line is 0, so 0 can stand for "elsewhere".
    const auto source = call.find("source");
    if (source == call.end() || !source->is_string()) return 0;
    const std::string& text = source->get_ref<const std::string&>();
    const std::string prefix = kSceneFilePrefix;
    // At most nine digits may follow the prefix: 999999999 still fits an int, so std::stoi below
    // cannot throw for range.
    if (text.rfind(prefix, 0) != 0 || text.size() == prefix.size() || text.size() > prefix.size() + 9)
        return 0;
    const std::string digits = text.substr(prefix.size());
    if (digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::stoi(digits);
}

}  // namespace

std::optional<std::string> DrawnByAnotherScene(const std::string& figures_document, const std::string& source,
                                               int test_number) {
    // With exceptions turned off, a malformed document parses to a discarded value, which is no
    // object and so ends in nullopt.
    const nlohmann::json figures = nlohmann::json::parse(figures_document, nullptr, false);
    if (!figures.is_object() || !figures.contains("frames") || !figures["frames"].is_array())
        return std::nullopt;
    const std::vector<FunctionSpan> spans = FunctionSpans(source);
    for (const nlohmann::json& frame : figures["frames"]) {
        if (!frame.is_object() || !frame.contains("solids") || !frame["solids"].is_array()) continue;
        for (const nlohmann::json& solid : frame["solids"]) {
            // Entries of an unexpected shape are passed over, so the rest of the document is still
            // searched.
            if (!solid.is_object() || !solid.contains("chain") || !solid["chain"].is_array()) continue;
            for (const nlohmann::json& call : solid["chain"]) {
                if (!call.is_object()) continue;
                const int line = SceneFileLine(call);
                if (line == 0) continue;
                if (const std::optional<FunctionSpan> other = OtherScenesFunction(spans, test_number, line)) {
                    return "slot " + std::to_string(test_number) + "'s solids are drawn by the lines of " +
                           other->name + " (lines " + std::to_string(other->first_line) + " to " +
                           std::to_string(other->last_line) + ")";
                }
            }
        }
    }
    return std::nullopt;
}
