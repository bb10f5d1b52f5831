// The seven checks of a frame, worked out from its log and its solids: balanced stacks, no GL error,
// cleared before drawing, swapped once, chains that explain the matrices, modelview calls in modelview
// mode, and whether the scene is animated. Each gives its verdict and one line saying why.
#pragma once

#include <glm/glm.hpp>

#include <cstddef>
#include <vector>

#include "observe/frame_log.h"
#include "snap/report/frame_report.h"
#include "snap/report/matrix_chain.h"

// The frame's own pushes on a stack that no pop of the frame took back, in order: places in the log's
// matrix_calls.
std::vector<std::size_t> UnpoppedPushes(const FrameLog& log, unsigned int mode);

// The checks in the order the report gives them; `solids` with their chains placed in the world.
std::vector<CheckReport> FrameChecks(const FrameFacts& facts, const FrameLog& log,
                                     const std::vector<SolidReport>& solids, const ChainReplay& replay,
                                     const glm::dmat4& world_from_eye, const SourceOf& source_of);
