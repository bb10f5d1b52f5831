/*
 * Explains why two solids' matrix chains differ by matching them against a catalogue of classic
 * mistakes and wording the one that fits. DiagnoseChains is the main way in: it tries the same
 * calls reordered, then one run of calls put in or left out, then the same calls with a turn's
 * numbers changed, and returns the first explanation found or nothing. Chains are read from the
 * first call made to the last, and earlier solids of the same side are searched to tell where a
 * run came from. The catalogue is the shared data: its codes end each sentence, and callers can
 * look entries up by mistake or by code.
 */
#include "snap/comparison/chain_mistakes.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>

#include "snap/report/report_format.h"
#include "snap/report/report_text.h"

namespace {

// The third string is the code that ends a diagnosis in square brackets and that MistakeCoded
// looks up, so each code must stay unique: a lookup stops at the first match. The vector is filled
// during static initialisation, so another file's static initialiser must not rely on it.
const std::vector<MistakeEntry> kCatalogue = {
    {Mistake::kMoveThenTurn, "move-then-turn", "a turn after the move",
     "A glTranslatef before a glRotatef moves the solid first and then turns it about its own origin, "
     "where it now stands: it spins in place. To orbit a point, turn first and then move: the move is "
     "then made along the turned axes, and the solid swings around the origin.\n"
     "  glRotatef(angle, 0, 1, 0);   // turn the axes about the sun's origin\n"
     "  glTranslatef(12, 0, 0);      // then move out along the turned x axis\n"
     "  glutSolidSphere(1, 16, 16);  // the planet orbits"},
    {Mistake::kTurnThenMove, "turn-then-move", "a move after the turn",
     "A glRotatef before a glTranslatef turns the axes first, so the move is made along the turned "
     "axes: the solid swings around the origin instead of turning where it stands. To turn a solid in "
     "place, move first and then turn.\n"
     "  glTranslatef(12, 0, 0);      // move to where the solid stands\n"
     "  glRotatef(angle, 0, 1, 0);   // then turn it about its own origin\n"
     "  glutSolidCube(2);            // the cube spins in place"},
    {Mistake::kScaleThenMove, "scale-then-move", "a move that is scaled",
     "A glScalef before a glTranslatef stretches the axes first, so the move is made in stretched "
     "units: glScalef(4, 4, 4) then glTranslatef(4, 0, 0) moves the solid 16, not 4. Move first and then "
     "scale, so that the scale changes the solid's size only.\n"
     "  glTranslatef(4, 0, 0);       // move 4\n"
     "  glScalef(4, 4, 4);           // then make the solid 4 times as large\n"
     "  glutSolidCube(1);"},
    {Mistake::kMoveThenScale, "move-then-scale", "a move that is not scaled",
     "A glTranslatef before a glScalef moves the solid by the move's own length, while the scale "
     "changes its size only. Where the move is meant in the scaled units (a solid placed in a part "
     "drawn at another size), scale first: glScalef(4, 4, 4) then glTranslatef(4, 0, 0) moves it 16.\n"
     "  glScalef(4, 4, 4);           // the part's units\n"
     "  glTranslatef(4, 0, 0);       // 4 of them: 16 in the world\n"
     "  glutSolidCube(1);"},
    {Mistake::kOtherOrder, "other-order", "calls in another order",
     "Two calls that change the matrix do not commute in general: two turns about different axes, a "
     "turn and a stretch that is not the same in every direction. Each call works in the axes that the "
     "calls before it left, so the first call written is the last one applied to the solid. Write them "
     "in the order that reads, from the solid outwards, last call first.\n"
     "  glRotatef(30, 1, 0, 0);      // applied second: tip the turned solid forward\n"
     "  glRotatef(45, 0, 1, 0);      // applied first: turn the solid about y\n"
     "  glutSolidCube(2);"},
    {Mistake::kLeakedCalls, "leaked-calls", "calls left on the stack",
     "A glPushMatrix saves the matrix, and only its glPopMatrix brings it back. Without the pop, the "
     "calls made for one solid stay in effect and move every solid drawn after it too. Pair every push "
     "with a pop once the solid is drawn.\n"
     "  glPushMatrix();\n"
     "  glTranslatef(14, 0, 0);      // this solid's own move\n"
     "  glutSolidCube(2);\n"
     "  glPopMatrix();               // the next solid starts from the saved matrix again"},
    {Mistake::kMissingParent, "not-nested", "a branch not nested",
     "A child that moves with its parent (a forearm with the upper arm, a moon with its planet) is "
     "drawn inside the parent's glPushMatrix and glPopMatrix, after the parent's calls, so that its "
     "chain holds them. Popped before the child is drawn, the parent's calls are gone, and the child "
     "stays behind when the parent moves.\n"
     "  glPushMatrix();\n"
     "  glRotatef(shoulder, 0, 0, 1);  // the upper arm's turn\n"
     "  glutSolidCube(2);\n"
     "  glPushMatrix();                // the forearm, nested: it keeps the shoulder's turn\n"
     "  glTranslatef(0, 2, 0);\n"
     "  glRotatef(elbow, 0, 0, 1);\n"
     "  glutSolidCube(2);\n"
     "  glPopMatrix();\n"
     "  glPopMatrix();"},
    {Mistake::kExtraCalls, "extra-calls", "calls the other chain lacks",
     "The solid's chain holds calls that the chain it is compared with does not: each moves, turns or "
     "stretches the solid further. Take out the ones named, or check that they belong to this solid.\n"
     "  glTranslatef(0, 3, 0);\n"
     "  glTranslatef(0, 1, 0);       // extra: the solid stands 1 higher\n"
     "  glutSolidCube(2);"},
    {Mistake::kMissingCalls, "missing-calls", "calls missing from the chain",
     "The chain the solid is compared with holds calls that this solid's chain lacks: without them it "
     "is not moved, turned or stretched as it should be. Add the calls named, before the solid is "
     "drawn and after the calls that come before them there.\n"
     "  glTranslatef(0, 3, 0);\n"
     "  glRotatef(30, 0, 0, 1);      // missing: the solid is not tilted\n"
     "  glutSolidCube(2);"},
    {Mistake::kWrongAxis, "wrong-axis", "a turn about the wrong axis",
     "glRotatef(angle, x, y, z) turns about the axis (x, y, z) through the current origin. A turn "
     "about y swings a solid round the vertical, one about z tips it in the picture's plane, one about "
     "x tips it towards the eye. Give the axis the turn is meant about.\n"
     "  glRotatef(angle, 0, 1, 0);   // about the vertical: round and round on the ground\n"
     "  glRotatef(angle, 0, 0, 1);   // about z: tipping over sideways"},
    {Mistake::kWrongSign, "wrong-sign", "a turn the other way",
     "A positive angle turns anticlockwise seen from the tip of the axis looking back at the origin "
     "(the right-hand rule); a negative angle, or the axis reversed, turns the other way. Change the "
     "sign of the angle or of the axis, not both.\n"
     "  glRotatef(30, 0, 1, 0);      // anticlockwise seen from above\n"
     "  glRotatef(-30, 0, 1, 0);     // clockwise: the same as glRotatef(30, 0, -1, 0)"},
    {Mistake::kRadians, "radians", "an angle in radians",
     "glRotatef takes its angle in degrees. An angle worked out with the functions of <cmath> (atan2, "
     "acos) is in radians, and turns the solid about 57 times too little. Turn it into degrees first.\n"
     "  const float degrees = std::atan2(dy, dx) * 180.0f / 3.14159265f;\n"
     "  glRotatef(degrees, 0, 0, 1);"},
    {Mistake::kProjectionMode, "projection-mode", "modelling with the projection current",
     "glTranslatef, glRotatef and glScalef change the current matrix, the one the last glMatrixMode "
     "chose. Made with GL_PROJECTION current, they move the whole picture rather than the solid, and "
     "the solid's own matrix does not hold them. After setting the projection, go back to the "
     "modelview before modelling.\n"
     "  glMatrixMode(GL_PROJECTION);\n"
     "  glLoadIdentity();\n"
     "  gluPerspective(40, 4.0 / 3.0, 1, 100);\n"
     "  glMatrixMode(GL_MODELVIEW);  // then the camera and the solids\n"
     "  glLoadIdentity();"},
    {Mistake::kDrawingOrder, "drawing-order", "the solids in another order",
     "The frame draws the same solids, each with the same matrix, size and colour, but in another "
     "order than the frame it is compared with, so solid 1 here is another solid there. The picture is "
     "the same with the depth test on; a comparison in drawing order still tells them apart. Draw them "
     "in the order asked for, or compare with --any-order, which matches the solids as a set.\n"
     "  tovrel-snap 10 --against arm.json --any-order"},
};

// The bound is inclusive, so a tolerance of 0 asks for equal numbers. A NaN on either side makes
// the comparison false and counts as a difference.
bool Near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

// A negative tolerance compares the calls alone, not their numbers: the structure of two chains.
bool SameStep(const ChainEntry& a, const ChainEntry& b, double tolerance) {
    // The call's name is compared as written, so glTranslatef and glTranslated are different steps
    // even with equal numbers. The argument counts must agree before the loop below can index both
    // lists.
    if (a.call != b.call || a.arguments.size() != b.arguments.size()) return false;
    // This has to return before the loop: Near is false for every pair under a negative tolerance,
    // so calls with arguments would otherwise never match.
    if (tolerance < 0.0) return true;
    for (std::size_t i = 0; i < a.arguments.size(); ++i) {
        if (!Near(a.arguments[i], b.arguments[i], tolerance)) return false;
    }
    return true;
}

// Takes the float and the double spelling of a call as one kind. SameStep does not, so two chains
// can hold calls of the same kind and still differ in structure.
bool IsCall(const ChainEntry& entry, const char* single, const char* twice) {
    return entry.call == single || entry.call == twice;
}
bool IsTranslate(const ChainEntry& entry) { return IsCall(entry, "glTranslatef", "glTranslated"); }
bool IsRotate(const ChainEntry& entry) { return IsCall(entry, "glRotatef", "glRotated"); }
bool IsScale(const ChainEntry& entry) { return IsCall(entry, "glScalef", "glScaled"); }

// Gives the tail of a sentence, such as " [move-then-turn]", with its own leading space.
std::string Code(Mistake mistake) { return std::string(" [") + MistakeOf(mistake).code + "]"; }

// "glTranslatef(12, 0, 0) at src/scenes/display.cpp:40 and glRotatef(60, 0, 1, 0) at ...".
std::string Entries(const std::vector<ChainEntry>& chain, std::size_t first, std::size_t count) {
    // Joins the run as a phrase: one entry stands alone, two give "A and B", three give "A, B and
    // C". The test for the first entry comes before the one for the last, so that a single entry
    // gets no " and " in front of it.
    std::string text;
    for (std::size_t i = first; i < first + count; ++i) {
        text += (i == first ? "" : i + 1 == first + count ? " and " : ", ") + ChainEntryText(chain[i]);
    }
    return text;
}

// Both runs must lie inside their chains, as nothing is checked here. A count of 0 is true, which
// InsertedRuns relies on to accept a run added at the very end.
bool SameRun(const std::vector<ChainEntry>& a, std::size_t a_first, const std::vector<ChainEntry>& b,
             std::size_t b_first, std::size_t count, double tolerance) {
    for (std::size_t i = 0; i < count; ++i) {
        if (!SameStep(a[a_first + i], b[b_first + i], tolerance)) return false;
    }
    return true;
}

// Where `longer` is `shorter` with one run of entries put in: every first index it can start at,
// the latest first; none when it is not.
std::vector<std::size_t> InsertedRuns(const std::vector<ChainEntry>& longer,
                                      const std::vector<ChainEntry>& shorter, double tolerance) {
    // `longer` must really be at least as long as `shorter`: the sizes are unsigned, and the
    // difference would wrap round to a huge number.
    const std::size_t extra = longer.size() - shorter.size();
    // The entries before an inserted run must match one for one, so no run can start later than
    // the end of the common prefix.
    std::size_t prefix = 0;
    while (prefix < shorter.size() && SameStep(longer[prefix], shorter[prefix], tolerance)) ++prefix;
    std::vector<std::size_t> starts;
    // Each start left needs only its tail checked: what follows the run in `longer` must equal the
    // rest of `shorter`. For longer A B B C and shorter A B C the prefix is 2; start 2 leaves C
    // against C, start 1 leaves B C against B C, and start 0 fails, so the result is 2, 1. The
    // decrement inside the condition lets the unsigned index reach 0 and stop.
    for (std::size_t at = prefix + 1; at-- > 0;) {
        if (SameRun(longer, at + extra, shorter, at, shorter.size() - at, tolerance)) starts.push_back(at);
    }
    return starts;
}

// The latest of the earlier solids whose chain holds the run, counted from 1; 0 when none does.
int SolidHolding(const std::vector<ChainEntry>& chain, std::size_t first, std::size_t count,
                 const SolidsBefore& earlier, double tolerance) {
    // A side without a list of earlier solids is treated as having none, so the run is then
    // reported as plain extra or missing calls.
    if (earlier.solids == nullptr) return 0;
    // The count is capped at the list's size, and the search goes backwards so that the solid
    // drawn most recently is the one named.
    for (std::size_t solid = std::min(earlier.count, earlier.solids->size()); solid-- > 0;) {
        const std::vector<ChainEntry>& other = (*earlier.solids)[solid].chain;
        // The run may sit anywhere in the other chain but must be unbroken. Adding `count` on the
        // left, rather than subtracting it from the size, keeps a chain shorter than the run from
        // wrapping the unsigned arithmetic.
        for (std::size_t at = 0; at + count <= other.size(); ++at) {
            // Counting from 1 matches the solid numbers in the sentences and leaves 0 free to mean
            // that no solid was found.
            if (SameRun(other, at, chain, first, count, tolerance)) return static_cast<int>(solid + 1);
        }
    }
    return 0;
}

// Adds the mistake's code to the sentence, so callers pass the sentence without it. A null entry
// means that side has no call to point at, and its field is left as constructed.
ChainDiagnosis Diagnosis(Mistake mistake, std::string sentence, const ChainEntry* here,
                         const ChainEntry* there) {
    ChainDiagnosis diagnosis;
    diagnosis.mistake = mistake;
    diagnosis.sentence = std::move(sentence) + Code(mistake);
    if (here != nullptr) diagnosis.here_entry = *here;
    if (there != nullptr) diagnosis.there_entry = *there;
    return diagnosis;
}

// `compared` is the tolerance the two chains are matched with, negative for the calls alone; a run is
// looked for in the earlier solids of its own side with `tolerance`, numbers and all.
std::optional<ChainDiagnosis> ExtraOrLeaked(const SolidReport& here, const SolidReport& there,
                                            const SolidsBefore& here_earlier, double compared,
                                            double tolerance, const std::string& there_name) {
    // Needs the chain here to be the longer one, which DiagnoseChains checks before calling.
    // `count` is then at least 1.
    const std::size_t count = here.chain.size() - there.chain.size();
    std::optional<std::size_t> at;
    int from = 0;
    // The same difference can often be read as several runs, and only one may match an earlier
    // solid. With A B A C here and A C there, the extra run is B A from start 1 or A B from start
    // 0; if an earlier solid's chain is A B, only start 0 shows the leak. The latest start is kept
    // as the answer when no run is found in an earlier solid.
    for (const std::size_t start : InsertedRuns(here.chain, there.chain, compared)) {
        if (!at) at = start;
        from = SolidHolding(here.chain, start, count, here_earlier, tolerance);
        if (from > 0) {
            at = start;
            break;
        }
    }
    // No start at all means the chains differ by more than one unbroken run, and this explanation
    // does not apply.
    if (!at) return std::nullopt;
    const std::string calls = Entries(here.chain, *at, count);
    // The call that stands in the other chain where the run was put in. There is none when the run
    // comes after the whole of that chain, hence the null.
    const ChainEntry* there_entry = *at < there.chain.size() ? &there.chain[*at] : nullptr;
    if (from > 0) {
        const std::string solid = "solid " + std::to_string(from);
        return Diagnosis(Mistake::kLeakedCalls,
                         "the calls of " + solid + " leak into this one: " + calls +
                             (count == 1 ? " is" : " are") + " still in effect, as no glPopMatrix undid " +
                             (count == 1 ? "it" : "them") + " after " + solid + "; pop the matrix after " +
                             "drawing " + solid,
                         &here.chain[*at], there_entry);
    }
    return Diagnosis(
        Mistake::kExtraCalls,
        "extra calls here: " + calls + (count == 1 ? " is" : " are") + " not in the chain " + there_name,
        &here.chain[*at], there_entry);
}

// The mirror of ExtraOrLeaked: the other chain is the longer, and the run is looked for in that
// side's earlier solids, because only there were the parent's calls still in effect for this
// solid. A run found there makes the mistake a branch not nested; otherwise the calls are simply
// missing.
std::optional<ChainDiagnosis> MissingOrNotNested(const SolidReport& here, const SolidReport& there,
                                                 const SolidsBefore& there_earlier, double compared,
                                                 double tolerance, const std::string& there_name) {
    // Needs the other chain to be the longer one, or the unsigned difference wraps.
    const std::size_t count = there.chain.size() - here.chain.size();
    std::optional<std::size_t> at;
    int parent = 0;
    // As with leaked calls, a start whose run belongs to an earlier solid wins over the latest
    // start, which is only the fallback.
    for (const std::size_t start : InsertedRuns(there.chain, here.chain, compared)) {
        if (!at) at = start;
        parent = SolidHolding(there.chain, start, count, there_earlier, tolerance);
        if (parent > 0) {
            at = start;
            break;
        }
    }
    if (!at) return std::nullopt;
    const std::string calls = Entries(there.chain, *at, count);
    // The call here before which the missing run belongs, or null when the run belongs at the end
    // of the chain.
    const ChainEntry* here_entry = *at < here.chain.size() ? &here.chain[*at] : nullptr;
    if (parent > 0) {
        const std::string solid = "solid " + std::to_string(parent);
        return Diagnosis(Mistake::kMissingParent,
                         "the calls of its parent, " + solid + ", are missing: " + calls + " " + there_name +
                             (count == 1 ? " moves" : " move") + " this solid with " + solid +
                             ", but this chain lacks " + (count == 1 ? "it" : "them") +
                             "; draw it before the glPopMatrix that ends " + solid,
                         here_entry, &there.chain[*at]);
    }
    return Diagnosis(Mistake::kMissingCalls,
                     "calls missing here: " + calls + " " + there_name + (count == 1 ? " is" : " are") +
                         " not in this chain",
                     here_entry, &there.chain[*at]);
}

double Length(const glm::dvec3& vector) { return glm::length(vector); }

// Reads three arguments from `first`, which the entry must hold: 0 for a move or a scale, 1 for
// the axis of a turn, whose argument 0 is the angle.
glm::dvec3 Vector(const ChainEntry& entry, std::size_t first) {
    return {entry.arguments[first], entry.arguments[first + 1], entry.arguments[first + 2]};
}

// True for an empty run, so it says something about a run only when `count` is at least 1;
// Reordered never passes an empty one.
bool All(const std::vector<ChainEntry>& chain, std::size_t first, std::size_t count,
         bool (*is)(const ChainEntry&)) {
    for (std::size_t i = first; i < first + count; ++i) {
        if (!is(chain[i])) return false;
    }
    return true;
}

// Two runs of calls swapped, `first_count` calls from `first` before the rest up to `last` here and
// after them there: which mistake it is and why, in terms of what each order does to the solid.
ChainDiagnosis Swapped(const std::vector<ChainEntry>& chain, std::size_t first, std::size_t first_count,
                       std::size_t last, const std::string& there_name) {
    const std::size_t second = first + first_count;
    // `last` is the index of the final call and not one past it, hence the 1 added. With first 1,
    // first_count 1 and last 2, the second run starts at 2 and holds 1 call.
    const std::size_t second_count = last + 1 - second;
    const std::string order = Entries(chain, first, first_count) + (first_count == 1 ? " comes" : " come") +
                              " before " + Entries(chain, second, second_count);
    const ChainEntry* here = &chain[first];
    const ChainEntry* then = &chain[second];
    // Several moves followed by several turns still count as a move then a turn, since what
    // matters is that neither run mixes kinds. The same holds for the opposite order below.
    if (All(chain, first, first_count, IsTranslate) && All(chain, second, second_count, IsRotate)) {
        return Diagnosis(Mistake::kMoveThenTurn,
                         "the solid turns about its own origin, not about the origin it was moved from: " +
                             order + ", so the turn happens after the move; rotate first to orbit",
                         here, then);
    }
    if (All(chain, first, first_count, IsRotate) && All(chain, second, second_count, IsTranslate)) {
        return Diagnosis(Mistake::kTurnThenMove,
                         "the solid swings around the origin instead of turning in place: " + order +
                             ", so the move is made along the turned axes; translate first to turn it in "
                             "place",
                         here, then);
    }
    // The sentences for a scale give two distances worked out from one move and one scale, so
    // longer runs fall through to the general wording.
    const bool one_each = first_count == 1 && second_count == 1;
    const bool scale_first = one_each && IsScale(*here) && IsTranslate(*then);
    if (scale_first || (one_each && IsTranslate(*here) && IsScale(*then))) {
        const ChainEntry& scale = scale_first ? *here : *then;
        const ChainEntry& move = scale_first ? *then : *here;
        const glm::dvec3 step = Vector(move, 0);
        // The scale is applied to each component before the length is taken, so a scale that
        // differs by axis is measured properly. A scale of (2, 2, 2) and a move of (3, 4, 0) give
        // (6, 8, 0): scaled is 10 and plain is 5.
        const std::string scaled = ShortNumber(Length(Vector(scale, 0) * step));
        const std::string plain = ShortNumber(Length(step));
        // Both orders quote the same two distances with the roles exchanged: with the scale first
        // the solid moves by `scaled`, with the move first by `plain`.
        if (scale_first) {
            return Diagnosis(Mistake::kScaleThenMove,
                             "the translation is multiplied by the scale: " + order +
                                 ", so the solid is "
                                 "moved " +
                                 scaled + ", not " + plain + "; translate first",
                             here, then);
        }
        return Diagnosis(Mistake::kMoveThenScale,
                         "the translation is not multiplied by the scale as it is " + there_name + ": " +
                             order + ", so the solid is moved " + plain + ", not " + scaled + "; scale first",
                         here, then);
    }
    // What is left includes two turns, a turn with a scale, and runs that mix kinds, for which no
    // more exact account is given.
    return Diagnosis(Mistake::kOtherOrder,
                     "the same calls in another order: " + order + " here, the other way round " + there_name,
                     here, then);
}

// Finds whether both chains hold the same calls in different places, then whether two neighbouring
// runs changed places, which Swapped can explain more closely.
std::optional<ChainDiagnosis> Reordered(const SolidReport& here, const SolidReport& there, double tolerance,
                                        const std::string& there_name) {
    if (here.chain.size() != there.chain.size()) return std::nullopt;
    // Each call there may be matched only once, so repeated calls are counted. R R T against R T T
    // fails, because the second R finds its only partner taken.
    std::vector<bool> used(there.chain.size(), false);
    for (const ChainEntry& entry : here.chain) {
        bool found = false;
        for (std::size_t j = 0; j < there.chain.size() && !found; ++j) {
            if (used[j] || !SameStep(entry, there.chain[j], tolerance)) continue;
            used[j] = true;
            found = true;
        }
        if (!found) return std::nullopt;
    }
    std::size_t first = 0;
    while (first < here.chain.size() && SameStep(here.chain[first], there.chain[first], tolerance)) ++first;
    // The chains agree step by step, so there is no other order to report. Returning here also
    // makes sure the chain is not empty before 1 is taken from its size.
    if (first == here.chain.size()) return std::nullopt;
    // The matching calls at both ends are set aside, so that the sentence names only the stretch
    // that differs. The loop stops at `first`, so the index cannot fall below 0.
    std::size_t last = here.chain.size() - 1;
    while (last > first && SameStep(here.chain[last], there.chain[last], tolerance)) --last;
    const std::size_t count = last + 1 - first;
    // Tries each way to cut the stretch into two runs that are not empty. For T R S here and S T R
    // there, a split of 1 fails, as T meets R; a split of 2 matches T R with the last two calls
    // there and S with the first, so the two runs are T R and S.
    for (std::size_t split = 1; split < count; ++split) {
        // Here the runs [first, first + split) and [first + split, last]; there the other way round.
        if (SameRun(here.chain, first, there.chain, first + count - split, split, tolerance) &&
            SameRun(here.chain, first + split, there.chain, first, count - split, tolerance)) {
            return Swapped(here.chain, first, split, last, there_name);
        }
    }
    // No single swap of two runs explains the order, as with A B C against C B A, so the stretch
    // is written out in full for both sides.
    std::string sentence = "the same calls in another order: here " + Entries(here.chain, first, count) +
                           ", there " + Entries(there.chain, first, count);
    return Diagnosis(Mistake::kOtherOrder, sentence, &here.chain[first], &there.chain[first]);
}

// Expects an axis of length 1, or the comparison with the unit axes fails. (0, -1, 0) gives "-y",
// while a slanting axis such as (0.6, 0.8, 0) is written as its three numbers.
std::string AxisName(const glm::dvec3& axis) {
    constexpr const char* kNames[] = {"x", "y", "z"};
    for (int i = 0; i < 3; ++i) {
        glm::dvec3 unit(0.0);
        unit[i] = 1.0;
        if (Length(axis - unit) < 1e-6) return kNames[i];
        if (Length(axis + unit) < 1e-6) return std::string("-") + kNames[i];
    }
    return ShortNumbers({axis.x, axis.y, axis.z});
}

// The same angle, to within a hundredth of a degree, a whole number of turns apart.
bool SameTurn(double a, double b) {
    // The remainder lies from 0 up to 360, and two angles just short of a full turn apart are just
    // as close as two just past it, so the shorter way round is taken. 30 and 390 give 0; 0 and
    // 359.995 give 0.005, which is also the same turn.
    const double apart = std::fmod(std::fabs(a - b), 360.0);
    return std::min(apart, 360.0 - apart) < 0.01;
}

// A turn of the same structure that differs as a classic mistake does.
std::optional<ChainDiagnosis> TurnDiagnosis(const ChainEntry& here, const ChainEntry& there,
                                            const std::string& there_name) {
    // A turn must have exactly four arguments, the angle and then the axis, before they are read
    // by index below.
    if (!IsRotate(here) || !IsRotate(there) || here.arguments.size() != 4 || there.arguments.size() != 4)
        return std::nullopt;
    const glm::dvec3 here_axis = Vector(here, 1);
    const glm::dvec3 there_axis = Vector(there, 1);
    // An axis of length 0 has no direction, and normalising it would divide by zero.
    if (Length(here_axis) == 0.0 || Length(there_axis) == 0.0) return std::nullopt;
    const glm::dvec3 a = glm::normalize(here_axis);
    const glm::dvec3 b = glm::normalize(there_axis);
    const double there_angle = there.arguments[0];
    // A turn by nothing, or by whole turns, is its own opposite, so the sign test below would
    // match without meaning anything.
    if (SameTurn(there_angle, 0.0)) return std::nullopt;
    const std::string call = ChainEntryText(here);
    // The cross product of two unit axes has the sine of the angle between them as its length. It
    // is near 0 for opposite axes as well as equal ones, so a reversed axis passes on to the sign
    // test instead of being called wrong.
    if (Length(glm::cross(a, b)) > 1e-6) {
        return Diagnosis(Mistake::kWrongAxis,
                         "the solid turns about the wrong axis: " + call + " turns about " + AxisName(a) +
                             ", the turn " + there_name + " is about " + AxisName(b),
                         &here, &there);
    }
    // Restates the angle as a turn about the other side's axis, so that the two angles can be
    // compared directly. glRotatef(30, 0, -1, 0) against a turn about y becomes -30.
    const double here_angle = glm::dot(a, b) > 0.0 ? here.arguments[0] : -here.arguments[0];
    // Whole turns are ignored here too: 330 degrees against 30 is a turn the other way, since 330
    // and -30 are 360 apart.
    if (SameTurn(here_angle, -there_angle)) {
        return Diagnosis(Mistake::kWrongSign,
                         "the solid turns the other way: " + call + " turns by " + ShortNumber(here_angle) +
                             " degrees about " + AxisName(b) + ", " + ShortNumber(there_angle) + " " +
                             there_name,
                         &here, &there);
    }
    const double in_radians = there_angle * 3.14159265358979323846 / 180.0;
    // The margin is 0.001 for angles up to 1 radian and a thousandth of the angle beyond that,
    // which leaves room for rounded values. A turn of 90 degrees there is 1.5708 radians, so 1.571
    // here is within the margin of about 0.0016.
    if (std::fabs(here_angle - in_radians) < 1e-3 * std::max(1.0, std::fabs(in_radians))) {
        return Diagnosis(Mistake::kRadians,
                         "the angle is in radians: " + call + " turns by " + ShortNumber(here_angle) +
                             " degrees, and glRotatef takes degrees: " + ShortNumber(here_angle) +
                             " radians is the " + ShortNumber(there_angle) + " degrees " + there_name,
                         &here, &there);
    }
    // The turns differ in a way none of these mistakes explains, such as 30 degrees against 40, so
    // nothing is claimed.
    return std::nullopt;
}

// The first entry of two chains of the same calls that differs, when a mistake explains it.
std::optional<ChainDiagnosis> SameCallsDiagnosis(const SolidReport& here, const SolidReport& there,
                                                 double tolerance, const std::string& there_name) {
    if (here.chain.size() != there.chain.size()) return std::nullopt;
    // All the names are checked before any numbers, so that a differing number is not blamed when
    // the chains are built from different calls further on.
    for (std::size_t i = 0; i < here.chain.size(); ++i) {
        if (here.chain[i].call != there.chain[i].call) return std::nullopt;
    }
    for (std::size_t i = 0; i < here.chain.size(); ++i) {
        if (SameStep(here.chain[i], there.chain[i], tolerance)) continue;
        // Only the first differing call is examined. If it is not a turn, or no mistake explains
        // it, the answer is nothing, even when a later turn differs as well.
        return TurnDiagnosis(here.chain[i], there.chain[i], there_name);
    }
    return std::nullopt;
}

}  // namespace

const std::vector<MistakeEntry>& MistakeCatalogue() { return kCatalogue; }

const MistakeEntry& MistakeOf(Mistake mistake) {
    for (const MistakeEntry& entry : kCatalogue) {
        if (entry.mistake == mistake) return entry;
    }
    return kCatalogue.front();  // Every mistake is in the catalogue: a test holds it.
}

// The code must match exactly, without the brackets, and an unknown one gives null. The pointer
// leads into the catalogue, so the caller must not delete it.
const MistakeEntry* MistakeCoded(const std::string& code) {
    for (const MistakeEntry& entry : kCatalogue) {
        if (code == entry.code) return &entry;
    }
    return nullptr;
}

// Unlike SameStep, this refuses a negative tolerance, so a caller cannot get a match on the calls'
// names alone.
bool SameChainStep(const ChainEntry& a, const ChainEntry& b, double tolerance) {
    return tolerance >= 0.0 && SameStep(a, b, tolerance);
}

// These are the mistakes that Reordered and Swapped can return, so a new kind of order mistake
// must be added to this list as well.
bool IsOrderMistake(Mistake mistake) {
    constexpr Mistake kOrders[] = {Mistake::kMoveThenTurn, Mistake::kTurnThenMove, Mistake::kScaleThenMove,
                                   Mistake::kMoveThenScale, Mistake::kOtherOrder};
    return std::find(std::begin(kOrders), std::end(kOrders), mistake) != std::end(kOrders);
}

std::optional<ChainDiagnosis> DiagnoseChains(const SolidReport& here, const SolidReport& there,
                                             const SolidsBefore& here_earlier,
                                             const SolidsBefore& there_earlier, double tolerance,
                                             const std::string& there_name) {
    // With both chains empty there is no call to blame. When only one is empty, the whole of the
    // other counts as the run put in or left out.
    if (here.chain.empty() && there.chain.empty()) return std::nullopt;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            // A number that is no number is the finding itself, whatever the chains hold.
            if (!std::isfinite(here.model[column][row]) || !std::isfinite(there.model[column][row]))
                return std::nullopt;
        }
    }
    // Order is tried before the numbers of single calls. A turn about x then one about y, against
    // the same two the other way round, has the same call names throughout, and SameCallsDiagnosis
    // would call the first a wrong axis.
    if (std::optional<ChainDiagnosis> found = Reordered(here, there, tolerance, there_name)) return found;
    // Calls put in or left out, first with their numbers, then by the calls alone: a learner who
    // left a parent's calls out may have made up for them with other numbers.
    constexpr double kCallsAlone = -1.0;
    // Take glTranslatef(0, 5, 0) here against glTranslatef(0, 3, 0), glRotatef(30, 0, 0, 1),
    // glTranslatef(0, 2, 0) there. With numbers nothing lines up; by calls alone the missing run
    // starts at 1 or at 0. If an earlier solid there holds the first two calls, start 0 names it
    // as the parent. The numbers go first so that an exact match is preferred.
    for (const double compared : {tolerance, kCallsAlone}) {
        std::optional<ChainDiagnosis> found;
        if (here.chain.size() > there.chain.size())
            found = ExtraOrLeaked(here, there, here_earlier, compared, tolerance, there_name);
        if (here.chain.size() < there.chain.size())
            found = MissingOrNotNested(here, there, there_earlier, compared, tolerance, there_name);
        if (found) return found;
    }
    // Chains of unequal length give nothing here, so this adds an answer only when the calls are
    // the same and in the same places.
    return SameCallsDiagnosis(here, there, tolerance, there_name);
}

// DiagnoseChains never returns this mistake, so its sentence is built apart, from the detail of a
// check. A detail that holds "; " names several calls and takes the plural wording.
std::string ProjectionModeSentence(const std::string& check_detail) {
    const bool several = check_detail.find("; ") != std::string::npos;  // The check lists each call.
    return "modelling calls made with the projection current: " + check_detail +
           (several ? ", so they move" : ", so it moves") +
           " the whole picture, not the solid; call glMatrixMode(GL_MODELVIEW) after setting the projection" +
           Code(Mistake::kProjectionMode);
}
