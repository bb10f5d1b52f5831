#include "snap/report/frame_report.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>
#include <utility>

#include "snap/report/report_format.h"

namespace {

constexpr unsigned int kColourBufferBit = 0x4000;  // GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT: no GL
constexpr unsigned int kDepthBufferBit = 0x0100;   // header for a file that does no GL.

// The box of a shape kind, per unit of its "size" parameter where it has one. Measured from
// freeglut's own vertices where the shape is not a simple solid.
struct UnitBox {
    std::string_view kind;
    glm::dvec3 low;
    glm::dvec3 high;
};

constexpr double kSqrt2 = 1.4142135623730951;
constexpr double kSqrt6 = 2.449489742783178;
constexpr double kGoldenRatio = 1.618033988749895;

const UnitBox kFixedBoxes[] = {
    {"tetrahedron", {-1.0 / 3.0, -kSqrt2 / 3.0, -kSqrt6 / 3.0}, {1.0, 2.0 * kSqrt2 / 3.0, kSqrt6 / 3.0}},
    {"octahedron", {-1.0, -1.0, -1.0}, {1.0, 1.0, 1.0}},
    {"dodecahedron",
     {-kGoldenRatio, -kGoldenRatio, -kGoldenRatio},
     {kGoldenRatio, kGoldenRatio, kGoldenRatio}},
    {"icosahedron", {-1.0, -0.8945, -0.8507}, {1.0, 0.8945, 0.8507}},
    {"rhombic dodecahedron", {-0.7072, -0.7072, -1.0}, {0.7072, 0.7072, 1.0}},
};

const UnitBox kSizedBoxes[] = {
    {"cube", {-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}},
    {"teapot", {-1.5, -0.7875, -1.0}, {1.7170, 0.7875, 1.0}},
    {"teacup", {-0.6880, -0.3025, -0.6880}, {0.6880, 0.3025, 0.6880}},
    {"teaspoon", {-0.0932, -0.0525, -0.1514}, {0.0932, 0.0558, 0.7051}},
};

double ParameterOr(const SolidCall& solid, std::string_view name, double fallback) {
    for (const SolidParameter& parameter : solid.parameters) {
        if (parameter.name == name) return parameter.value;
    }
    return fallback;
}

std::string_view BaseKind(std::string_view kind) {
    constexpr std::string_view kWire = "wire ";
    return kind.substr(0, kWire.size()) == kWire ? kind.substr(kWire.size()) : kind;
}

glm::dmat4 FromColumnMajor(const float* values) {
    glm::dmat4 matrix(1.0);
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) matrix[column][row] = values[column * 4 + row];
    }
    return matrix;
}

// A segment of clip space cut to the part between the near and far planes; false when none is left.
bool ClipToDepthRange(glm::dvec4& a, glm::dvec4& b) {
    const auto clip = [&](double fa, double fb) {
        if (fa < 0.0 && fb < 0.0) return false;
        if (fa < 0.0) a += (b - a) * (fa / (fa - fb));
        if (fb < 0.0) b += (a - b) * (fb / (fb - fa));
        return true;
    };
    return clip(a.z + a.w, b.z + b.w) && clip(a.w - a.z, b.w - b.z);
}

// The pixels from `low` to `high` on one axis, edges rounded to the nearest pixel boundary; a span
// thinner than a pixel still covers the one pixel its middle falls on.
void PixelSpan(double low, double high, int* first, int* end) {
    *first = static_cast<int>(std::lround(low));
    *end = static_cast<int>(std::lround(high));
    if (*first == *end) {
        *first = static_cast<int>(std::floor((low + high) / 2.0));
        *end = *first + 1;
    }
}

std::vector<SolidParameter> ReportedParameters(const SolidCall& solid) {
    std::vector<SolidParameter> parameters = solid.parameters;
    if (BaseKind(solid.kind) == "sphere") {
        for (SolidParameter& parameter : parameters) {
            if (parameter.name == "radius") parameter.name = "size";
        }
    }
    std::stable_partition(parameters.begin(), parameters.end(),
                          [](const SolidParameter& parameter) { return parameter.name == "size"; });
    return parameters;
}

std::string StackDetail(const char* stack, int start, int end) {
    if (start == end) return std::string(stack) + " depth " + std::to_string(start) + " at start and end";
    return std::string(stack) + " depth " + std::to_string(start) + " at start, " + std::to_string(end) +
           " at end";
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string joined;
    for (const std::string& part : parts) joined += (joined.empty() ? "" : "; ") + part;
    return joined;
}

std::string OpenBlockDetail(const FrameLog& log) {
    if (log.began_inside_block) return "the frame began inside a glBegin block an earlier frame left open";
    const std::string mode = log.blocks.empty() ? "" : PrimitiveModeName(log.blocks.back().mode);
    return "the frame ended inside glBegin(" + mode + ") with no glEnd";
}

CheckReport StacksCheck(const FrameLog& log) {
    CheckReport check{kStacksBalancedCheck, true, ""};
    if (!log.at_end || log.began_inside_block) return {kStacksBalancedCheck, false, OpenBlockDetail(log)};
    std::vector<std::string> faults;
    for (const StackFault& fault : log.stack_faults) {
        const std::string what =
            fault.stack + (fault.overflow ? " stack overflow at glPushMatrix: it was full"
                                          : " stack underflow at glPopMatrix: nothing to pop");
        if (std::find(faults.begin(), faults.end(), what) == faults.end()) faults.push_back(what);
    }
    const StackDepths& start = log.at_start;
    const StackDepths& end = *log.at_end;
    const std::string depths = StackDetail("modelview", start.modelview, end.modelview) + ", " +
                               StackDetail("projection", start.projection, end.projection);
    check.ok = faults.empty() && start.modelview == end.modelview && start.projection == end.projection;
    faults.insert(faults.begin(), depths);
    check.detail = Joined(faults);
    return check;
}

CheckReport ErrorCheck(const FrameLog& log) {
    // Equal errors found at the same place are told once, with how often.
    std::vector<std::pair<std::string, int>> seen;
    for (const GlErrorSeen& error : log.errors) {
        const std::string what = GlErrorName(error.code) + " " + error.where;
        const auto same =
            std::find_if(seen.begin(), seen.end(), [&](const auto& entry) { return entry.first == what; });
        if (same == seen.end()) {
            seen.emplace_back(what, 1);
        } else {
            ++same->second;
        }
    }
    std::vector<std::string> parts;
    parts.reserve(seen.size() + 1);
    for (const auto& [what, times] : seen) {
        parts.push_back(times == 1 ? what : what + " (" + std::to_string(times) + " times)");
    }
    if (log.ended_inside_block || log.began_inside_block) parts.push_back(OpenBlockDetail(log));
    if (parts.empty()) return {kNoGlErrorCheck, true, "none raised"};
    return {kNoGlErrorCheck, false, Joined(parts)};
}

CheckReport ClearCheck(const FrameLog& log, std::size_t solid_count) {
    const bool drew = solid_count > 0 || !log.blocks.empty();
    unsigned int before = 0;
    unsigned int anywhere = 0;
    for (const ClearCall& clear : log.clears) {
        anywhere |= clear.mask;
        if (clear.solids_before == 0 && clear.blocks_before == 0) before |= clear.mask;
    }
    const bool colour = (before & kColourBufferBit) != 0;
    const bool depth = (before & kDepthBufferBit) != 0;
    if (!drew) {
        return {kClearedCheck, true, log.clears.empty() ? "nothing drawn" : "nothing drawn after the clear"};
    }
    if (colour && depth) return {kClearedCheck, true, "colour and depth cleared before the first drawing"};
    if (log.clears.empty())
        return {kClearedCheck, false, "no glClear in this frame: it draws over the last one"};
    std::vector<std::string> missing;
    for (const auto& [bit, name] :
         {std::pair{kColourBufferBit, "colour"}, std::pair{kDepthBufferBit, "depth"}}) {
        if ((before & bit) != 0) continue;
        missing.push_back(std::string(name) +
                          ((anywhere & bit) != 0 ? " cleared only after drawing began" : " never cleared"));
    }
    return {kClearedCheck, false, Joined(missing)};
}

CheckReport SwapCheck(int swaps) {
    if (swaps == 1) return {kSwappedOnceCheck, true, "one glutSwapBuffers"};
    if (swaps == 0) return {kSwappedOnceCheck, false, "no glutSwapBuffers: the frame is never shown"};
    return {kSwappedOnceCheck, false,
            "glutSwapBuffers " + std::to_string(swaps) + " times: only the last picture stays on screen"};
}

// The number of decimals the report gives figures with.
std::string Figure(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

CheckReport ChainCheck(const std::vector<SolidReport>& solids, const std::vector<SolidChain>& chains,
                       const glm::dmat4& world_from_eye) {
    std::vector<std::string> faults;
    for (std::size_t i = 0; i < solids.size() && i < chains.size(); ++i) {
        if (!chains[i].modelview) continue;  // It starts from a matrix of an earlier frame.
        const glm::dmat4 made = world_from_eye * *chains[i].modelview;
        double largest = 0.0;
        for (int column = 0; column < 4; ++column) {
            for (int row = 0; row < 4; ++row)
                largest = std::max(largest, std::fabs(made[column][row] - solids[i].model[column][row]));
        }
        if (!(largest <= kChainTolerance)) {
            faults.push_back("solid " + std::to_string(i + 1) +
                             ": its chain's product differs from its model " + "matrix by up to " +
                             Figure(largest));
        }
    }
    if (faults.empty()) {
        return {kChainCheck, true,
                solids.empty() ? "no solids" : "each solid's chain gives its model matrix to 1e-4"};
    }
    return {kChainCheck, false, Joined(faults) + " (a call the tool does not observe changed the matrix)"};
}

CheckReport ModeCheck(const FrameLog& log, const std::vector<std::size_t>& off_mode_calls,
                      const SourceOf& source_of) {
    std::vector<std::string> faults;
    for (const std::size_t index : off_mode_calls) {
        const MatrixCall& call = log.matrix_calls[index];
        const std::optional<std::string> source = source_of ? source_of(call.address) : std::nullopt;
        std::string what = ChainEntryText({call.name, call.arguments, call.address, source}) + " with " +
                           MatrixModeName(call.mode) + " current";
        if (call.name == "gluLookAt") what += ": it is not the camera";
        faults.push_back(what);
    }
    if (faults.empty()) return {kModelviewModeCheck, true, "every modelview call with GL_MODELVIEW current"};
    return {kModelviewModeCheck, false, Joined(faults)};
}

CheckReport AnimatedFact(bool posted_redisplay) {
    return {kAnimatedCheck, true,
            posted_redisplay ? "animated: it asks to be drawn again (glutPostRedisplay)"
                             : "still: it does not ask to be drawn again"};
}

// The projection, viewport, lights and clear colour the frame ended with, where they were read.
void AddFrameState(const FrameLog& log, const glm::dmat4& world_from_eye, FrameReport* report) {
    if (log.projection) report->projection = glm::make_mat4(log.projection->data());
    if (log.viewport) report->viewport = *log.viewport;
    if (log.clear_colour) report->clear_colour = *log.clear_colour;
    if (!log.at_end) return;  // Read together with the stacks' depths, outside a block.
    report->lights.emplace();
    for (const LightState& light : log.lights_on) {
        const glm::dvec4 eye{light.position[0], light.position[1], light.position[2], light.position[3]};
        report->lights->push_back({light.number, world_from_eye * eye});
    }
}

}  // namespace

bool FrameReport::AllPassed() const {
    return std::all_of(checks.begin(), checks.end(), [](const CheckReport& check) { return check.ok; });
}

void SolidOwnBox(const SolidCall& solid, glm::dvec3* low, glm::dvec3* high) {
    const std::string_view kind = BaseKind(solid.kind);
    for (const UnitBox& box : kSizedBoxes) {
        if (box.kind != kind) continue;
        const double size = ParameterOr(solid, "size", 1.0);
        *low = box.low * size;
        *high = box.high * size;
        return;
    }
    for (const UnitBox& box : kFixedBoxes) {
        if (box.kind != kind) continue;
        *low = box.low;
        *high = box.high;
        return;
    }
    if (kind == "sphere") {
        const double radius = ParameterOr(solid, "radius", 1.0);
        *low = glm::dvec3(-radius);
        *high = glm::dvec3(radius);
    } else if (kind == "cone" || kind == "cylinder") {  // Along +z from its base on z = 0.
        const double radius = ParameterOr(solid, kind == "cone" ? "base" : "radius", 1.0);
        *low = {-radius, -radius, 0.0};
        *high = {radius, radius, ParameterOr(solid, "height", 1.0)};
    } else if (kind == "torus") {  // Round the z axis; the outer radius reaches the middle of the tube.
        const double reach =
            ParameterOr(solid, "outer radius", 1.0) + ParameterOr(solid, "inner radius", 0.0);
        const double tube = ParameterOr(solid, "inner radius", 0.0);
        *low = {-reach, -reach, -tube};
        *high = {reach, reach, tube};
    } else if (kind == "sierpinski sponge") {  // A tetrahedron scaled and moved by the call's values.
        const double scale = ParameterOr(solid, "scale", 1.0);
        const glm::dvec3 offset{ParameterOr(solid, "offset x", 0.0), ParameterOr(solid, "offset y", 0.0),
                                ParameterOr(solid, "offset z", 0.0)};
        const UnitBox& tetrahedron = kFixedBoxes[0];
        *low = offset + tetrahedron.low * scale;
        *high = offset + tetrahedron.high * scale;
    } else {  // A kind this table does not know: its origin only.
        *low = glm::dvec3(0.0);
        *high = glm::dvec3(0.0);
    }
}

std::optional<ScreenRect> ProjectBox(const glm::dvec3& low, const glm::dvec3& high,
                                     const glm::dmat4& modelview, const glm::dmat4& projection,
                                     const glm::ivec4& viewport, int window_width, int window_height) {
    std::array<glm::dvec4, 8> corners;
    for (int i = 0; i < 8; ++i) {
        const glm::dvec3 corner{(i & 1) != 0 ? high.x : low.x, (i & 2) != 0 ? high.y : low.y,
                                (i & 4) != 0 ? high.z : low.z};
        corners[static_cast<std::size_t>(i)] = projection * modelview * glm::dvec4(corner, 1.0);
    }
    // The corners in front of the eye and the points where the edges cross the near or far plane hold
    // the visible part's outline.
    double min_x = std::numeric_limits<double>::infinity();
    double min_y = min_x;
    double max_x = -min_x;
    double max_y = -min_x;
    for (std::size_t i = 0; i < 8; ++i) {
        for (std::size_t bit = 1; bit < 8; bit <<= 1) {
            if ((i & bit) != 0) continue;
            glm::dvec4 a = corners[i];
            glm::dvec4 b = corners[i | bit];
            if (!ClipToDepthRange(a, b)) continue;
            for (const glm::dvec4& point : {a, b}) {
                const double x = viewport[0] + (point.x / point.w + 1.0) * 0.5 * viewport[2];
                const double y = viewport[1] + (point.y / point.w + 1.0) * 0.5 * viewport[3];
                min_x = std::min(min_x, x);
                max_x = std::max(max_x, x);
                min_y = std::min(min_y, y);
                max_y = std::max(max_y, y);
            }
        }
    }
    min_x = std::max({min_x, static_cast<double>(viewport[0]), 0.0});
    min_y = std::max({min_y, static_cast<double>(viewport[1]), 0.0});
    max_x =
        std::min({max_x, static_cast<double>(viewport[0] + viewport[2]), static_cast<double>(window_width)});
    max_y =
        std::min({max_y, static_cast<double>(viewport[1] + viewport[3]), static_cast<double>(window_height)});
    if (!(min_x < max_x && min_y < max_y)) return std::nullopt;
    ScreenRect rect;
    PixelSpan(min_x, max_x, &rect.left, &rect.right);
    PixelSpan(window_height - max_y, window_height - min_y, &rect.top, &rect.bottom);
    return rect;
}

bool FrameDrewAnything(const FrameFacts& facts, const std::vector<SolidCall>& solids, const FrameLog& log) {
    return facts.swaps > 0 || !solids.empty() || !log.blocks.empty() || !log.clears.empty();
}

FrameReport BuildFrameReport(const FrameFacts& facts, const std::vector<SolidCall>& solids,
                             const FrameLog& log, const SourceOf& source_of) {
    FrameReport report;
    report.scene = facts.scene;
    report.frame = facts.frame;
    report.swaps = facts.swaps;
    report.window_width = facts.window_width;
    report.window_height = facts.window_height;
    if (log.camera) report.camera = FromColumnMajor(log.camera->data());
    const glm::dmat4 world_from_eye = report.camera ? glm::inverse(*report.camera) : glm::dmat4(1.0);
    AddFrameState(log, world_from_eye, &report);
    for (const SolidCall& solid : solids) {
        SolidReport entry;
        entry.kind = solid.kind;
        entry.parameters = ReportedParameters(solid);
        entry.depth = solid.modelview_depth;
        entry.colour = solid.colour;
        entry.lit = solid.lit;
        const glm::dmat4 modelview = FromColumnMajor(solid.modelview.data());
        entry.model = world_from_eye * modelview;
        glm::dvec3 own_low;
        glm::dvec3 own_high;
        SolidOwnBox(solid, &own_low, &own_high);
        entry.centre = glm::dvec3(entry.model * glm::dvec4((own_low + own_high) * 0.5, 1.0));
        entry.low = glm::dvec3(std::numeric_limits<double>::infinity());
        entry.high = -entry.low;
        for (int i = 0; i < 8; ++i) {
            const glm::dvec3 corner{(i & 1) != 0 ? own_high.x : own_low.x,
                                    (i & 2) != 0 ? own_high.y : own_low.y,
                                    (i & 4) != 0 ? own_high.z : own_low.z};
            const glm::dvec3 world(entry.model * glm::dvec4(corner, 1.0));
            entry.low = glm::min(entry.low, world);
            entry.high = glm::max(entry.high, world);
        }
        // The projection at the call, which a HUD pushes for itself; else the frame's last one.
        std::optional<glm::dmat4> projection;
        if (solid.projection) {
            projection = FromColumnMajor(solid.projection->data());
        } else if (log.projection) {
            projection = glm::make_mat4(log.projection->data());
        }
        const auto viewport = solid.viewport ? solid.viewport : log.viewport;
        if (projection && viewport) {
            entry.screen =
                ProjectBox(own_low, own_high, modelview, *projection, glm::make_vec4(viewport->data()),
                           facts.window_width, facts.window_height);
        }
        report.solids.push_back(std::move(entry));
    }
    ChainReplay replay = ReplayChains(log, solids.size());
    for (std::size_t i = 0; i < report.solids.size() && i < replay.solids.size(); ++i) {
        SolidReport& entry = report.solids[i];
        entry.chain_start = replay.solids[i].start;
        entry.chain = replay.solids[i].entries;
        if (!source_of) continue;
        for (ChainEntry& call : entry.chain) call.source = source_of(call.address);
    }
    for (const PrimitiveBlock& block : log.blocks) {
        report.primitives.push_back({PrimitiveModeName(block.mode), block.vertices});
    }
    report.checks = {StacksCheck(log),
                     ErrorCheck(log),
                     ClearCheck(log, solids.size()),
                     SwapCheck(facts.swaps),
                     ChainCheck(report.solids, replay.solids, world_from_eye),
                     ModeCheck(log, replay.off_mode_calls, source_of),
                     AnimatedFact(facts.posted_redisplay)};
    return report;
}
