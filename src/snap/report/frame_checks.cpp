/*
 * Judges one frame from its log and the solids worked out from it, giving a list of named results,
 * each with a pass or fail and a sentence of detail. The checks are independent of each other and
 * change none of their inputs, so their order matters only to whoever reads the list. Most gather
 * fault texts and join them, and an empty list of faults means a pass. The stack check goes
 * furthest: it compares depths, names the pushes left open and uses frame 1's growth to tell when
 * a stack first became full. The chain check compares matrices element by element against a
 * rounding bound.
 */
#include "snap/report/frame_checks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "snap/report/chain_rounding.h"
#include "snap/report/gl_values.h"
#include "snap/report/report_format.h"
#include "snap/report/report_text.h"

namespace {

// Equal depths are told once: "modelview depth 1 at start and end", against "modelview depth 1 at
// start, 3 at end".
std::string StackDetail(const char* stack, int start, int end) {
    if (start == end) return std::string(stack) + " depth " + std::to_string(start) + " at start and end";
    return std::string(stack) + " depth " + std::to_string(start) + " at start, " + std::to_string(end) +
           " at end";
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string joined;
    for (const std::string& part : parts) joined += (joined.empty() ? "" : "; ") + part;
    return joined;
}

// For a frame with a block open at its start or end. A block inherited from an earlier frame is
// told first; otherwise the last block logged is taken as the open one, and its mode stays blank
// when none was logged.
std::string OpenBlockDetail(const FrameLog& log) {
    if (log.began_inside_block) return "the frame began inside a glBegin block an earlier frame left open";
    const std::string mode = log.blocks.empty() ? "" : PrimitiveModeName(log.blocks.back().mode);
    return "the frame ended inside glBegin(" + mode + ") with no glEnd";
}

// One stack the check follows: its name as the frame log gives it, the matrix mode it is the stack of,
// and its depth in a StackDepths.
struct FollowedStack {
    const char* name;
    unsigned int mode;
    // A pointer to member, so that one loop can read either depth from any StackDepths, as in
    // `end.*stack.depth`.
    int StackDepths::*depth;
};
constexpr FollowedStack kFollowedStacks[] = {
    {"modelview", kModelviewMode, &StackDepths::modelview},
    {"projection", kProjectionMode, &StackDepths::projection},
};

// The name alone when source_of is empty or does not know the address.
std::string CallAt(const MatrixCall& call, const SourceOf& source_of) {
    const std::optional<std::string> source = source_of ? source_of(call.address) : std::nullopt;
    return source ? call.name + " at " + *source : call.name;
}

}  // namespace

// The frame's own pushes on a stack that no pop of the frame took back, in order.
std::vector<std::size_t> UnpoppedPushes(const FrameLog& log, unsigned int mode) {
    // Indices into log.matrix_calls, used as a stack: push a, push b, pop leaves a.
    std::vector<std::size_t> pushes;
    for (std::size_t i = 0; i < log.matrix_calls.size(); ++i) {
        const MatrixCall& call = log.matrix_calls[i];
        // A call that raised an error left the stack as it was, so it neither adds a push nor
        // takes one back.
        if (call.mode != mode || call.raised_error) continue;
        if (call.name == "glPushMatrix") pushes.push_back(i);
        // With no push of this frame left, the pop took a matrix from before the frame and there
        // is nothing here to cancel.
        if (call.name == "glPopMatrix" && !pushes.empty()) pushes.pop_back();
    }
    return pushes;
}

namespace {

// The first frame that found a stack full, when frame 1 shows it growing by the same depth each
// frame and this frame found it full and left it so; 0 when that cannot be told. A frame that began
// less than one frame's growth below full filled it and then found it full.
int FullSince(const FrameFacts& facts, const FollowedStack& stack, int start, int end) {
    // Unequal depths mean that the stack was not full both before and after the frame, so the
    // reckoning below would not hold.
    if (!facts.first_frame_start || !facts.first_frame_end || start != end) return 0;
    const int first = (*facts.first_frame_start).*stack.depth;
    const int growth = (*facts.first_frame_end).*stack.depth - first;
    if (growth <= 0 || start <= first) return 0;
    // Frame n begins at first + (n - 1) * growth until the stack is full. If frame 1 goes from 1
    // to 3 and the stack is now at 32, this gives 1 + 31 / 2 = 16: frame 16 begins at 31, fills
    // the last place and fails on its next push.
    const int frame = 1 + (start - first) / growth;
    // A frame later than this one cannot be the first to have found it full, so the steady growth
    // did not hold and nothing is claimed.
    return frame <= facts.frame ? frame : 0;
}

CheckReport StacksCheck(const FrameLog& log, const FrameFacts& facts, const SourceOf& source_of) {
    CheckReport check{kStacksBalancedCheck, true, ""};
    // Without a depth at the end, or with a block open from before, there is nothing to compare,
    // so the open block is told instead.
    if (!log.at_end || log.began_inside_block) return {kStacksBalancedCheck, false, OpenBlockDetail(log)};
    const StackDepths& start = log.at_start;
    const StackDepths& end = *log.at_end;
    std::vector<std::string> faults;
    // Equal texts are told once, for instance when a push in a loop is left open many times.
    const auto add = [&](const std::string& what) {
        if (std::find(faults.begin(), faults.end(), what) == faults.end()) faults.push_back(what);
    };
    // A stack left deeper than the frame found it: the pushes that made it so.
    for (const FollowedStack& stack : kFollowedStacks) {
        // Only as many of the last unpopped pushes are named as the stack grew. With three
        // unpopped and a growth of 2, the loop starts at 3 - 2 = 1 and names the second and third.
        // A frame that pops an inherited matrix and then pushes one has grown by 0 and names none.
        // The min keeps the unsigned subtraction from wrapping.
        const std::vector<std::size_t> pushes = UnpoppedPushes(log, stack.mode);
        const auto deeper = static_cast<std::size_t>(std::max(end.*stack.depth - start.*stack.depth, 0));
        for (std::size_t i = pushes.size() - std::min(deeper, pushes.size()); i < pushes.size(); ++i)
            add(CallAt(log.matrix_calls[pushes[i]], source_of) +
                (stack.mode == kModelviewMode ? "" : std::string(" (") + stack.name + " stack)") +
                " has no glPopMatrix");
    }
    for (const StackFault& fault : log.stack_faults) {
        if (!fault.overflow) {
            add(fault.stack + " stack underflow at glPopMatrix: nothing to pop");
            continue;
        }
        // The log may name a stack that is not followed here; its overflow is then told with a
        // bare "glPushMatrix" and no starting frame.
        const auto followed =
            std::find_if(std::begin(kFollowedStacks), std::end(kFollowedStacks),
                         [&](const FollowedStack& stack) { return fault.stack == stack.name; });
        std::string at = "glPushMatrix";
        std::string since;
        if (followed != std::end(kFollowedStacks)) {
            // The first push on this stack that raised an error. Further overflows of the same
            // stack find the same push and so give the same text, which add drops.
            const auto push =
                std::find_if(log.matrix_calls.begin(), log.matrix_calls.end(), [&](const MatrixCall& call) {
                    return call.name == "glPushMatrix" && call.raised_error && call.mode == followed->mode;
                });
            if (push != log.matrix_calls.end()) at = CallAt(*push, source_of);
            const int frame = FullSince(facts, *followed, start.*followed->depth, end.*followed->depth);
            if (frame > 0) {
                // FullSince gives a frame above 0 only when both depths of frame 1 are known, so
                // reading them here cannot fail.
                const int growth =
                    (*facts.first_frame_end).*followed->depth - (*facts.first_frame_start).*followed->depth;
                since = ", as it has been since frame " + std::to_string(frame) + " (frame 1 left it " +
                        std::to_string(growth) + " deeper)";
            }
        }
        std::string what = fault.stack;
        what += " stack overflow at ";
        what += at;
        what += ": it was full";
        what += since;
        add(what);
    }
    const std::string depths = StackDetail("modelview", start.modelview, end.modelview) + ", " +
                               StackDetail("projection", start.projection, end.projection);
    // Both tests are needed. A frame that pops one inherited matrix goes from 3 to 2 with no fault
    // listed, and an overflow can leave the depths equal.
    check.ok = faults.empty() && start.modelview == end.modelview && start.projection == end.projection;
    // Put in after the verdict, since the depths are told on a pass as well and would otherwise
    // count as a fault.
    faults.insert(faults.begin(), depths);
    check.detail = Joined(faults);
    return check;
}

CheckReport ErrorCheck(const FrameLog& log) {
    // Equal errors found at the same place are told once, with how often.
    std::vector<std::pair<std::string, int>> seen;
    // Kept in order of first appearance; the code and the place together make the text that is
    // compared.
    for (const GlErrorSeen& error : log.errors) {
        const std::string what = GlErrorName(error.code) + " " + error.where;
        const auto same =
            std::find_if(seen.begin(), seen.end(), [&](const auto& entry) { return entry.first == what; });
        if (same == seen.end()) {
            seen.emplace_back(what, 1);
        } else {
            ++same->second;
        }
    }
    std::vector<std::string> parts;
    parts.reserve(seen.size() + 1);
    for (const auto& [what, times] : seen) {
        parts.push_back(times == 1 ? what : what + " (" + std::to_string(times) + " times)");
    }
    // An open block fails this check even when no error was logged.
    if (log.ended_inside_block || log.began_inside_block) parts.push_back(OpenBlockDetail(log));
    if (parts.empty()) return {kNoGlErrorCheck, true, "none raised"};
    return {kNoGlErrorCheck, false, Joined(parts)};
}

// Passes when both colour and depth were cleared before anything was drawn, in one call or
// several, since the masks are joined.
CheckReport ClearCheck(const FrameLog& log, std::size_t solid_count) {
    const bool drew = solid_count > 0 || !log.blocks.empty();
    unsigned int before = 0;
    unsigned int anywhere = 0;
    for (const ClearCall& clear : log.clears) {
        anywhere |= clear.mask;
        // Only a clear with no solid and no block before it counts as early. Clearing colour,
        // drawing, then clearing depth leaves colour alone in `before` but both in `anywhere`, so
        // depth is told as cleared too late rather than never.
        if (clear.solids_before == 0 && clear.blocks_before == 0) before |= clear.mask;
    }
    const bool colour = (before & kColourBufferBit) != 0;
    const bool depth = (before & kDepthBufferBit) != 0;
    // With nothing drawn there is nothing a missing clear could spoil, so this passes whatever was
    // cleared.
    if (!drew) {
        return {kClearedCheck, true, log.clears.empty() ? "nothing drawn" : "nothing drawn after the clear"};
    }
    if (colour && depth) return {kClearedCheck, true, "colour and depth cleared before the first drawing"};
    if (log.clears.empty())
        return {kClearedCheck, false, "no glClear in this frame: it draws over the last one"};
    std::vector<std::string> missing;
    for (const auto& [bit, name] :
         {std::pair{kColourBufferBit, "colour"}, std::pair{kDepthBufferBit, "depth"}}) {
        if ((before & bit) != 0) continue;
        missing.push_back(std::string(name) +
                          ((anywhere & bit) != 0 ? " cleared only after drawing began" : " never cleared"));
    }
    return {kClearedCheck, false, Joined(missing)};
}

CheckReport SwapCheck(int swaps) {
    if (swaps == 1) return {kSwappedOnceCheck, true, "one glutSwapBuffers"};
    if (swaps == 0) return {kSwappedOnceCheck, false, "no glutSwapBuffers: the frame is never shown"};
    return {kSwappedOnceCheck, false,
            "glutSwapBuffers " + std::to_string(swaps) + " times: only the last picture stays on screen"};
}

// None where both are the same: the same infinity, or both not a number (a scale by NaN explained).
double ElementDifference(double made, double recorded) {
    // Equality comes first because infinity minus itself would give NaN. A NaN on one side only
    // still comes out as NaN, which ChainCheck treats as beyond any bound.
    if (made == recorded || (std::isnan(made) && std::isnan(recorded))) return 0.0;
    return std::fabs(made - recorded);
}

// The modelview a chain starts from, as GL held it.
glm::dmat4 ChainBase(ChainStart start, const FrameLog& log) {
    // A camera start with no camera logged falls through to the identity, as does any start that
    // is neither the camera nor the frame's start.
    if (start == ChainStart::kCamera && log.camera) return FromColumnMajor(*log.camera);
    if (start == ChainStart::kFrameStart) return FromColumnMajor(log.modelview_at_start);
    return glm::dmat4(1.0);
}

// The chain's product and the recorded model matrix may differ by the rounding of GL's float arithmetic
// on the chain's values (ChainRoundingBound), seen through the same world-from-eye matrix, and by the
// double rounding of both products here (a few ulps of double of the terms' magnitudes).
CheckReport ChainCheck(const std::vector<SolidReport>& solids, const std::vector<SolidChain>& chains,
                       const glm::dmat4& world_from_eye, const FrameLog& log) {
    constexpr double kDoubleRounding = 16.0 * std::numeric_limits<double>::epsilon();
    // Absolute values, because errors in the modelview can add up through the product: each is
    // scaled by the size of the element it meets, whatever the signs.
    glm::dmat4 world_magnitudes(0.0);
    for (int column = 0; column < 4; ++column) world_magnitudes[column] = glm::abs(world_from_eye[column]);
    std::vector<std::string> faults;
    // Solid i and chain i must be the same solid; the walk ends with the shorter list.
    for (std::size_t i = 0; i < solids.size() && i < chains.size(); ++i) {
        if (!chains[i].modelview) continue;  // It starts from a matrix of an earlier frame.
        // The chain's modelview taken into the world, where the recorded model matrix stands.
        const glm::dmat4 made = world_from_eye * *chains[i].modelview;
        glm::dmat4 modelview_magnitudes(0.0);
        for (int column = 0; column < 4; ++column)
            modelview_magnitudes[column] = glm::abs((*chains[i].modelview)[column]);
        const glm::dmat4 bound =
            world_magnitudes * ChainRoundingBound(ChainBase(chains[i].start, log), chains[i].entries) +
            kDoubleRounding * (world_magnitudes * modelview_magnitudes);
        // The element furthest beyond its bound.
        double worst_excess = 0.0;
        double worst = 0.0;
        int worst_row = 0;
        int worst_column = 0;
        for (int column = 0; column < 4; ++column) {
            for (int row = 0; row < 4; ++row) {
                const double difference = ElementDifference(made[column][row], solids[i].model[column][row]);
                if (difference == 0.0) continue;  // Whatever the bound, even one made NaN by the values.
                // Elements are ranked by how far they pass their own bound, not by raw difference:
                // 0.003 against a bound of 0.001 outranks 0.004 against 0.0035.
                const double excess = difference - bound[column][row];
                if (!(excess <= 0.0) && !(excess <= worst_excess)) {  // NaN counts as beyond.
                    // Stored as infinity, since a NaN kept here would make later comparisons false
                    // and let any element replace it.
                    worst_excess = std::isnan(excess) ? std::numeric_limits<double>::infinity() : excess;
                    worst = difference;
                    worst_row = row;
                    worst_column = column;
                }
            }
        }
        // At most one fault for each solid, with row and column counted from 1; glm stores the
        // column first.
        if (worst_excess > 0.0) {
            faults.push_back(
                "solid " + std::to_string(i + 1) + ": its chain's product differs from its model " +
                "matrix by " + SignificantNumber(worst) + " in row " + std::to_string(worst_row + 1) +
                ", column " + std::to_string(worst_column + 1) + " (float rounding makes at most " +
                SignificantNumber(bound[worst_column][worst_row]) + " there)");
        }
    }
    // Solids skipped above add no fault, so they do not keep the check from passing.
    if (faults.empty()) {
        return {kChainCheck, true,
                solids.empty() ? "no solids" : "each solid's chain gives its model matrix to float rounding"};
    }
    return {kChainCheck, false, Joined(faults) + " (a call the tool does not observe changed the matrix)"};
}

CheckReport ModeCheck(const FrameLog& log, const std::vector<std::size_t>& off_mode_calls,
                      const SourceOf& source_of) {
    std::vector<std::string> faults;
    // The indices point into log.matrix_calls, so they must come from a replay of this same log.
    for (const std::size_t index : off_mode_calls) {
        const MatrixCall& call = log.matrix_calls[index];
        const std::optional<std::string> source = source_of ? source_of(call.address) : std::nullopt;
        // A temporary chain entry, so that the call reads as it does in a chain; it has no matrix
        // afterwards to give.
        std::string what = ChainEntryText({call.name, call.arguments, call.address, source, std::nullopt}) +
                           " with " + MatrixModeName(call.mode) + " current";
        // Outside GL_MODELVIEW the call changes another matrix, so it does not set the camera.
        if (call.name == "gluLookAt") what += ": it is not the camera";
        faults.push_back(what);
    }
    if (faults.empty()) return {kModelviewModeCheck, true, "every modelview call with GL_MODELVIEW current"};
    return {kModelviewModeCheck, false, Joined(faults)};
}

// A fact rather than a test: both answers pass, and only this report sets the last field.
CheckReport AnimatedFact(bool posted_redisplay) {
    return {kAnimatedCheck, true,
            posted_redisplay ? "animated: it asks to be drawn again (glutPostRedisplay)"
                             : "still: it does not ask to be drawn again",
            true};
}

}  // namespace

std::vector<CheckReport> FrameChecks(const FrameFacts& facts, const FrameLog& log,
                                     const std::vector<SolidReport>& solids, const ChainReplay& replay,
                                     const glm::dmat4& world_from_eye, const SourceOf& source_of) {
    return {StacksCheck(log, facts, source_of),
            ErrorCheck(log),
            ClearCheck(log, solids.size()),
            SwapCheck(facts.swaps),
            ChainCheck(solids, replay.solids, world_from_eye, log),
            ModeCheck(log, replay.off_mode_calls, source_of),
            AnimatedFact(facts.posted_redisplay)};
}
