#include "snap/report/chain_steps.h"

#include <glm/gtc/matrix_transform.hpp>

#include <string_view>

#include "snap/report/report_format.h"

namespace {

// The calls that move the solid smoothly, with the matrix a fraction of the way through.
using PartOf = glm::dmat4 (*)(const std::vector<double>& a, double t);

glm::dmat4 PartTranslation(const std::vector<double>& a, double t) {
    return glm::translate(glm::dmat4(1.0), t * glm::dvec3(a[0], a[1], a[2]));
}
glm::dmat4 PartRotation(const std::vector<double>& a, double t) {
    const glm::dvec3 axis{a[1], a[2], a[3]};
    if (glm::length(axis) == 0.0) return glm::dmat4(1.0);
    return glm::rotate(glm::dmat4(1.0), glm::radians(t * a[0]), glm::normalize(axis));
}
glm::dmat4 PartScaling(const std::vector<double>& a, double t) {
    return glm::scale(glm::dmat4(1.0), glm::mix(glm::dvec3(1.0), glm::dvec3(a[0], a[1], a[2]), t));
}

struct SmoothCall {
    std::string_view name;
    PartOf part;
};
constexpr SmoothCall kSmoothCalls[] = {
    {"glTranslatef", PartTranslation}, {"glTranslated", PartTranslation}, {"glRotatef", PartRotation},
    {"glRotated", PartRotation},       {"glScalef", PartScaling},         {"glScaled", PartScaling},
};

PartOf SmoothPart(const std::string& call) {
    for (const SmoothCall& smooth : kSmoothCalls) {
        if (smooth.name == call) return smooth.part;
    }
    return nullptr;
}

bool IsLoad(const std::string& call) { return call.rfind("glLoad", 0) == 0; }

std::string Caption(std::size_t step, std::size_t count, const ChainEntry& entry) {
    std::string text = std::to_string(step) + "/" + std::to_string(count) + "  " +
                       ChainCallText(entry.call, entry.arguments);
    if (entry.source) text += "  " + *entry.source;
    return text;
}

}  // namespace

glm::dmat4 ChainStep::At(double t) const {
    if (t >= 1.0) return end;
    const PartOf part = cut ? nullptr : SmoothPart(call);
    if (part == nullptr) return t <= 0.0 ? left * right : end;
    return left * part(arguments, t) * right;
}

ChainSteps PlanChainSteps(const SolidReport& solid, bool world_reading) {
    ChainSteps plan;
    // The calls still in the projection come first: they act before the camera, each in eye space,
    // and so move the solid in the world by the camera's view of them.
    struct StepCall {
        const ChainEntry* entry;
        glm::dmat4 into{1.0};  // From the space the call acts in to the world, and back.
        glm::dmat4 back{1.0};
        bool projection = false;
    };
    std::vector<StepCall> calls;
    if (solid.through_projection) {
        const glm::dmat4& world_from_eye = solid.through_projection->world_from_eye;
        for (const ChainEntry& entry : solid.through_projection->calls)
            calls.push_back({&entry, world_from_eye, glm::inverse(world_from_eye), true});
    }
    const std::size_t first_modelview = calls.size();
    for (const ChainEntry& entry : solid.chain) calls.push_back({&entry});
    const std::vector<ChainEntry>& chain = solid.chain;
    const std::size_t count = calls.size();
    // Each call's matrix in the world; a load in first place jumps from the origin to where it puts the
    // solid, camera and all. A chain from the camera starts at the world's origin; one from elsewhere
    // where its first call found the solid.
    std::vector<glm::dmat4> matrices;
    matrices.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const ChainEntry& entry = *calls[i].entry;
        const bool load = i == first_modelview && IsLoad(entry.call);
        matrices.push_back(load && entry.after
                               ? *entry.after
                               : calls[i].into * CallMatrix(entry.call, entry.arguments) * calls[i].back);
    }
    if (!chain.empty() && first_modelview == 0 && solid.chain_start != ChainStart::kCamera &&
        !IsLoad(chain[0].call) && chain[0].after && glm::determinant(matrices[0]) != 0.0) {
        plan.start = *chain[0].after * glm::inverse(matrices[0]);
    }
    const glm::dmat4& lands = solid.through_projection ? solid.through_projection->landed : solid.model;
    if (count == 0) plan.start = lands;
    const bool at_origin = plan.start == glm::dmat4(1.0);
    plan.start_caption = "0/" + std::to_string(count) + "  start" + (at_origin ? ": the world's origin" : "");
    glm::dmat4 done(1.0);  // The calls applied so far, in reading order.
    for (std::size_t j = 0; j < count; ++j) {
        const std::size_t index = world_reading ? count - 1 - j : j;
        const ChainEntry& entry = *calls[index].entry;
        ChainStep step;
        step.caption =
            Caption(j + 1, count, entry) + (calls[index].projection ? "  with GL_PROJECTION current" : "");
        step.call = entry.call;
        step.arguments = entry.arguments;
        step.cut = SmoothPart(entry.call) == nullptr;
        if (world_reading) {
            step.left = plan.start * calls[index].into;
            step.right = calls[index].back * done;
            done = matrices[index] * done;
        } else {
            step.left = plan.start * done * calls[index].into;
            step.right = calls[index].back;
            done = done * matrices[index];
        }
        step.end = plan.start * done;
        plan.steps.push_back(step);
    }
    if (!plan.steps.empty()) plan.steps.back().end = lands;  // Exactly where the frame has the solid.
    return plan;
}
