#include "snap/report/frame_report.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

#include "snap/report/frame_checks.h"
#include "snap/report/gl_values.h"
#include "snap/report/solid_boxes.h"

namespace {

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

std::optional<ChainEntry> LoggedCall(const FrameLog& log, std::optional<std::size_t> index,
                                     const SourceOf& source_of) {
    if (!index) return std::nullopt;
    const MatrixCall& call = log.matrix_calls[*index];
    return ChainEntry{call.name, call.arguments, call.address,
                      source_of ? source_of(call.address) : std::nullopt, std::nullopt};
}

// The projection's modelling calls at a solid, each placed in the world as the chain's calls are: the
// eye-space move they make, seen through the camera.
ThroughProjection ThroughProjectionOf(const ProjectionCalls& calls, const glm::dmat4& modelview,
                                      const glm::dmat4& world_from_eye, const FrameLog& log,
                                      const SourceOf& source_of) {
    ThroughProjection through;
    const glm::dmat4 eye_from_world = glm::inverse(world_from_eye);
    glm::dmat4 product(1.0);
    for (ChainEntry entry : calls.entries) {
        product = product * CallMatrix(entry.call, entry.arguments);
        entry.after = world_from_eye * product * eye_from_world;
        if (source_of) entry.source = source_of(entry.address);
        through.calls.push_back(std::move(entry));
    }
    through.mode_call = LoggedCall(log, calls.mode_call, source_of);
    through.undone_at = LoggedCall(log, calls.undone_at, source_of);
    through.landed = world_from_eye * product * modelview;
    through.world_from_eye = world_from_eye;
    return through;
}

// The projection without the modelling calls left in it: projection x inverse(the calls).
std::optional<glm::dmat4> ProjectionSetup(const glm::dmat4& projection, const ProjectionCalls& left_in) {
    if (left_in.entries.empty()) return std::nullopt;
    glm::dmat4 calls(1.0);
    for (const ChainEntry& entry : left_in.entries) calls = calls * CallMatrix(entry.call, entry.arguments);
    const double determinant = glm::determinant(calls);
    if (!std::isfinite(determinant) || std::fabs(determinant) < 1e-12) return std::nullopt;
    return projection * glm::inverse(calls);
}

// The modelview's own pushes left unpopped, with the calls made after each on its level and the later
// solids whose chains still hold them.
std::vector<UnpoppedPush> UnpoppedModelviewPushes(const FrameLog& log, const std::vector<SolidReport>& solids,
                                                  const SourceOf& source_of) {
    std::vector<UnpoppedPush> found;
    for (const std::size_t index : UnpoppedPushes(log, kModelviewMode)) {
        const MatrixCall& pushed = log.matrix_calls[index];
        UnpoppedPush push{*LoggedCall(log, index, source_of), {}, {}};
        int level = 0;
        for (std::size_t i = index + 1; i < log.matrix_calls.size(); ++i) {
            const MatrixCall& call = log.matrix_calls[i];
            if (call.mode != kModelviewMode || call.raised_error || call.name == "glMatrixMode") continue;
            if (call.name == "glPushMatrix") ++level;
            if (call.name == "glPopMatrix") --level;
            if (level != 0 || call.name == "glPopMatrix") continue;
            if (call.name.rfind("glLoad", 0) == 0) push.left_on.clear();
            if (call.name.rfind("glLoad", 0) != 0) push.left_on.push_back(*LoggedCall(log, i, source_of));
        }
        const auto holds = [&](const SolidReport& solid) {
            return std::any_of(solid.chain.begin(), solid.chain.end(), [&](const ChainEntry& entry) {
                return std::any_of(push.left_on.begin(), push.left_on.end(), [&](const ChainEntry& left) {
                    return left.address == entry.address && left.call == entry.call;
                });
            });
        };
        for (std::size_t solid = pushed.solids_before + 1; solid < solids.size(); ++solid) {
            if (holds(solids[solid])) push.leaked_into.push_back(solid + 1);
        }
        found.push_back(std::move(push));
    }
    return found;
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

bool FrameDrewAnything(const FrameFacts& facts, const std::vector<SolidCall>& solids, const FrameLog& log) {
    return facts.swaps > 0 || !solids.empty() || !log.blocks.empty() || !log.clears.empty();
}

FrameReport BuildFrameReport(const FrameFacts& facts, const std::vector<SolidCall>& solids,
                             const FrameLog& log, const SourceOf& source_of) {
    FrameReport report;
    report.test_number = facts.test_number;
    report.frame = facts.frame;
    report.swaps = facts.swaps;
    report.window_width = facts.window_width;
    report.window_height = facts.window_height;
    if (log.camera) report.camera = FromColumnMajor(*log.camera);
    const glm::dmat4 world_from_eye = report.camera ? glm::inverse(*report.camera) : glm::dmat4(1.0);
    AddFrameState(log, world_from_eye, &report);
    const ChainReplay replay = ReplayChains(log, solids.size());
    if (report.projection) report.projection_setup = ProjectionSetup(*report.projection, replay.at_end);
    for (std::size_t i = 0; i < solids.size(); ++i) {
        const SolidCall& solid = solids[i];
        SolidReport entry;
        entry.kind = solid.kind;
        entry.parameters = ReportedParameters(solid);
        entry.depth = solid.modelview_depth;
        entry.colour = solid.colour;
        entry.lit = solid.lit;
        const glm::dmat4 modelview = FromColumnMajor(solid.modelview);
        entry.model = world_from_eye * modelview;
        if (i < replay.projections.size() && !replay.projections[i].entries.empty())
            entry.through_projection =
                ThroughProjectionOf(replay.projections[i], modelview, world_from_eye, log, source_of);
        const glm::dmat4& lands = entry.through_projection ? entry.through_projection->landed : entry.model;
        glm::dvec3 own_low;
        glm::dvec3 own_high;
        SolidOwnBox(solid, &own_low, &own_high);
        entry.centre = glm::dvec3(lands * glm::dvec4((own_low + own_high) * 0.5, 1.0));
        WorldBox(solid, own_low, own_high, lands, &entry.low, &entry.high);
        // The projection at the call, which a HUD pushes for itself; else the frame's last one.
        std::optional<glm::dmat4> projection;
        if (solid.projection) {
            projection = FromColumnMajor(*solid.projection);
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
    for (std::size_t i = 0; i < report.solids.size() && i < replay.solids.size(); ++i) {
        SolidReport& entry = report.solids[i];
        entry.chain_start = replay.solids[i].start;
        entry.chain = replay.solids[i].entries;
        PlaceChainInWorld(&entry, world_from_eye);
        if (!source_of) continue;
        for (ChainEntry& call : entry.chain) call.source = source_of(call.address);
    }
    if (log.at_end && log.at_end->modelview > log.at_start.modelview)
        report.unpopped_pushes = UnpoppedModelviewPushes(log, report.solids, source_of);
    for (const PrimitiveBlock& block : log.blocks) {
        report.primitives.push_back({PrimitiveModeName(block.mode), block.vertices});
    }
    report.drawing = BuildDrawingStates(log, solids.size(), source_of);
    report.checks = FrameChecks(facts, log, report.solids, replay, world_from_eye, source_of);
    return report;
}
