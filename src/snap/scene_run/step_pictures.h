// The pictures of a solid's steps, drawn in the scene's window after its frames: the rest of the frame
// faded behind, as context; the solid as the scene drew it (its GLUT shape, size, colour and lighting)
// under the frame's camera and projection, always in front of its faded copies where earlier steps left
// it; its own axes; a turn's arc and axis; the world's axes; and a caption sized to the picture, at its
// top left corner, or its bottom left where the top would cover the solid.
#pragma once

#include <glm/glm.hpp>

#include <optional>
#include <string>
#include <vector>

#include "observe/solid_call.h"
#include "snap/image/image.h"
#include "snap/report/chain_steps.h"

struct StepView {
    SolidCall solid;                 // As the frame drew it: kind, parameters, colour, lighting, modelview.
    std::vector<SolidCall> context;  // The frame's other solids, as it drew them.
    glm::dmat4 camera{1.0};          // Eye from world: the frame's gluLookAt, the identity without one.
    glm::dmat4 projection{1.0};
    glm::ivec4 viewport{0, 0, 800, 600};
};

// What a rotate's step shows, in world coordinates: the arc a point of the solid sweeps, from where
// the point starts to where it ends, and a stretch of the line it turns about. The point is the
// solid's own origin when that lies further from the line than the solid's own axes reach, else the
// tip of the own axis that lies furthest from the line (the first of equals: x, then y, then z).
struct StepTurn {
    std::vector<glm::dvec3> arc;
    glm::dvec3 axis_from{0.0};
    glm::dvec3 axis_to{0.0};
};

// The turn of a rotate that is not cut and turns by some angle about some axis; nothing otherwise.
std::optional<StepTurn> TurnOf(const ChainStep& step, const SolidCall& solid);

// How far the solid's own axes reach from its own origin, in its own units.
double OwnAxisLength(const SolidCall& solid);

struct StepPicture {
    glm::dmat4 model{1.0};
    std::vector<glm::dmat4> earlier;  // Where earlier steps left it.
    std::string caption;              // Wrapped at its double spaces to the picture's width.
    std::string reading;              // Its own line under the caption: "read locally", ...
    std::optional<StepTurn> turn;
    bool as_the_frame_drew_it = false;  // At the exact modelview of the frame, not camera x model.
};

// The line the caption gains when no part of the solid's box is inside the picture.
extern const char* const kOutOfPictureNotice;

// Draws the picture, then reads the window's back buffer.
Image DrawStepPicture(const StepView& view, const StepPicture& picture);
