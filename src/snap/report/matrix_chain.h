// Each solid's chain: the modelview calls still in effect when it was drawn, in order, replayed from
// the frame's matrix calls. A push keeps the chain, a pop returns to the chain at its push, a load
// starts it anew, and the camera (the frame's gluLookAt) starts it empty. Also the modelview calls
// issued while another matrix was current, and those of them still in the projection at each solid.
// Pure arithmetic with GLM on the log: no GL here.
#pragma once

#include <glm/glm.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "observe/frame_log.h"

// One call of a chain.
struct ChainEntry {
    std::string call;                   // "glTranslatef", "glMultMatrixf", ...
    std::vector<double> arguments;      // As the scene passed them; a matrix as 16 numbers row by row.
    std::uintptr_t address = 0;         // Inside the call instruction; 0 when unknown.
    std::optional<std::string> source;  // "src/scenes/display.cpp:118"; nothing when unknown.
    // The matrix right after the call: the modelview in a replayed chain, the model matrix in a
    // report; nothing when the chain starts from a matrix of an earlier frame.
    std::optional<glm::dmat4> after;
};

// What a chain starts from.
enum class ChainStart {
    kCamera,      // The modelview right after the frame's gluLookAt.
    kLoad,        // Its first entry, a glLoadIdentity or glLoadMatrix.
    kFrameStart,  // The modelview the frame began with: no camera and no load on the way.
    kEarlier,     // A matrix pushed by an earlier frame and popped back to in this one.
};

struct SolidChain {
    ChainStart start = ChainStart::kFrameStart;
    std::vector<ChainEntry> entries;
    // The modelview the chain makes, its start times its entries; nothing when it starts from a
    // matrix of an earlier frame.
    std::optional<glm::dmat4> modelview;
};

// The modelling calls made with GL_PROJECTION current after the projection's own setup (its last load,
// glOrtho, glFrustum or gluPerspective) and still in the projection when a solid was drawn: they move
// the solid in eye space, where its modelview does not say.
struct ProjectionCalls {
    std::vector<ChainEntry> entries;  // In order; no `after`.
    // Places in the log's matrix_calls: the glMatrixMode(GL_PROJECTION) that the first entry was made
    // under, and the glMatrixMode that left the projection after the last one, before the solid; nothing
    // when unknown or, for the second, when the projection was still current at the solid.
    std::optional<std::size_t> mode_call;
    std::optional<std::size_t> undone_at;
};

struct ChainReplay {
    std::vector<SolidChain> solids;            // One per solid, in drawing order.
    std::vector<ProjectionCalls> projections;  // One per solid, in drawing order.
    ProjectionCalls at_end;                    // Those still in the projection when the frame ended.
    // Places in the log's matrix_calls of translates, rotates, scales, multiplies and gluLookAt calls
    // issued while the current matrix was not the modelview.
    std::vector<std::size_t> off_mode_calls;
};

// A matrix as GL gives it, 16 floats column by column.
glm::dmat4 FromColumnMajor(const std::array<float, 16>& values);

ChainReplay ReplayChains(const FrameLog& log, std::size_t solid_count);

// The matrix a call loads or multiplies by, from its arguments; the identity for calls that do
// neither (glMatrixMode, glPushMatrix, glPopMatrix).
glm::dmat4 CallMatrix(const std::string& call, const std::vector<double>& arguments);

// "GL_MODELVIEW", "GL_PROJECTION", "GL_TEXTURE", "GL_COLOR"; the number in hexadecimal otherwise.
std::string MatrixModeName(unsigned int mode);
