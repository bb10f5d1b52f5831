/*
 * Replays a frame's logged matrix calls to tell, for each solid, which calls made its modelview
 * and which modelling calls sat in its projection. A table gives a call name its effect and a
 * function that turns arguments into a matrix; one pass over the log looks calls up there and
 * feeds two stacks, one of modelview levels and one of projection levels. Solids drawn ahead of a
 * call are recorded from the tops of both stacks before that call takes effect, so log order ties
 * solids to matrices. CallMatrix reads the same table, so its matrices agree with the replay's.
 */
#include "snap/report/matrix_chain.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cstdio>
#include <string_view>

#include "snap/report/gl_values.h"

namespace {

// What a call does to the current matrix.
enum class Effect {
    kNone,      // glMatrixMode.
    kPush,      // glPushMatrix.
    kPop,       // glPopMatrix.
    kLoad,      // Replaces the matrix: glLoadIdentity, glLoadMatrix*, glLoadTransposeMatrix*.
    kMultiply,  // Multiplies it on the right, as every other call does.
};

using MatrixOf = glm::dmat4 (*)(const std::vector<double>& a);

struct CallKind {
    std::string_view name;
    Effect effect;
    // Also splits the calls made on the projection: true marks a modelling call to keep, false on
    // a multiply (glOrtho, glFrustum, gluPerspective) marks setup that starts the list anew.
    bool modelview_only;  // A modelview call: wrong while another matrix is current.
    MatrixOf matrix;
};

glm::dmat4 Identity(const std::vector<double>& /*a*/) { return glm::dmat4(1.0); }

// GLM indexes the column first, so a[3], the end of the first row, lands in matrix[3][0], the x
// translation. Any count but 16 gives the identity.
glm::dmat4 RowByRow(const std::vector<double>& a) {
    glm::dmat4 matrix(1.0);
    if (a.size() != 16) return matrix;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            matrix[column][row] = a[static_cast<std::size_t>(row) * 4 + static_cast<std::size_t>(column)];
    }
    return matrix;
}

glm::dmat4 Translation(const std::vector<double>& a) {
    return glm::translate(glm::dmat4(1.0), {a[0], a[1], a[2]});
}

// The angle a[0] is in degrees. A zero axis has to return early, since normalizing it would divide
// by zero and fill the matrix with NaN.
glm::dmat4 Rotation(const std::vector<double>& a) {
    const glm::dvec3 axis{a[1], a[2], a[3]};
    if (glm::length(axis) == 0.0) return glm::dmat4(1.0);  // GL leaves the matrix as it is.
    return glm::rotate(glm::dmat4(1.0), glm::radians(a[0]), glm::normalize(axis));
}

glm::dmat4 Scaling(const std::vector<double>& a) { return glm::scale(glm::dmat4(1.0), {a[0], a[1], a[2]}); }

glm::dmat4 LookAt(const std::vector<double>& a) {
    return glm::lookAt(glm::dvec3{a[0], a[1], a[2]}, {a[3], a[4], a[5]}, {a[6], a[7], a[8]});
}

glm::dmat4 Ortho(const std::vector<double>& a) { return glm::ortho(a[0], a[1], a[2], a[3], a[4], a[5]); }
glm::dmat4 Frustum(const std::vector<double>& a) { return glm::frustum(a[0], a[1], a[2], a[3], a[4], a[5]); }
glm::dmat4 Perspective(const std::vector<double>& a) {
    return glm::perspective(glm::radians(a[0]), a[1], a[2], a[3]);
}

// Every call the frame log holds, with its argument count checked by the wrappers that file it.
const CallKind kCallKinds[] = {
    {"glMatrixMode", Effect::kNone, false, Identity},
    {"glPushMatrix", Effect::kPush, false, Identity},
    {"glPopMatrix", Effect::kPop, false, Identity},
    {"glLoadIdentity", Effect::kLoad, false, Identity},
    {"glLoadMatrixf", Effect::kLoad, false, RowByRow},
    {"glLoadMatrixd", Effect::kLoad, false, RowByRow},
    {"glLoadTransposeMatrixf", Effect::kLoad, false, RowByRow},
    {"glLoadTransposeMatrixd", Effect::kLoad, false, RowByRow},
    {"glMultMatrixf", Effect::kMultiply, true, RowByRow},
    {"glMultMatrixd", Effect::kMultiply, true, RowByRow},
    {"glMultTransposeMatrixf", Effect::kMultiply, true, RowByRow},
    {"glMultTransposeMatrixd", Effect::kMultiply, true, RowByRow},
    {"glTranslatef", Effect::kMultiply, true, Translation},
    {"glTranslated", Effect::kMultiply, true, Translation},
    {"glRotatef", Effect::kMultiply, true, Rotation},
    {"glRotated", Effect::kMultiply, true, Rotation},
    {"glScalef", Effect::kMultiply, true, Scaling},
    {"glScaled", Effect::kMultiply, true, Scaling},
    {"gluLookAt", Effect::kMultiply, true, LookAt},
    {"glOrtho", Effect::kMultiply, false, Ortho},
    {"glFrustum", Effect::kMultiply, false, Frustum},
    {"gluPerspective", Effect::kMultiply, false, Perspective},
};

// Matches the whole name exactly; null for a name the table lacks, which the replay skips and
// CallMatrix treats as the identity.
const CallKind* KindOf(const std::string& call) {
    const auto kind = std::find_if(std::begin(kCallKinds), std::end(kCallKinds),
                                   [&](const CallKind& entry) { return entry.name == call; });
    return kind == std::end(kCallKinds) ? nullptr : kind;
}

// One level of the modelview stack: the chain that made it.
struct Level {
    SolidChain chain;
    // The matrix the chain starts from, kept apart from the product of the calls since, so that
    // base * product is the modelview. After a load the base is the identity and the loaded matrix
    // opens the product.
    glm::dmat4 base{1.0};
    glm::dmat4 product{1.0};
    bool known = true;  // False for a level pushed by an earlier frame.
};

// Copies the level, so later calls on the stack leave a solid's recorded chain unchanged.
SolidChain Finished(const Level& level) {
    SolidChain chain = level.chain;
    if (level.known) chain.modelview = level.base * level.product;
    return chain;
}

}  // namespace

glm::dmat4 FromColumnMajor(const std::array<float, 16>& values) {
    glm::dmat4 matrix(1.0);
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row)
            matrix[column][row] =
                values[static_cast<std::size_t>(column) * 4 + static_cast<std::size_t>(row)];
    }
    return matrix;
}

glm::dmat4 CallMatrix(const std::string& call, const std::vector<double>& arguments) {
    const CallKind* kind = KindOf(call);
    return kind == nullptr ? glm::dmat4(1.0) : kind->matrix(arguments);
}

std::string MatrixModeName(unsigned int mode) {
    constexpr std::pair<unsigned int, const char*> kNames[] = {{kModelviewMode, "GL_MODELVIEW"},
                                                               {kProjectionMode, "GL_PROJECTION"},
                                                               {0x1702, "GL_TEXTURE"},
                                                               {0x1800, "GL_COLOR"}};
    for (const auto& [code, name] : kNames) {
        if (code == mode) return name;
    }
    // At least four digits: mode 5 gives "0x0005". A 32-bit value needs 10 characters and the
    // terminator, which fits.
    char text[16];
    std::snprintf(text, sizeof text, "0x%04X", mode);
    return text;
}

// The projection stack as far as modelling calls on it go: each level holds those made since the
// projection's own setup.
class ProjectionReplay {
public:
    // At least one level, so that back() is valid even for a logged depth of 0.
    explicit ProjectionReplay(int depth) : stack_(static_cast<std::size_t>(std::max(depth, 1))) {}

    // Needs the glMatrixMode calls as well as the projection's own, in log order; for a
    // glMatrixMode, call.mode is the mode it switches away from.
    void Follow(const MatrixCall& call, const CallKind& kind, std::size_t index) {
        if (call.name == "glMatrixMode" && !call.arguments.empty()) {
            const bool to_projection = static_cast<unsigned int>(call.arguments[0]) == kProjectionMode;
            if (to_projection) mode_call_ = index;
            // Set on the switch out of the projection and not by later ones: with projection to
            // modelview at call 9 and modelview to texture at call 12, it stays 9.
            if (!to_projection && call.mode == kProjectionMode) left_at_ = index;
            if (to_projection) left_at_.reset();
            return;
        }
        if (call.mode != kProjectionMode) return;
        ProjectionCalls& top = stack_.back();
        if (kind.effect == Effect::kPush) {
            stack_.push_back(top);
        } else if (kind.effect == Effect::kPop) {
            if (stack_.size() > 1) stack_.pop_back();
        } else if (kind.effect == Effect::kLoad || !kind.modelview_only) {
            top = ProjectionCalls{};
        } else {
            // Taken for the first entry alone, so leaving the projection and coming back to add
            // more keeps the switch that began the list.
            if (top.entries.empty()) top.mode_call = mode_call_;
            top.entries.push_back({call.name, call.arguments, call.address, std::nullopt, std::nullopt});
        }
    }

    ProjectionCalls AtSolid() const {
        ProjectionCalls calls = stack_.back();
        if (!calls.entries.empty()) calls.undone_at = left_at_;
        return calls;
    }

private:
    std::vector<ProjectionCalls> stack_;
    std::optional<std::size_t> mode_call_;
    std::optional<std::size_t> left_at_;
};

ChainReplay ReplayChains(const FrameLog& log, std::size_t solid_count) {
    ChainReplay replay;
    ProjectionReplay projection(log.at_start.projection);
    // The stack as the frame found it: levels below the top were pushed by earlier frames.
    Level earlier;
    earlier.known = false;
    earlier.chain.start = ChainStart::kEarlier;
    std::vector<Level> stack(static_cast<std::size_t>(std::max(log.at_start.modelview, 1)), earlier);
    // With a starting depth of 3, two levels are unknown and the third, the top, starts from the
    // logged modelview. Popping below it reaches an unknown level, which stays so until a load or
    // the camera replaces it.
    stack.back() = Level{};
    stack.back().base = FromColumnMajor(log.modelview_at_start);

    // Records solids until `count` are held, both lists growing in step. With one recorded and a
    // call whose solids_before is 2, the second solid gets the stacks as they stand before that
    // call.
    const auto solids_up_to = [&](std::size_t count) {
        while (replay.solids.size() < std::min(count, solid_count)) {
            replay.solids.push_back(Finished(stack.back()));
            replay.projections.push_back(projection.AtSolid());
        }
    };
    for (std::size_t i = 0; i < log.matrix_calls.size(); ++i) {
        const MatrixCall& call = log.matrix_calls[i];
        solids_up_to(call.solids_before);
        const CallKind* kind = KindOf(call.name);
        // GL ignores a call that raises an error.
        if (kind == nullptr || call.raised_error) continue;
        // Must come before the skip below, because the projection replay needs the glMatrixMode
        // calls that the modelview stack ignores.
        projection.Follow(call, *kind, i);
        if (kind->effect == Effect::kNone) continue;
        if (call.mode != kModelviewMode) {
            if (kind->modelview_only) replay.off_mode_calls.push_back(i);
            continue;
        }
        ChainEntry entry{call.name, call.arguments, call.address, std::nullopt, std::nullopt};
        Level& top = stack.back();
        if (kind->effect == Effect::kPush) {
            // The copy may reallocate the vector, so `top` must not be used after this.
            stack.push_back(top);
        } else if (kind->effect == Effect::kPop) {
            if (stack.size() > 1) stack.pop_back();
        } else if (log.camera && log.camera_call == i) {
            // The logged camera already holds the whole modelview after this call, so earlier
            // entries go and the call itself is not added. This makes an unknown level known.
            top = Level{};
            top.chain.start = ChainStart::kCamera;
            top.base = FromColumnMajor(*log.camera);
        } else if (kind->effect == Effect::kLoad) {
            top = Level{};
            top.chain.start = ChainStart::kLoad;
            top.product = kind->matrix(call.arguments);
            entry.after = top.product;
            top.chain.entries.push_back(entry);
        } else {
            top.product = top.product * kind->matrix(call.arguments);
            // Multiplying on the right makes the latest call act on a vertex first: after a
            // translate by 1 in x and a scale by 2, x = 1 lands at 3.
            if (top.known) entry.after = top.base * top.product;
            top.chain.entries.push_back(entry);
        }
    }
    // Solids drawn after the last matrix call have no later call to trigger their recording.
    solids_up_to(solid_count);
    replay.at_end = projection.AtSolid();
    return replay;
}
