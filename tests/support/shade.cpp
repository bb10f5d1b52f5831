#include "shade.h"

#include <algorithm>

namespace {

// Light 0 is positional at this world point (it is placed under the camera alone), white diffuse, no
// ambient of its own; the global ambient is 0.2. Colour material makes the ambient and diffuse
// material the current red, and the specular material stays black.
const glm::dvec4 kLightPosition(-150.0, 150.0, 300.0, 1.0);
constexpr double kGlobalAmbient = 0.2;

// The red at one vertex: ambient plus the diffuse term, clamped to 1 as GL clamps lit colours.
double RedAt(const glm::dmat4& modelview, const glm::dvec3& eye_normal, const glm::dvec3& vertex,
             const glm::dvec3& eye_light) {
    const glm::dvec3 eye_vertex(modelview * glm::dvec4(vertex, 1.0));
    const glm::dvec3 to_light = glm::normalize(eye_light - eye_vertex);
    return std::min(1.0, kGlobalAmbient + std::max(0.0, glm::dot(eye_normal, to_light)));
}

}  // namespace

RedRange LitRedShade(const glm::dmat4& view, const CubeFace& face) {
    const glm::dmat4 modelview = view * face.model;
    // GL_NORMALIZE is off, so the normal keeps the length the inverse transpose gives it: a face
    // under Scale(1, 5, 1) with normal +y gets a fifth of the diffuse light.
    const glm::dvec3 eye_normal = glm::transpose(glm::inverse(glm::dmat3(modelview))) * face.normal;
    const glm::dvec3 eye_light(view * kLightPosition);

    // The two axes across the face, then its corners at half the edge along each.
    const glm::dvec3 across = face.normal.x != 0.0 ? glm::dvec3(0, 1, 0) : glm::dvec3(1, 0, 0);
    const glm::dvec3 down = glm::cross(face.normal, across);
    const double half = face.edge / 2.0;
    double lowest = 1.0;
    double highest = 0.0;
    for (const double u : {-half, half}) {
        for (const double v : {-half, half}) {
            const glm::dvec3 corner = face.normal * half + across * u + down * v;
            const double red = RedAt(modelview, eye_normal, corner, eye_light);
            lowest = std::min(lowest, red);
            highest = std::max(highest, red);
        }
    }
    return {static_cast<float>(lowest), static_cast<float>(highest)};
}
