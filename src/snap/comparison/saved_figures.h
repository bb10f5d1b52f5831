// The figures a comparison looks at, read from a frame report's JSON: each solid's kind, size, colour,
// lighting, model matrix and, where the report has one, its chain of calls. Read from a file of saved
// figures (one frame report, or {"frames": [...]} of them) one frame at a time, never all kept.
// Every field is checked for its shape; what is wrong is said in one line, never as a crash.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "observe/solid_call.h"

// One call of a solid's chain, the call that placed it on the matrix: "glTranslatef" with (0, 4, 0).
struct ChainStep {
    std::string call;
    std::vector<double> numbers;  // The arguments when they are numbers,
    std::string arguments;        // or as the report wrote them when they are text.
    std::string source;           // "src/scenes/display.cpp:301"; empty when unknown.
};

struct SolidFigures {
    std::string kind;
    std::vector<SolidParameter> parameters;  // "size" first where the shape has one.
    std::optional<std::array<double, 4>> colour;
    std::optional<bool> lit;
    std::array<double, 16> model{};  // Row by row.
    std::vector<ChainStep> chain;    // Empty when the report has none.
};

struct FrameFigures {
    int frame = 0;
    std::vector<SolidFigures> solids;
};

// The figures of one frame report's JSON text; nothing, with what is wrong in *wrong, when it does not
// have the shape of one.
std::optional<FrameFigures> FiguresFromReport(const std::string& text, std::string* wrong);

class SavedFigures {
public:
    // Reads the whole file once to check it, keeping only its frame numbers. Throws SnapError (bad
    // input) with "FILE: what is wrong" when it cannot be read, is not JSON, is cut short, or is not
    // a frame report or a list of them with rising frame numbers.
    explicit SavedFigures(std::string path);

    const std::string& Path() const { return path_; }
    // The frames it holds, rising.
    const std::vector<int>& Frames() const { return frames_; }
    // Reads the file again and hands its frames to on_frame in order, one at a time.
    void ForEachFrame(const std::function<void(const FrameFigures&)>& on_frame) const;

private:
    std::string path_;
    std::vector<int> frames_;
};
