#include "snap/report/frame_report.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>
#include <utility>

#include "snap/report/chain_rounding.h"
#include "snap/report/gl_values.h"
#include "snap/report/report_format.h"

namespace {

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

// A round shape is a sum of simple parts: a ball of some radius swept along a circle of the xy plane
// (a radius of 0 for either), about a point on its own z axis. Under a matrix M, a circle of radius c
// reaches c * |(M[i][0], M[i][1])| along world axis i, a ball of radius b reaches b * |row i of M|:
// the exact box of the shape under M, however it is turned or stretched.
struct RoundPart {
    double height;  // Its point on the own z axis.
    double circle;  // The radius of the circle it is swept along.
    double ball;    // The radius of the ball swept.

    void Widen(const glm::dmat4& model, glm::dvec3* low, glm::dvec3* high) const {
        const glm::dvec3 middle(model * glm::dvec4(0.0, 0.0, height, 1.0));
        for (int axis = 0; axis < 3; ++axis) {
            const glm::dvec3 row{model[0][axis], model[1][axis], model[2][axis]};
            const double reach = circle * glm::length(glm::dvec2(row)) + ball * glm::length(row);
            (*low)[axis] = std::min((*low)[axis], middle[axis] - reach);
            (*high)[axis] = std::max((*high)[axis], middle[axis] + reach);
        }
    }
};

std::vector<RoundPart> SpherePart(const SolidCall& solid) {
    return {{0.0, 0.0, ParameterOr(solid, "radius", 1.0)}};
}
// Its base and its top, two discs; a cone's top is its apex.
std::vector<RoundPart> CylinderParts(const SolidCall& solid) {
    const double radius = ParameterOr(solid, "radius", 1.0);
    return {{0.0, radius, 0.0}, {ParameterOr(solid, "height", 1.0), radius, 0.0}};
}
std::vector<RoundPart> ConeParts(const SolidCall& solid) {
    return {{0.0, ParameterOr(solid, "base", 1.0), 0.0}, {ParameterOr(solid, "height", 1.0), 0.0, 0.0}};
}
// The tube, a ball swept round the z axis at the outer radius.
std::vector<RoundPart> TorusPart(const SolidCall& solid) {
    return {{0.0, ParameterOr(solid, "outer radius", 1.0), ParameterOr(solid, "inner radius", 0.0)}};
}

struct RoundShape {
    std::string_view kind;
    std::vector<RoundPart> (*parts)(const SolidCall& solid);
};
const RoundShape kRoundShapes[] = {
    {"sphere", SpherePart}, {"cylinder", CylinderParts}, {"cone", ConeParts}, {"torus", TorusPart}};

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

// One stack the check follows: its name as the frame log gives it, the matrix mode it is the stack of,
// and its depth in a StackDepths.
struct FollowedStack {
    const char* name;
    unsigned int mode;
    int StackDepths::*depth;
};
constexpr FollowedStack kFollowedStacks[] = {
    {"modelview", kModelviewMode, &StackDepths::modelview},
    {"projection", kProjectionMode, &StackDepths::projection},
};

std::string CallAt(const MatrixCall& call, const SourceOf& source_of) {
    const std::optional<std::string> source = source_of ? source_of(call.address) : std::nullopt;
    return source ? call.name + " at " + *source : call.name;
}

// The frame's own pushes on a stack that no pop of the frame took back, in order.
std::vector<std::size_t> UnpoppedPushes(const FrameLog& log, unsigned int mode) {
    std::vector<std::size_t> pushes;
    for (std::size_t i = 0; i < log.matrix_calls.size(); ++i) {
        const MatrixCall& call = log.matrix_calls[i];
        if (call.mode != mode || call.raised_error) continue;
        if (call.name == "glPushMatrix") pushes.push_back(i);
        if (call.name == "glPopMatrix" && !pushes.empty()) pushes.pop_back();
    }
    return pushes;
}

// The first frame that found a stack full, when frame 1 shows it growing by the same depth each
// frame and this frame found it full and left it so; 0 when that cannot be told.
int FullSince(const FrameFacts& facts, const FollowedStack& stack, int start, int end) {
    if (!facts.first_frame_start || !facts.first_frame_end || start != end) return 0;
    const int first = (*facts.first_frame_start).*stack.depth;
    const int growth = (*facts.first_frame_end).*stack.depth - first;
    if (growth <= 0 || start <= first) return 0;
    const int frame = 1 + (start - first + growth - 1) / growth;
    return frame <= facts.frame ? frame : 0;
}

CheckReport StacksCheck(const FrameLog& log, const FrameFacts& facts, const SourceOf& source_of) {
    CheckReport check{kStacksBalancedCheck, true, ""};
    if (!log.at_end || log.began_inside_block) return {kStacksBalancedCheck, false, OpenBlockDetail(log)};
    const StackDepths& start = log.at_start;
    const StackDepths& end = *log.at_end;
    std::vector<std::string> faults;
    const auto add = [&](const std::string& what) {
        if (std::find(faults.begin(), faults.end(), what) == faults.end()) faults.push_back(what);
    };
    // A stack left deeper than the frame found it: the pushes that made it so.
    for (const FollowedStack& stack : kFollowedStacks) {
        const std::vector<std::size_t> pushes = UnpoppedPushes(log, stack.mode);
        const auto deeper = static_cast<std::size_t>(std::max(end.*stack.depth - start.*stack.depth, 0));
        for (std::size_t i = pushes.size() - std::min(deeper, pushes.size()); i < pushes.size(); ++i)
            add(CallAt(log.matrix_calls[pushes[i]], source_of) +
                (stack.mode == kModelviewMode ? "" : std::string(" (") + stack.name + " stack)") +
                " has no glPopMatrix");
    }
    for (const StackFault& fault : log.stack_faults) {
        if (!fault.overflow) {
            add(fault.stack + " stack underflow at glPopMatrix: nothing to pop");
            continue;
        }
        const auto followed =
            std::find_if(std::begin(kFollowedStacks), std::end(kFollowedStacks),
                         [&](const FollowedStack& stack) { return fault.stack == stack.name; });
        std::string at = "glPushMatrix";
        std::string since;
        if (followed != std::end(kFollowedStacks)) {
            const auto push =
                std::find_if(log.matrix_calls.begin(), log.matrix_calls.end(), [&](const MatrixCall& call) {
                    return call.name == "glPushMatrix" && call.raised_error && call.mode == followed->mode;
                });
            if (push != log.matrix_calls.end()) at = CallAt(*push, source_of);
            const int frame = FullSince(facts, *followed, start.*followed->depth, end.*followed->depth);
            if (frame > 0) {
                const int growth =
                    (*facts.first_frame_end).*followed->depth - (*facts.first_frame_start).*followed->depth;
                since = ", as it has been since frame " + std::to_string(frame) + " (frame 1 left it " +
                        std::to_string(growth) + " deeper)";
            }
        }
        std::string what = fault.stack;
        what += " stack overflow at ";
        what += at;
        what += ": it was full";
        what += since;
        add(what);
    }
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

// A difference or bound as the chain check gives it: four significant digits, small ones with an
// exponent.
std::string Difference(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

// None where both are the same: the same infinity, or both not a number (a scale by NaN explained).
double ElementDifference(double made, double recorded) {
    if (made == recorded || (std::isnan(made) && std::isnan(recorded))) return 0.0;
    return std::fabs(made - recorded);
}

// The modelview a chain starts from, as GL held it.
glm::dmat4 ChainBase(ChainStart start, const FrameLog& log) {
    if (start == ChainStart::kCamera && log.camera) return FromColumnMajor(log.camera->data());
    if (start == ChainStart::kFrameStart) return FromColumnMajor(log.modelview_at_start.data());
    return glm::dmat4(1.0);
}

// The chain's product and the recorded model matrix may differ by the rounding of GL's float arithmetic
// on the chain's values (ChainRoundingBound), seen through the same world-from-eye matrix, and by the
// double rounding of both products here (a few ulps of double of the terms' magnitudes).
CheckReport ChainCheck(const std::vector<SolidReport>& solids, const std::vector<SolidChain>& chains,
                       const glm::dmat4& world_from_eye, const FrameLog& log) {
    constexpr double kDoubleRounding = 16.0 * std::numeric_limits<double>::epsilon();
    glm::dmat4 world_magnitudes(0.0);
    for (int column = 0; column < 4; ++column) world_magnitudes[column] = glm::abs(world_from_eye[column]);
    std::vector<std::string> faults;
    for (std::size_t i = 0; i < solids.size() && i < chains.size(); ++i) {
        if (!chains[i].modelview) continue;  // It starts from a matrix of an earlier frame.
        const glm::dmat4 made = world_from_eye * *chains[i].modelview;
        glm::dmat4 modelview_magnitudes(0.0);
        for (int column = 0; column < 4; ++column)
            modelview_magnitudes[column] = glm::abs((*chains[i].modelview)[column]);
        const glm::dmat4 bound =
            world_magnitudes * ChainRoundingBound(ChainBase(chains[i].start, log), chains[i].entries) +
            kDoubleRounding * (world_magnitudes * modelview_magnitudes);
        // The element furthest beyond its bound.
        double worst_excess = 0.0;
        double worst = 0.0;
        int worst_row = 0;
        int worst_column = 0;
        for (int column = 0; column < 4; ++column) {
            for (int row = 0; row < 4; ++row) {
                const double difference = ElementDifference(made[column][row], solids[i].model[column][row]);
                if (difference == 0.0) continue;  // Whatever the bound, even one made NaN by the values.
                const double excess = difference - bound[column][row];
                if (!(excess <= 0.0) && !(excess <= worst_excess)) {  // NaN counts as beyond.
                    worst_excess = std::isnan(excess) ? std::numeric_limits<double>::infinity() : excess;
                    worst = difference;
                    worst_row = row;
                    worst_column = column;
                }
            }
        }
        if (worst_excess > 0.0) {
            faults.push_back("solid " + std::to_string(i + 1) +
                             ": its chain's product differs from its model " + "matrix by " +
                             Difference(worst) + " in row " + std::to_string(worst_row + 1) + ", column " +
                             std::to_string(worst_column + 1) + " (float rounding makes at most " +
                             Difference(bound[worst_column][worst_row]) + " there)");
        }
    }
    if (faults.empty()) {
        return {kChainCheck, true,
                solids.empty() ? "no solids" : "each solid's chain gives its model matrix to float rounding"};
    }
    return {kChainCheck, false, Joined(faults) + " (a call the tool does not observe changed the matrix)"};
}

CheckReport ModeCheck(const FrameLog& log, const std::vector<std::size_t>& off_mode_calls,
                      const SourceOf& source_of) {
    std::vector<std::string> faults;
    for (const std::size_t index : off_mode_calls) {
        const MatrixCall& call = log.matrix_calls[index];
        const std::optional<std::string> source = source_of ? source_of(call.address) : std::nullopt;
        std::string what = ChainEntryText({call.name, call.arguments, call.address, source, std::nullopt}) +
                           " with " + MatrixModeName(call.mode) + " current";
        if (call.name == "gluLookAt") what += ": it is not the camera";
        faults.push_back(what);
    }
    if (faults.empty()) return {kModelviewModeCheck, true, "every modelview call with GL_MODELVIEW current"};
    return {kModelviewModeCheck, false, Joined(faults)};
}

// Largest difference between two matrices in any element.
double LargestDifference(const glm::dmat4& a, const glm::dmat4& b) {
    double largest = 0.0;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row)
            largest = std::max(largest, std::fabs(a[column][row] - b[column][row]));
    }
    return largest;
}

// How near a chain's own product must come to the solid's model matrix for its last entry to be
// given that matrix exactly, so that the two read alike in the report.
constexpr double kLastAfterSnap = 1e-4;

// Turns each entry's modelview after the call into the model matrix after it. A chain that explains
// the solid's matrix ends on that matrix exactly; one that starts from a matrix of an earlier frame
// is worked back from it, call by call, as far as each call can be undone.
void PlaceChainInWorld(SolidReport* solid, const glm::dmat4& world_from_eye) {
    std::vector<ChainEntry>& chain = solid->chain;
    if (chain.empty()) return;
    for (ChainEntry& entry : chain) {
        if (entry.after) entry.after = world_from_eye * *entry.after;
    }
    if (chain.back().after) {
        if (LargestDifference(*chain.back().after, solid->model) <= kLastAfterSnap)
            chain.back().after = solid->model;
        return;
    }
    glm::dmat4 after = solid->model;
    for (std::size_t i = chain.size(); i-- > 0;) {
        chain[i].after = after;
        const glm::dmat4 call = CallMatrix(chain[i].call, chain[i].arguments);
        if (i == 0 || glm::determinant(call) == 0.0) break;
        after = after * glm::inverse(call);
    }
}

CheckReport AnimatedFact(bool posted_redisplay) {
    return {kAnimatedCheck, true,
            posted_redisplay ? "animated: it asks to be drawn again (glutPostRedisplay)"
                             : "still: it does not ask to be drawn again",
            true};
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

void WorldBox(const SolidCall& solid, const glm::dvec3& own_low, const glm::dvec3& own_high,
              const glm::dmat4& model, glm::dvec3* low, glm::dvec3* high) {
    const std::string_view kind = BaseKind(solid.kind);
    const auto round = std::find_if(std::begin(kRoundShapes), std::end(kRoundShapes),
                                    [&](const RoundShape& shape) { return shape.kind == kind; });
    if (round != std::end(kRoundShapes)) {
        *low = glm::dvec3(std::numeric_limits<double>::infinity());
        *high = -*low;
        for (const RoundPart& part : round->parts(solid)) part.Widen(model, low, high);
        return;
    }
    *low = glm::dvec3(std::numeric_limits<double>::infinity());
    *high = -*low;
    for (int i = 0; i < 8; ++i) {
        const glm::dvec3 corner{(i & 1) != 0 ? own_high.x : own_low.x, (i & 2) != 0 ? own_high.y : own_low.y,
                                (i & 4) != 0 ? own_high.z : own_low.z};
        const glm::dvec3 world(model * glm::dvec4(corner, 1.0));
        *low = glm::min(*low, world);
        *high = glm::max(*high, world);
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
        WorldBox(solid, own_low, own_high, entry.model, &entry.low, &entry.high);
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
        PlaceChainInWorld(&entry, world_from_eye);
        if (!source_of) continue;
        for (ChainEntry& call : entry.chain) call.source = source_of(call.address);
    }
    for (const PrimitiveBlock& block : log.blocks) {
        report.primitives.push_back({PrimitiveModeName(block.mode), block.vertices});
    }
    report.checks = {StacksCheck(log, facts, source_of),
                     ErrorCheck(log),
                     ClearCheck(log, solids.size()),
                     SwapCheck(facts.swaps),
                     ChainCheck(report.solids, replay.solids, world_from_eye, log),
                     ModeCheck(log, replay.off_mode_calls, source_of),
                     AnimatedFact(facts.posted_redisplay)};
    return report;
}
