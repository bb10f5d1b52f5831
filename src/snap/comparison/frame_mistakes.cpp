/*
 * Turns findings already held in a frame report into mistakes, each with a code, source lines,
 * solid numbers and one sentence. FindFrameMistakes empties the list and then runs two passes over
 * the same report: solids moved through the projection first, pushes without a pop second. The
 * first pass gathers solids into groups and words them only once the groups are complete. Solid
 * numbers count from 1, so a number less one is the index into the report's solids.
 */
#include "snap/comparison/frame_mistakes.h"

#include <algorithm>
#include <string>
#include <vector>

#include "snap/comparison/chain_mistakes.h"
#include "snap/report/report_format.h"
#include "snap/report/report_text.h"

namespace {

std::string Code(Mistake mistake) { return std::string(" [") + MistakeOf(mistake).code + "]"; }

// Empty for a call whose source is not known, so sentences read on without a gap.
std::string At(const ChainEntry& entry) { return entry.source ? " at " + *entry.source : ""; }

// "a, b and c".
std::string Listed(const std::vector<std::string>& parts) {
    std::string text;
    // The first part is tested before the last, so a single part gets no separator: {a} gives "a",
    // {a, b} "a and b", {a, b, c} "a, b and c".
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    return text;
}

std::string Calls(const std::vector<ChainEntry>& calls) {
    std::vector<std::string> parts;
    parts.reserve(calls.size());
    for (const ChainEntry& call : calls) parts.push_back(ChainEntryText(call));
    return Listed(parts);
}

std::string Solids(const std::vector<std::size_t>& solids) {
    std::vector<std::string> numbers;
    numbers.reserve(solids.size());
    for (const std::size_t solid : solids) numbers.push_back(std::to_string(solid));
    return (solids.size() == 1 ? "solid " : "solids ") + Listed(numbers);
}

void AddLines(const std::vector<ChainEntry>& calls, FoundMistake* mistake) {
    for (const ChainEntry& call : calls) {
        if (call.source) mistake->lines.push_back(*call.source);
    }
}

bool SameCalls(const std::vector<ChainEntry>& a, const std::vector<ChainEntry>& b) {
    // Given both ends, std::equal also compares lengths, so a chain that merely begins like
    // another does not match. The source is left out: the same calls made from different lines are
    // equal.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const ChainEntry& x, const ChainEntry& y) {
        return x.call == y.call && x.address == y.address && x.arguments == y.arguments;
    });
}

// Why the projection was current when the calls were made.
std::string ModeReason(const ThroughProjection& through) {
    // Three cases: no glMatrixMode known, one that nothing undoes, and one undone too late, after
    // the calls were already made.
    if (!through.mode_call) return "GL_PROJECTION current since before this frame";
    const std::string mode = "glMatrixMode" + At(*through.mode_call);
    if (!through.undone_at) return mode + " never undone";
    return mode + ", undone" + At(*through.undone_at) + " only after " +
           (through.calls.size() == 1 ? "it" : "them");
}

// One mistake for each run of solids moved by the same calls.
void AddProjectionMistakes(FrameReport* report) {
    const std::vector<SolidReport>& solids = report->solids;
    for (std::size_t i = 0; i < solids.size(); ++i) {
        if (!solids[i].through_projection) continue;
        const ThroughProjection& through = *solids[i].through_projection;
        // front() is read before the code is compared, so each mistake in the list must hold a
        // solid. That is true while this pass runs first; a mistake for an unpopped push may hold
        // none.
        const auto same = [&](const FoundMistake& found) {
            const SolidReport& first = solids[found.solids.front() - 1];
            return found.code == MistakeOf(Mistake::kProjectionMode).code &&
                   SameCalls(first.through_projection->calls, through.calls);
        };
        // Searches all groups so far, not just the latest: solids 1 and 3 moved by the same calls
        // share a mistake even when solid 2 was not.
        const auto found = std::find_if(report->mistakes.begin(), report->mistakes.end(), same);
        if (found != report->mistakes.end()) {
            found->solids.push_back(i + 1);
            continue;
        }
        FoundMistake mistake;
        mistake.code = MistakeOf(Mistake::kProjectionMode).code;
        mistake.solids.push_back(i + 1);
        AddLines(through.calls, &mistake);
        if (through.mode_call && through.mode_call->source)
            mistake.lines.push_back(*through.mode_call->source);
        report->mistakes.push_back(std::move(mistake));
    }
    // A second loop, because singular or plural and the list of places depend on the whole group.
    // The first solid's calls and mode stand for all of it.
    for (FoundMistake& mistake : report->mistakes) {
        if (mistake.code != MistakeOf(Mistake::kProjectionMode).code) continue;
        const ThroughProjection& through = *solids[mistake.solids.front() - 1].through_projection;
        std::vector<std::string> places;
        places.reserve(mistake.solids.size());
        // In the order of the solids' numbers, so that the first place belongs to the first solid
        // named.
        for (const std::size_t solid : mistake.solids)
            places.push_back(PointText(solids[solid - 1].centre, 2));
        const bool one = mistake.solids.size() == 1;
        mistake.sentence = Calls(through.calls) + (through.calls.size() == 1 ? " was" : " were") +
                           " made with GL_PROJECTION current (" + ModeReason(through) +
                           "): " + Solids(mistake.solids) + (one ? " lands at " : " land at ") +
                           Listed(places) + " through the projection matrix, not where " +
                           (one ? "its" : "their") + " modelview puts " + (one ? "it" : "them") +
                           "; call glMatrixMode(GL_MODELVIEW) after setting the projection" +
                           Code(Mistake::kProjectionMode);
    }
}

void AddUnpoppedPushes(FrameReport* report) {
    for (const UnpoppedPush& push : report->unpopped_pushes) {
        FoundMistake mistake;
        mistake.code = MistakeOf(Mistake::kLeakedCalls).code;
        if (push.push.source) mistake.lines.push_back(*push.push.source);
        AddLines(push.left_on, &mistake);
        mistake.solids = push.leaked_into;
        std::string& sentence = mistake.sentence;
        sentence = "glPushMatrix" + At(push.push) + " has no glPopMatrix: ";
        // With no calls left on the level, only the stack's depth is worth telling; the solids go
        // unnamed in the sentence.
        if (push.left_on.empty()) {
            sentence += "the modelview stack ends the frame deeper than it began";
        } else {
            sentence +=
                Calls(push.left_on) + (push.left_on.size() == 1 ? " stays" : " stay") + " on the stack";
            // One call left on and solid 2 drawn after reads "... stays on the stack and leaks
            // into solid 2, drawn after".
            sentence += push.leaked_into.empty()
                            ? " after the frame"
                            : " and leak" + std::string(push.left_on.size() == 1 ? "s" : "") + " into " +
                                  Solids(push.leaked_into) + ", drawn after";
        }
        sentence += "; pop it where its solid is done" + Code(Mistake::kLeakedCalls);
        report->mistakes.push_back(std::move(mistake));
    }
}

}  // namespace

void FindFrameMistakes(FrameReport* report) {
    // Makes a repeated call give the same list rather than a doubled one.
    report->mistakes.clear();
    AddProjectionMistakes(report);
    AddUnpoppedPushes(report);
}
