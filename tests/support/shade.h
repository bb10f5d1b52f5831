// The red that light 0 gives a face of a lit red cube, worked out here from the fixed-function
// lighting rules and the scene set-up, so face probes never trust what the code under test drew.
#pragma once

#include <glm/glm.hpp>

#include "frame.h"

// One face of glutSolidCube(edge) drawn under `model` (world from the cube's own frame): the face
// whose outward normal, in the cube's frame, is `normal` (one of the six unit axes).
struct CubeFace {
    glm::dmat4 model;
    double edge;
    glm::dvec3 normal;
};

// The range of red the face can show under the given camera: the lowest and highest of the shades
// at its four corners, between which smooth shading interpolates.
RedRange LitRedShade(const glm::dmat4& view, const CubeFace& face);
