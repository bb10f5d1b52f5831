/*
 * Rewords a finding so that it still says what differs and where, without quoting the reference's
 * call. HideReference swaps the quoted step in the sentence and tail first, then writes the
 * sentence anew for mistakes that would give the call away, and last for a check that passes here.
 * A later step overwrites the sentence of an earlier one, so their order matters.
 * WithoutReferenceCode strips the figures themselves.
 */
#include "snap/comparison/hidden_reference.h"

#include <algorithm>
#include <iterator>

#include "snap/report/report_format.h"

namespace {

// Mistakes whose sentence lists the reference's calls, or the axis or angle of its turn.
constexpr Mistake kNamesTheReference[] = {Mistake::kMissingParent, Mistake::kMissingCalls,
                                          Mistake::kOtherOrder,    Mistake::kWrongAxis,
                                          Mistake::kWrongSign,     Mistake::kRadians};

bool NamesTheReference(Mistake mistake) {
    return std::find(std::begin(kNamesTheReference), std::end(kNamesTheReference), mistake) !=
           std::end(kNamesTheReference);
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    // Goes on after the inserted text, so a replacement that holds `from` is not replaced again.
    // `from` must not be empty: it would be found without end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// "solid 2 (cube, edge 2): ", as the comparison begins a solid's sentence.
std::string SolidLabel(const FrameReport& here, int solid) {
    // Solids count from 1; 0 or a number past the list gives no label.
    if (solid <= 0 || static_cast<std::size_t>(solid) > here.solids.size()) return "";
    const SolidReport& shown = here.solids[static_cast<std::size_t>(solid - 1)];
    return "solid " + std::to_string(solid) + " (" + SolidSummary(shown.kind, shown.parameters) + "): ";
}

}  // namespace

void HideReference(Difference& difference, const FrameReport& here, const std::string& there_name) {
    difference.there_entry.reset();
    if (!difference.there_step.empty()) {
        // The step as the sentence and its tail give it: "; here glTranslatef(0, 6, 0) at ..., there ...".
        const std::string named = ", there " + difference.there_step;
        const std::string hidden = std::string(", ") + kHiddenCall;
        ReplaceAll(difference.sentence, named, hidden);
        ReplaceAll(difference.tail, named, hidden);
        difference.there_step = kHiddenCall;
    }
    if (difference.mistake && NamesTheReference(*difference.mistake)) {
        const MistakeEntry& mistake = MistakeOf(*difference.mistake);
        // Built only from the mistake's name and code and the learner's own step, or "nothing"
        // where they have no call.
        difference.sentence = SolidLabel(here, difference.solid) + mistake.name + ": here " +
                              (difference.here_step.empty() ? "nothing" : difference.here_step) + ", " +
                              kHiddenCall + " [" + mistake.code + "]";
    }
    if (difference.what == "check" && difference.here == "passes")
        difference.sentence = "check \"" + difference.check + "\" passes here and fails " + there_name;
}

// Taken by value: the caller's report keeps its chains and details unless moved in.
FrameReport WithoutReferenceCode(FrameReport there) {
    for (SolidReport& solid : there.solids) solid.chain.clear();
    for (CheckReport& check : there.checks) check.detail.clear();
    return there;
}
