// What one frame drew, worked out from what the observers logged: each solid with its model matrix,
// where it is in the world and where it lands in the window, the other drawing, and the checks of
// the frame. Pure arithmetic on the logs: no GL here, so it can be fed made-up frames. The boxes and
// rectangles are solid_boxes.h's, the checks frame_checks.h's; this puts the report together.
#pragma once

#include <glm/glm.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "observe/frame_log.h"
#include "observe/solid_call.h"
#include "snap/report/drawing_state.h"
#include "snap/report/matrix_chain.h"
#include "snap/report/screen_rect.h"

// Modelling calls made with GL_PROJECTION current after the projection's own setup and still in the
// projection when a solid was drawn, and where the solid lands through them: before the camera, in eye
// space, where the solid's modelview does not say.
struct ThroughProjection {
    // In order; `after` is where the solid would land with the calls up to this one and its modelview
    // the camera alone: world_from_eye x the calls x inverse(world_from_eye).
    std::vector<ChainEntry> calls;
    std::optional<ChainEntry> mode_call;  // The glMatrixMode(GL_PROJECTION) the first call was made under.
    // The glMatrixMode that left the projection after the last call; nothing: not before the solid.
    std::optional<ChainEntry> undone_at;
    glm::dmat4 landed{1.0};          // inverse(camera) x the calls x modelview.
    glm::dmat4 world_from_eye{1.0};  // inverse(camera), the identity without one.
};

struct SolidReport {
    std::string kind;
    std::vector<SolidParameter> parameters;  // As the call gave them, "size" first where the shape has one.
    int depth = 0;                           // Modelview stack depth at the call, 1 with nothing pushed.
    std::array<float, 4> colour{};           // The current colour at the call, RGBA from 0 to 1.
    bool lit = false;                        // Whether lighting was on at the call.
    glm::dmat4 model{1.0};                   // inverse(camera) x modelview; the modelview with no camera.
    // The middle of its own box where the solid lands (through the model matrix, or the matrix it lands
    // at through the projection), not its own origin: for a cone or a cylinder halfway up its axis, for a
    // teapot a little off its origin towards the spout. The box likewise.
    glm::dvec3 centre{0.0};
    glm::dvec3 low{0.0};  // World-space box: its own box's corners through the model.
    glm::dvec3 high{0.0};
    std::optional<ScreenRect> screen;  // Nothing when no part of it is in front of the eye and in the window.
    ChainStart chain_start = ChainStart::kCamera;
    std::vector<ChainEntry> chain;  // The modelview calls in effect, from chain_start on.
    std::optional<ThroughProjection> through_projection;  // Nothing: its modelview says where it lands.
};

struct PrimitiveReport {
    std::string mode;  // "GL_LINES", ...
    int vertices = 0;
};

struct CheckReport {
    std::string name;
    bool ok = true;
    std::string detail;  // One line, no full stop.
    bool fact = false;   // Always ok: something the frame shows about its scene, not a check it passes.
};

// A light left on at the end of the frame.
struct LightReport {
    int number = 0;            // 0 for GL_LIGHT0.
    glm::dvec4 position{0.0};  // In world coordinates where there is a camera, else in eye space.
};

// What the tool running the frame knows beside the logs.
struct FrameFacts {
    int test_number = 0;
    int frame = 1;
    int swaps = 0;
    bool posted_redisplay = false;
    int window_width = 800;
    int window_height = 600;
    // The stacks' depths at the start and the end of frame 1, which tell how a stack grows from frame
    // to frame; nothing when frame 1 was not watched.
    std::optional<StackDepths> first_frame_start;
    std::optional<StackDepths> first_frame_end;
};

// A glPushMatrix of the modelview that the frame never popped, the calls made after it on its level
// and so left on the stack, and the solids drawn after its own first one that still have them.
struct UnpoppedPush {
    ChainEntry push;                       // No `after`.
    std::vector<ChainEntry> left_on;       // In order; no `after`.
    std::vector<std::size_t> leaked_into;  // Solid numbers, from 1.
};

// A classic mistake the frame shows by itself, named by its code in the catalogue of mistakes.
struct FoundMistake {
    std::string code;                 // "projection-mode": what --why takes.
    std::string sentence;             // Ends with the code in brackets.
    std::vector<std::string> lines;   // The learner's lines it names, "src/scenes/display.cpp:118".
    std::vector<std::size_t> solids;  // The solids it moves, from 1.
};

struct FrameReport {
    int test_number = 0;
    int frame = 1;
    int swaps = 0;                     // How often the frame called glutSwapBuffers.
    std::optional<glm::dmat4> camera;  // Nothing: no gluLookAt, and the matrices are eye-space ones.
    // The frame's state at its end. Each is nothing where it is not known: a frame that ended inside
    // a glBegin/glEnd block, or a report saved before these were reported.
    std::optional<glm::dmat4> projection;
    // The projection's own setup (its last load, glOrtho, glFrustum or gluPerspective) without the
    // modelling calls still in it at the end, which the solids' landing matrices hold instead; nothing
    // when no such call is left in it, or when they cannot be undone (a scale by 0).
    std::optional<glm::dmat4> projection_setup;
    std::optional<std::array<int, 4>> viewport;  // x, y, width, height.
    std::optional<std::vector<LightReport>> lights;
    std::optional<std::array<float, 4>> clear_colour;
    std::vector<SolidReport> solids;
    std::vector<PrimitiveReport> primitives;
    std::vector<CheckReport> checks;
    std::vector<UnpoppedPush> unpopped_pushes;
    std::vector<FoundMistake> mistakes;  // Found by the comparison stage's catalogue; empty until then.
    DrawingStates drawing;               // The state each solid and block was drawn with.
    int window_width = 800;
    int window_height = 600;
    bool line_information = true;  // False: the build has none, and no chain entry has a source.
    std::string printed;           // What the scene wrote to standard output in frames printed_from to this.
    int printed_from = 1;          // 1, or in a range of reports the frame after the report before.

    bool AllPassed() const;
};

// Check names, as the report and its JSON give them.
inline constexpr char kStacksBalancedCheck[] = "stacks balanced";
inline constexpr char kNoGlErrorCheck[] = "no GL error";
inline constexpr char kClearedCheck[] = "cleared before drawing";
inline constexpr char kSwappedOnceCheck[] = "swapped once";
inline constexpr char kAnimatedCheck[] = "animated or still";
inline constexpr char kChainCheck[] = "chain explains the matrix";
inline constexpr char kModelviewModeCheck[] = "modelview calls in modelview mode";

// Where a call was made, "src/scenes/display.cpp:118", from the address inside its call instruction;
// nothing when unknown.
using SourceOf = std::function<std::optional<std::string>(std::uintptr_t address)>;

// Without `source_of`, no chain entry has a source.
FrameReport BuildFrameReport(const FrameFacts& facts, const std::vector<SolidCall>& solids,
                             const FrameLog& log, const SourceOf& source_of = {});

// Whether the frame drew anything at all: a solid, a block, a clear or a swap.
bool FrameDrewAnything(const FrameFacts& facts, const std::vector<SolidCall>& solids, const FrameLog& log);
