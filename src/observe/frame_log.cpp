#include "observe/frame_log.h"

#include <GL/gl.h>

#include <cstdio>
#include <utility>

namespace {

struct NamedError {
    GLenum code;
    const char* name;
};

constexpr NamedError kErrorNames[] = {
    {GL_INVALID_ENUM, "GL_INVALID_ENUM"},           {GL_INVALID_VALUE, "GL_INVALID_VALUE"},
    {GL_INVALID_OPERATION, "GL_INVALID_OPERATION"}, {GL_STACK_OVERFLOW, "GL_STACK_OVERFLOW"},
    {GL_STACK_UNDERFLOW, "GL_STACK_UNDERFLOW"},     {GL_OUT_OF_MEMORY, "GL_OUT_OF_MEMORY"},
    {0x0506, "GL_INVALID_FRAMEBUFFER_OPERATION"},  // Not in every gl.h.
};

constexpr const char* kModeNames[] = {
    "GL_POINTS",         "GL_LINES",        "GL_LINE_LOOP", "GL_LINE_STRIP", "GL_TRIANGLES",
    "GL_TRIANGLE_STRIP", "GL_TRIANGLE_FAN", "GL_QUADS",     "GL_QUAD_STRIP", "GL_POLYGON",
};

// A lost context can keep returning an error; a frame never holds more distinct ones than this.
constexpr int kMostErrorsPerCheck = 16;

// While a block that was logged is open, it is the last entry of log.blocks; vertices, a nested
// glBegin and the closing glEnd are all filed there.
struct LogState {
    FrameLog log;
    bool active = false;
    bool in_block = false;                       // Followed on every frame, logged or not.
    std::string previous = "the frame's start";  // The last observed call whose errors were read.
    SolidCounter solids_drawn = nullptr;
};

// Kept apart from LogState because it works whether or not a frame is being logged, and
// BeginFrameLog leaves it alone.
void (*clear_listener)(unsigned int mask) = nullptr;

LogState& State() {
    static LogState state;
    return state;
}

// Reads every pending error and files it under `where`; returns whether any of them is `code`.
bool CollectErrors(const std::string& where, unsigned int code = GL_NO_ERROR, bool* any = nullptr) {
    bool found = false;
    for (int i = 0; i < kMostErrorsPerCheck; ++i) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR) break;
        State().log.errors.push_back({error, where});
        // With the default code this stays false, since GL_NO_ERROR has already ended the loop.
        // Callers that want to know of any error at all pass `any`, which is only ever set to
        // true, so they must start it at false.
        found = found || error == code;
        if (any != nullptr) *any = true;
    }
    return found;
}

// Whether this call is logged: a frame is being logged and no block is open. Errors pending from
// calls since the previous observed one are filed between the two.
bool StartObserved(const std::string& name) {
    LogState& state = State();
    if (!state.active || state.in_block) return false;
    // This has to empty GL's error flags before the real call runs, or an older error would be
    // blamed on that call.
    CollectErrors("between " + state.previous + " and " + name);
    return true;
}

// Whether GL only compiles calls into a display list now, without running them.
bool OnlyCompiling() {
    GLint list = 0;
    glGetIntegerv(GL_LIST_INDEX, &list);
    // Index 0 means no list is being built. A list opened with GL_COMPILE_AND_EXECUTE gives false
    // below, because its calls take effect at once.
    if (list == 0) return false;
    GLint mode = 0;
    glGetIntegerv(GL_LIST_MODE, &mode);
    return mode == GL_COMPILE;
}

void FinishObserved(const std::string& name) {
    CollectErrors("at " + name);
    State().previous = name;
}

const char* StackName(GLint mode) {
    switch (mode) {
        case GL_MODELVIEW:
            return "modelview";
        case GL_PROJECTION:
            return "projection";
        case GL_TEXTURE:
            return "texture";
        default:
            return "colour";
    }
}

StackDepths ReadDepths() {
    StackDepths depths;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depths.modelview);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depths.projection);
    return depths;
}

std::size_t SolidsSoFar() { return State().solids_drawn == nullptr ? 0 : State().solids_drawn(); }

// A return address less one: inside the call instruction, so that its line is the call's own even
// when the call is the last thing on its line.
std::uintptr_t CallSite(const void* return_address) {
    // A call of five bytes at 0x1000 returns to 0x1005, and 0x1004 still lies within it. Null
    // stays 0, the mark for unknown, instead of wrapping round to the highest address.
    return return_address == nullptr ? 0 : reinterpret_cast<std::uintptr_t>(return_address) - 1;
}

std::string Hexadecimal(unsigned int code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", code);
    return text;
}

// The lights a frame left on, where GL keeps them, and the colour the next clear fills with.
void ReadLightsAndClearColour(FrameLog* log) {
    constexpr int kLights = 8;  // GL_LIGHT0 to GL_LIGHT7, the ones every implementation has.
    log->lights_on.clear();
    for (int number = 0; number < kLights; ++number) {
        const auto light = static_cast<GLenum>(GL_LIGHT0 + number);
        if (glIsEnabled(light) != GL_TRUE) continue;
        LightState state;
        state.number = number;
        glGetLightfv(light, GL_POSITION, state.position.data());
        log->lights_on.push_back(state);
    }
    std::array<float, 4> clear_colour{};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_colour.data());
    log->clear_colour = clear_colour;
}

}  // namespace

void BeginFrameLog(SolidCounter solids_drawn) {
    LogState& state = State();
    state.log = FrameLog{};
    state.solids_drawn = solids_drawn;
    state.previous = "the frame's start";
    state.active = true;
    // A block left open by an earlier frame forbids every read below, so at_start keeps its zeros
    // and the modelview its identity. Logging is already on and picks up once that block's glEnd
    // has come.
    if (state.in_block) {
        state.log.began_inside_block = true;
        return;
    }
    // Empties the error flags without filing them. The bound ends the loop even if the context
    // returns an error for ever.
    for (int i = 0; i < kMostErrorsPerCheck && glGetError() != GL_NO_ERROR; ++i) {
    }
    state.log.at_start = ReadDepths();
    glGetFloatv(GL_MODELVIEW_MATRIX, state.log.modelview_at_start.data());
}

void EndFrameLog() {
    LogState& state = State();
    // A second call changes nothing, so the finished log stays as it is until the next
    // BeginFrameLog.
    if (!state.active) return;
    state.active = false;
    if (state.in_block) {
        state.log.ended_inside_block = true;
        return;
    }
    // Pending errors are filed before the queries below, so that none of the queries can add to
    // them.
    CollectErrors("between " + state.previous + " and the frame's end");
    state.log.at_end = ReadDepths();
    std::array<double, 16> projection{};
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    state.log.projection = projection;
    std::array<int, 4> viewport{};
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    state.log.viewport = viewport;
    ReadLightsAndClearColour(&state.log);
}

// The reference is to the one static log, which the next BeginFrameLog overwrites in place; copy
// it to compare two frames.
const FrameLog& LoggedFrame() { return State().log; }

void ObserveLookAt(void (*real)(double, double, double, double, double, double, double, double, double),
                   const std::array<double, 9>& a, const void* return_address) {
    const MatrixCallStart start = StartMatrixCall("gluLookAt");
    real(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8]);
    if (!start.observed) return;
    FrameLog& log = State().log;
    ++log.look_ats;
    // A gluLookAt made on another matrix doesn't count as the camera, and later ones don't replace
    // the first. The matrix is read after the real call, so it includes whatever the modelview
    // held before.
    if (!log.camera && start.mode == GL_MODELVIEW) {
        std::array<float, 16> camera{};
        glGetFloatv(GL_MODELVIEW_MATRIX, camera.data());
        log.camera = camera;
        // Taken before FinishMatrixCall appends the entry: with three calls logged so far this
        // stores 3, the index this gluLookAt is about to get.
        log.camera_call = log.matrix_calls.size();
    }
    FinishMatrixCall(start, "gluLookAt", {a.begin(), a.end()}, return_address);
}

void ObserveBegin(void (*real)(unsigned int), unsigned int mode) {
    LogState& state = State();
    if (state.in_block) {
        if (state.active && !state.log.blocks.empty()) state.log.blocks.back().nested_begin = true;
        real(mode);
        return;
    }
    if (StartObserved("glBegin(" + PrimitiveModeName(mode) + ")")) {
        PrimitiveBlock block;
        block.mode = mode;
        block.solids_before = State().solids_drawn();
        state.log.blocks.push_back(block);
        TakeTranslucentColourNoted();  // The colour in force now is read; only those given inside count.
        state.log.block_states.push_back(ReadDrawState(BlockDrawnAs(mode)));
    }
    state.in_block = true;
    real(mode);
}

void ObserveEnd(void (*real)()) {
    LogState& state = State();
    if (!state.in_block) {
        const bool observed = StartObserved("glEnd");
        real();
        if (observed) FinishObserved("glEnd without glBegin");
        return;
    }
    real();
    state.in_block = false;
    if (!state.active || state.log.blocks.empty() || state.log.blocks.back().closed) return;
    PrimitiveBlock& block = state.log.blocks.back();
    block.closed = true;
    // GL's state cannot change inside the block but for its colours: read again knowing of them.
    if (TakeTranslucentColourNoted() && state.log.block_states.size() == state.log.blocks.size())
        state.log.block_states.back() = ReadDrawState(BlockDrawnAs(block.mode), true);
    std::string name = "glBegin(" + PrimitiveModeName(block.mode) + ") ... glEnd";
    CollectErrors(block.nested_begin ? "in " + name + ", which holds a second glBegin" : "in " + name);
    state.previous = name;
}

void ObserveVertex() {
    LogState& state = State();
    if (state.active && state.in_block && !state.log.blocks.empty()) ++state.log.blocks.back().vertices;
}

void ObserveMatrixStack(void (*real)(), bool push, const void* return_address) {
    const char* name = push ? "glPushMatrix" : "glPopMatrix";
    // StartObserved runs even while a list is being compiled, so pending errors are still filed;
    // only the call itself goes unlogged.
    const bool observed = StartObserved(name) && !OnlyCompiling();
    GLint mode = 0;
    if (observed) glGetIntegerv(GL_MATRIX_MODE, &mode);
    real();
    if (!observed) return;
    const GLenum fault = push ? GL_STACK_OVERFLOW : GL_STACK_UNDERFLOW;
    bool raised = false;
    // Popping a modelview stack of depth 1 raises GL_STACK_UNDERFLOW: it is filed as an error, as
    // the fault {"modelview", false}, and as a matrix call with raised_error true. Any other error
    // sets only `raised`.
    if (CollectErrors(std::string("at ") + name, fault, &raised))
        State().log.stack_faults.push_back({StackName(mode), push});
    State().log.matrix_calls.push_back({name,
                                        {},
                                        static_cast<unsigned int>(mode),
                                        CallSite(return_address),
                                        State().solids_drawn(),
                                        raised});
    State().previous = name;
}

MatrixCallStart StartMatrixCall(const char* name) {
    MatrixCallStart start;
    // A call compiled into a display list changes nothing yet; when the list runs, no wrapper sees it.
    start.observed = StartObserved(name) && !OnlyCompiling();
    if (!start.observed) return start;
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    // Read before the real call, so a glMatrixMode is logged with the mode it leaves; the new one
    // is its argument.
    start.mode = static_cast<unsigned int>(mode);
    return start;
}

// Call this only when start.observed is true and straight after the real call, or errors of other
// calls would be put down to this one.
void FinishMatrixCall(const MatrixCallStart& start, const char* name, std::vector<double> arguments,
                      const void* return_address) {
    bool raised = false;
    CollectErrors(std::string("at ") + name, GL_NO_ERROR, &raised);
    State().log.matrix_calls.push_back(
        {name, std::move(arguments), start.mode, CallSite(return_address), SolidsSoFar(), raised});
    State().previous = name;
}

void SetClearListener(void (*listener)(unsigned int mask)) { clear_listener = listener; }

void ObserveClear(void (*real)(unsigned int), unsigned int mask) {
    const bool observed = StartObserved("glClear");
    // Runs before the real clear, while the picture about to be wiped is still there.
    if (clear_listener != nullptr && !State().in_block) clear_listener(mask);
    real(mask);
    if (!observed) return;
    FrameLog& log = State().log;
    // No block is open here, so the block count covers finished blocks only.
    log.clears.push_back({mask, State().solids_drawn(), log.blocks.size()});
    FinishObserved("glClear");
}

void ObserveSolidState(std::string_view kind) {
    LogState& state = State();
    if (!state.active) return;
    state.log.solid_states.push_back(state.in_block ? DrawState{} : ReadDrawState(SolidDrawnAs(kind)));
}

std::string GlErrorName(unsigned int code) {
    for (const NamedError& named : kErrorNames) {
        if (named.code == code) return named.name;
    }
    return Hexadecimal(code);
}

std::string PrimitiveModeName(unsigned int mode) {
    // GL_POINTS is 0 and GL_POLYGON 9: the mode is the index.
    if (mode < sizeof kModeNames / sizeof kModeNames[0]) return kModeNames[mode];
    // Mode 12 comes out as 0x000C.
    return Hexadecimal(mode);
}
