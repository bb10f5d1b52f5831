// What one frame did besides drawing solids: its camera, its glBegin/glEnd blocks, its clears, its
// matrix pushes and pops, and the GL errors it raised, each with the observed calls around it. Filled
// by the wrappers in frame_wrappers.cpp between BeginFrameLog and EndFrameLog; outside that window
// the wrappers only forward. The swap is not observed here: the tool that runs the frame counts it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "observe/draw_state.h"

// One glBegin ... glEnd block.
struct PrimitiveBlock {
    unsigned int mode = 0;          // The glBegin argument, GL_LINES and so on.
    int vertices = 0;               // glVertex calls inside the block.
    bool closed = false;            // Whether its glEnd came.
    bool nested_begin = false;      // Whether another glBegin came inside it (a GL error).
    std::size_t solids_before = 0;  // How many solids were drawn before the block began.
};

// One glClear.
struct ClearCall {
    unsigned int mask = 0;  // GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, ...
    std::size_t solids_before = 0;
    std::size_t blocks_before = 0;
};

// A glPushMatrix the stack had no room for, or a glPopMatrix with nothing left to pop.
struct StackFault {
    std::string stack;      // "modelview", "projection", "texture" or "colour".
    bool overflow = false;  // False: underflow.
};

// One GL error and where it was found: "at glPopMatrix" when the observed call raised it, or the two
// observed calls between which some call raised it, "between glClear and glPushMatrix".
struct GlErrorSeen {
    unsigned int code = 0;
    std::string where;
};

// One call that changes a matrix or chooses which one the next calls change: glMatrixMode,
// glLoadIdentity, glLoadMatrix*, glMultMatrix*, glTranslate*, glRotate*, glScale*, glPushMatrix,
// glPopMatrix, gluLookAt, gluPerspective, glOrtho, glFrustum, and their transpose forms.
struct MatrixCall {
    std::string name;               // "glTranslatef", "gluLookAt", ...
    std::vector<double> arguments;  // As passed; a matrix as its 16 numbers row by row.
    unsigned int mode = 0;          // GL_MATRIX_MODE when it was issued.
    std::uintptr_t address = 0;     // Inside the instruction that made the call; 0 when unknown.
    std::size_t solids_before = 0;  // How many solids were drawn before it.
    bool raised_error = false;      // A call that raises an error changes nothing.
};

// One of GL_LIGHT0 to GL_LIGHT7 at the end of a frame.
struct LightState {
    int number = 0;                   // 0 for GL_LIGHT0.
    std::array<float, 4> position{};  // GL_POSITION as GL keeps it, in eye coordinates.
};

// The depths of the matrix stacks, as GL_*_STACK_DEPTH reads them.
struct StackDepths {
    int modelview = 0;
    int projection = 0;
};

struct FrameLog {
    // The modelview right after the frame's first gluLookAt made with the modelview matrix current,
    // column-major; nothing if there was none.
    std::optional<std::array<float, 16>> camera;
    std::optional<std::size_t> camera_call;  // That gluLookAt's place in matrix_calls.
    int look_ats = 0;                        // Every gluLookAt of the frame.
    std::vector<PrimitiveBlock> blocks;
    std::vector<ClearCall> clears;
    std::vector<StackFault> stack_faults;
    std::vector<GlErrorSeen> errors;
    std::vector<MatrixCall> matrix_calls;  // In the order they were issued.
    StackDepths at_start;
    std::array<float, 16> modelview_at_start{1, 0, 0, 0, 0, 1, 0, 0,
                                             0, 0, 1, 0, 0, 0, 0, 1};  // Column-major.
    // Read when the frame ends outside a glBegin/glEnd block; inside one, reading is itself an error.
    std::optional<StackDepths> at_end;
    std::optional<std::array<double, 16>> projection;  // GL_PROJECTION_MATRIX at the end, column-major.
    std::optional<std::array<int, 4>> viewport;        // GL_VIEWPORT at the end: x, y, width, height.
    std::vector<LightState> lights_on;                 // The lights enabled at the end, rising.
    std::optional<std::array<float, 4>> clear_colour;  // GL_COLOR_CLEAR_VALUE at the end.
    bool began_inside_block = false;  // A block left open by an earlier frame: nothing read at the start.
    bool ended_inside_block = false;
    // The state each solid and each block was drawn with, in drawing order, one a solid and one a
    // block; empty for one drawn inside a block, where GL cannot be asked.
    std::vector<DrawState> solid_states;
    std::vector<DrawState> block_states;
};

// How many solids the frame has drawn so far, for placing blocks and clears among them.
using SolidCounter = std::size_t (*)();

// Drops errors left from before, notes the stack depths and starts logging. Needs a current GL
// context, outside any glBegin/glEnd block.
void BeginFrameLog(SolidCounter solids_drawn);
// Stops logging: collects errors still pending and reads the stacks, projection and viewport.
void EndFrameLog();
const FrameLog& LoggedFrame();

// The wrappers' side: each runs the real call and logs it while a frame is being logged; otherwise it
// only forwards (the glBegin/glEnd nesting is followed always, so a log never starts mid-block
// unknowingly). Errors are read only outside glBegin/glEnd blocks.
void ObserveLookAt(void (*real)(double, double, double, double, double, double, double, double, double),
                   const std::array<double, 9>& arguments, const void* return_address);
void ObserveBegin(void (*real)(unsigned int), unsigned int mode);
void ObserveEnd(void (*real)());
void ObserveVertex();
void ObserveMatrixStack(void (*real)(), bool push, const void* return_address);
void ObserveClear(void (*real)(unsigned int), unsigned int mask);
// Notes the state a solid of this kind is drawn with, while a frame is logged: the solid recorder
// calls it for each solid it records.
void ObserveSolidState(std::string_view kind);

// The other matrix calls, in two halves around the real call, so that a frame not logged costs no
// copy of the arguments: StartMatrixCall before it, and FinishMatrixCall after it when observed.
// The return address is the wrapper's own (__builtin_return_address(0)).
struct MatrixCallStart {
    bool observed = false;
    unsigned int mode = 0;  // GL_MATRIX_MODE before the call.
};
MatrixCallStart StartMatrixCall(const char* name);
void FinishMatrixCall(const MatrixCallStart& start, const char* name, std::vector<double> arguments,
                      const void* return_address);

// Told of every glClear made outside a glBegin/glEnd block, logged or not, just before it reaches GL:
// the tool that runs the frames learns which frames draw over the last one. None by default.
void SetClearListener(void (*listener)(unsigned int mask));

// "GL_INVALID_OPERATION", "GL_STACK_OVERFLOW", ...; the number in hexadecimal for codes not named.
std::string GlErrorName(unsigned int code);
// "GL_LINES", "GL_TRIANGLE_FAN", ...; the number for modes not named.
std::string PrimitiveModeName(unsigned int mode);
