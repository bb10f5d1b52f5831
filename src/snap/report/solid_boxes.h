// The boxes of solids: the box a shape occupies in its own coordinates, the box it takes in the world
// under a model matrix, and the window rectangle a box covers. Pure arithmetic: no GL here.
#pragma once

#include <glm/glm.hpp>

#include <optional>
#include <string_view>

#include "observe/solid_call.h"
#include "snap/report/screen_rect.h"

// A shape's kind without its "wire " prefix: a wire cube has a cube's box.
std::string_view BaseKind(std::string_view kind);

// The box a solid of this kind and these parameters occupies in its own coordinates.
void SolidOwnBox(const SolidCall& solid, glm::dvec3* low, glm::dvec3* high);

// The box a solid takes in the world under its model matrix: a round shape's own exact box (a turned
// sphere of radius 1 is 2 wide), any other shape's own box's corners through the matrix.
void WorldBox(const SolidCall& solid, const glm::dvec3& own_low, const glm::dvec3& own_high,
              const glm::dmat4& model, glm::dvec3* low, glm::dvec3* high);

// The window rectangle a box covers under a modelview, projection and viewport (GL's conventions,
// bottom-left origin), clipped to the window and turned to a top-left origin; nothing when no part
// of it lies between the near and far planes inside the window. A box thinner than a pixel still
// covers the pixel it falls on.
std::optional<ScreenRect> ProjectBox(const glm::dvec3& low, const glm::dvec3& high,
                                     const glm::dmat4& modelview, const glm::dmat4& projection,
                                     const glm::ivec4& viewport, int window_width, int window_height);
