// The pictures of a solid's steps, drawn in the scene's window after its frames: the solid as the
// scene drew it (its GLUT shape, size, colour and lighting) under the frame's camera and projection,
// with its own axes, faded copies where earlier steps left it, the world's axes and a caption.
#pragma once

#include <glm/glm.hpp>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "observe/solid_call.h"
#include "snap/image/image.h"

struct StepView {
    SolidCall solid;         // As the frame drew it: kind, parameters, colour, lighting, modelview.
    glm::dmat4 camera{1.0};  // Eye from world: the frame's gluLookAt, the identity without one.
    glm::dmat4 projection{1.0};
    glm::ivec4 viewport{0, 0, 800, 600};
};

// Draws the solid at `model` (or, given, at the exact modelview the frame drew it with), the faded
// copies at `earlier`, and the caption, then reads the window's back buffer.
Image DrawStepPicture(const StepView& view, const glm::dmat4& model, const std::vector<glm::dmat4>& earlier,
                      const std::string& caption, bool as_the_frame_drew_it);
