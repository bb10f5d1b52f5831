#include "snap/comparison/camera_placement.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

namespace {

constexpr const char* kMatrixCalls[] = {
    "glLoadMatrixf",          "glLoadMatrixd",          "glMultMatrixf",          "glMultMatrixd",
    "glLoadTransposeMatrixf", "glLoadTransposeMatrixd", "glMultTransposeMatrixf", "glMultTransposeMatrixd",
};

bool TakesMatrix(const std::string& call) {
    return std::find(std::begin(kMatrixCalls), std::end(kMatrixCalls), call) != std::end(kMatrixCalls);
}

// The first entry of a chain after its glLoadIdentity calls; nothing when there is none.
const ChainEntry* FirstAfterIdentity(const SolidReport& solid) {
    for (const ChainEntry& entry : solid.chain) {
        if (entry.call != "glLoadIdentity") return &entry;
    }
    return nullptr;
}

// Two entries are one call when they are made at the same place with the same matrix after them.
bool SameCall(const ChainEntry& a, const ChainEntry& b) {
    if (a.call != b.call || a.address != b.address || a.source != b.source || !a.after || !b.after)
        return false;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            if ((*a.after)[column][row] != (*b.after)[column][row]) return false;
        }
    }
    return true;
}

// The frame with every matrix multiplied on the left by `change`, and `camera` as its camera.
FrameReport Transformed(const FrameReport& report, const glm::dmat4& change,
                        const std::optional<glm::dmat4>& camera) {
    FrameReport moved = report;
    moved.camera = camera;
    for (SolidReport& solid : moved.solids) {
        solid.model = change * solid.model;
        solid.centre = glm::dvec3(change * glm::dvec4(solid.centre, 1.0));
        for (ChainEntry& entry : solid.chain) {
            if (entry.after) entry.after = change * *entry.after;
        }
    }
    if (moved.lights) {
        for (LightReport& light : *moved.lights) light.position = change * light.position;
    }
    return moved;
}

}  // namespace

std::optional<ChainEntry> CameraLoad(const FrameReport& report) {
    if (report.camera || report.solids.empty()) return std::nullopt;
    const ChainEntry* first = FirstAfterIdentity(report.solids.front());
    if (first == nullptr || !TakesMatrix(first->call) || !first->after) return std::nullopt;
    for (const SolidReport& solid : report.solids) {
        if (solid.chain_start == ChainStart::kEarlier) return std::nullopt;
        const ChainEntry* own = FirstAfterIdentity(solid);
        if (own == nullptr || !SameCall(*own, *first)) return std::nullopt;
    }
    return *first;
}

FrameReport PlacedByCamera(const FrameReport& report, const ChainEntry& load) {
    const glm::dmat4 camera = *load.after;
    FrameReport placed = Transformed(report, glm::inverse(camera), camera);
    for (SolidReport& solid : placed.solids) {
        // CameraLoad found the load first after the glLoadIdentity calls of every chain.
        const auto load_at = solid.chain.begin() + (FirstAfterIdentity(solid) - solid.chain.data());
        solid.chain.erase(solid.chain.begin(), load_at + 1);
        solid.chain_start = ChainStart::kCamera;
    }
    return placed;
}

FrameReport InEyeSpace(const FrameReport& report) {
    if (!report.camera) return report;
    return Transformed(report, *report.camera, std::nullopt);
}
