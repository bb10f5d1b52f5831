// How far GL's own single-precision modelview may be from a chain's product worked out in double,
// element by element: the rounding that float arithmetic on these values can make. It follows the
// values' size, so that a scene far into its animation (angles of 10^5 degrees, translations of 10^4)
// is judged as fairly as frame 1, and a matrix changed behind the tool's back still shows.
#pragma once

#include <glm/glm.hpp>

#include <vector>

#include "snap/report/matrix_chain.h"

// The bound for each element of base * entries..., where `base` is the modelview the chain starts
// from as GL held it (exact: it was read back).
glm::dmat4 ChainRoundingBound(const glm::dmat4& base, const std::vector<ChainEntry>& entries);
