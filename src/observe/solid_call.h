// One GLUT solid drawn during a frame, as the recorder saw it: what shape, with which parameters, and
// the GL state it was drawn under. Plain data: nothing here talks to GL.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SolidParameter {
    std::string name;  // "size", "radius", "slices", "stacks", "base", "height", "inner radius", ...
    double value;
};

// The kinds of solid the shape wrappers record: each GLUT solid, and its wire twin with "wire " before
// it.
inline constexpr std::string_view kSolidKinds[] = {"cube",        "sphere",
                                                   "cone",        "torus",
                                                   "teapot",      "tetrahedron",
                                                   "octahedron",  "dodecahedron",
                                                   "icosahedron", "rhombic dodecahedron",
                                                   "cylinder",    "teacup",
                                                   "teaspoon",    "sierpinski sponge"};

// Whether `kind` is one of kSolidKinds, solid or wire.
inline bool IsSolidKind(std::string_view kind) {
    constexpr std::string_view kWire = "wire ";
    if (kind.substr(0, kWire.size()) == kWire) kind.remove_prefix(kWire.size());
    for (const std::string_view known : kSolidKinds) {
        if (kind == known) return true;
    }
    return false;
}

struct SolidCall {
    std::string kind;                        // "cube", "sphere", "wire cube", "teapot", ...
    std::vector<SolidParameter> parameters;  // In the order the GLUT function takes them.
    std::array<float, 16> modelview{};       // Column-major, as glGetFloatv returns it.
    int modelview_depth = 0;                 // GL_MODELVIEW_STACK_DEPTH; 1 with nothing pushed.
    std::array<float, 4> colour{};           // GL_CURRENT_COLOR.
    bool lit = false;                        // Whether GL_LIGHTING was enabled.
    // The projection in force at the call, column-major, and GL_VIEWPORT (x, y, width, height); a
    // HUD drawn under a pushed glOrtho has its own. Nothing when not read.
    std::optional<std::array<float, 16>> projection;
    std::optional<std::array<int, 4>> viewport;

    // The value of the named parameter, or nothing if this kind of solid has none of that name.
    std::optional<double> Parameter(std::string_view parameter_name) const;
};
