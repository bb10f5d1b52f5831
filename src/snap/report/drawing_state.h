// The fixed-function state each solid and each glBegin/glEnd block of a frame was drawn with, as the
// report keeps it: the distinct states once, each solid and block pointing at its own, every setting
// with the call that set it and that call's line. Written into the report's JSON and read back from
// it; a report saved before it was recorded has none.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "observe/frame_log.h"

struct StateSetting {
    std::string name;                   // "front polygon mode", "depth test", "light 0 position", ...
    std::string value;                  // As a sentence gives it: "GL_LINE", "on", "2", "(1, 1, 1, 1)".
    std::vector<double> numbers;        // A setting that is numbers; empty for a name or a switch.
    std::string set_by;                 // "glPolygonMode(GL_FRONT_AND_BACK, GL_LINE)"; empty: no call seen.
    std::optional<std::string> source;  // Where that call was made: "src/shell/shell.cpp:57".
    bool no_effect = false;             // A switch on where it cannot change a pixel: compared as off.
};

using DrawingState = std::vector<StateSetting>;

struct DrawingStates {
    bool recorded = false;  // False: a report saved before the state was, or made up without it.
    std::vector<DrawingState> distinct;
    std::vector<std::size_t> of_solids;  // Each solid's state in `distinct`, in drawing order.
    std::vector<std::size_t> of_blocks;  // Each glBegin/glEnd block's.

    // The state of a solid or block counted from 0; nullptr when it is not known.
    const DrawingState* OfSolid(std::size_t solid) const;
    const DrawingState* OfBlock(std::size_t block) const;
};

// The states the log holds, with the calls' lines where `source_of` knows them; not recorded when
// the log does not hold one for each of the frame's solids and blocks.
DrawingStates BuildDrawingStates(const FrameLog& log, std::size_t solids,
                                 const std::function<std::optional<std::string>(std::uintptr_t)>& source_of);

// A setting's numbers as a sentence gives them: "2", "(1, 1, 1, 1)".
std::string StateNumbersText(const std::vector<double>& numbers);

// Into a report's document, beside its "solids" and "primitives" lists: "states", the distinct
// states, and a "state" in each solid and primitive; nothing when the states were not recorded.
void AddDrawingStatesJson(const DrawingStates& states, nlohmann::ordered_json* document);
// The states a frame's document holds; nothing recorded when it holds no "states". False, with what
// is wrong in *wrong ("has a \"states\" that is not a list"), when they have not the shape written.
bool ReadDrawingStates(const nlohmann::ordered_json& frame, DrawingStates* states, std::string* wrong);
