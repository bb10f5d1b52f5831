// A solid's chain as steps to watch, one call each: where the solid starts, where each call leaves it
// and how it gets there (a translate slides, a rotate turns, a scale grows; a load or a whole matrix
// cuts). Read locally, each call moves the solid's own axes, first call first; read in the world, from
// the last call back to the first, each call moves it in the world's fixed axes. Both end where the
// frame has the solid. Pure arithmetic with GLM: no GL here.
#pragma once

#include <glm/glm.hpp>

#include <string>
#include <vector>

#include "snap/report/frame_report.h"

struct ChainStep {
    std::string caption;  // "2/4  glRotatef(44, 0, 1, 0)  src/scenes/display.cpp:325"
    bool cut = false;     // It jumps from where it was to where it ends.
    glm::dmat4 end{1.0};  // The model matrix once the call is done.

    // The model matrix a fraction `t` (0 to 1) of the way through the call; `end` at 1.
    glm::dmat4 At(double t) const;

    // At(t) is left x the call's matrix t of the way x right.
    std::string call;
    std::vector<double> arguments;
    glm::dmat4 left{1.0};
    glm::dmat4 right{1.0};
};

struct ChainSteps {
    std::string start_caption;  // "0/4  start: the world's origin"
    glm::dmat4 start{1.0};      // The model matrix before the first call.
    std::vector<ChainStep> steps;
};

// The steps of a solid's chain, read locally or in the world.
ChainSteps PlanChainSteps(const SolidReport& solid, bool world_reading);
