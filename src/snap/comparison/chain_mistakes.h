// The classic mistakes of modelling transformations, told apart by how a solid's chain differs from
// the chain of the solid it should match: two calls that do not commute in the other order, the calls
// of an earlier solid left on the stack, a parent's calls missing from its child's chain, a turn about
// the wrong axis, the other way or in radians, calls made with the projection current. Each mistake
// has a code, a short name and a longer explanation with an example, which `tovrel-snap --why CODE`
// prints. Pure arithmetic and wording on chains: no GL, no files.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "snap/report/frame_report.h"

enum class Mistake {
    kMoveThenTurn,    // glTranslatef before glRotatef where the other order orbits.
    kTurnThenMove,    // glRotatef before glTranslatef where the other order turns in place.
    kScaleThenMove,   // glScalef before glTranslatef: the move is scaled too.
    kMoveThenScale,   // glTranslatef before glScalef where the move should be scaled.
    kOtherOrder,      // Any other two calls that do not commute, the other way round.
    kLeakedCalls,     // An earlier solid's calls still in effect: a glPopMatrix missing.
    kMissingParent,   // A parent's calls missing from its child's chain: a branch not nested.
    kExtraCalls,      // Calls here that the other chain lacks.
    kMissingCalls,    // Calls there that this chain lacks.
    kWrongAxis,       // A turn about another axis.
    kWrongSign,       // A turn the other way.
    kRadians,         // An angle in radians where glRotatef takes degrees.
    kProjectionMode,  // Modelling calls made with GL_PROJECTION current.
    kDrawingOrder,    // The same solids drawn in another order.
};

struct MistakeEntry {
    Mistake mistake;
    const char* code;         // "move-then-turn": what --why takes.
    const char* name;         // "a turn after the move": what a finding calls it.
    const char* explanation;  // Several sentences and an example, for --why.
};

// Every mistake, in the order --why lists them.
const std::vector<MistakeEntry>& MistakeCatalogue();
const MistakeEntry& MistakeOf(Mistake mistake);
// Nothing when no mistake has this code.
const MistakeEntry* MistakeCoded(const std::string& code);

// Whether two chain entries are the same call with the same numbers, each within the tolerance.
bool SameChainStep(const ChainEntry& a, const ChainEntry& b, double tolerance);

// Whether the mistake is two chains' same calls in another order.
bool IsOrderMistake(Mistake mistake);

// What was found: the mistake and the sentence that says why, in a learner's terms, with the lines to
// change, and the first entries of the two chains that differ where there are such.
struct ChainDiagnosis {
    Mistake mistake = Mistake::kOtherOrder;
    std::string sentence;  // Ends with the mistake's code in brackets.
    std::optional<ChainEntry> here_entry;
    std::optional<ChainEntry> there_entry;
};

// The solids drawn before one, in drawing order: the first `count` of `solids`.
struct SolidsBefore {
    const std::vector<SolidReport>* solids = nullptr;
    std::size_t count = 0;
};

// Why the chain of `here` makes another matrix than the chain of `there`, from how the two chains
// differ; nothing when they hold the same calls in the same order with other numbers that no mistake
// explains. The solids before each are where calls leaked from or should have come from. `there_name`
// is "in scene 6", "in arm.json".
std::optional<ChainDiagnosis> DiagnoseChains(const SolidReport& here, const SolidReport& there,
                                             const SolidsBefore& here_earlier,
                                             const SolidsBefore& there_earlier, double tolerance,
                                             const std::string& there_name);

// The sentence for modelling calls made with the projection current, from the failed check's line.
std::string ProjectionModeSentence(const std::string& check_detail);
