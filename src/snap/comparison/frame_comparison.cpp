/*
 * Compares two reports of a frame and gives the first thing that differs, as a sentence with its
 * values; pictures are compared apart. CompareReports picks the form to compare (as given, in eye
 * space, or with a loaded camera) and hands it to CompareAsGiven, which goes from the solids
 * through the camera and the other settings to the checks until something differs. Later steps
 * reword that difference through its subject and tail, so both must be kept in step with its
 * sentence. SameFinding and NextFindingStep then tell whether a frame's difference carries on an
 * open finding.
 */
#include "snap/comparison/frame_comparison.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "snap/comparison/camera_placement.h"
#include "snap/comparison/state_comparison.h"
#include "snap/report/report_format.h"
#include "snap/report/report_text.h"

namespace {

// Two numbers with as few decimals, 2 at least, as it takes to tell them apart.
std::pair<std::string, std::string> Apart(double here, double there) {
    // The limit ends the loop for numbers that still print alike, which are then returned alike.
    // 1.001 and 1.002 are both 1.00 at two decimals, so they come back with three.
    constexpr int kMostDecimals = 8;
    for (int decimals = 2;; ++decimals) {
        std::string a = FixedNumber(here, decimals);
        std::string b = FixedNumber(there, decimals);
        if (a != b || decimals == kMostDecimals) return {a, b};
    }
}

// A figure that is no number is named so: never within a tolerance, not even of itself.
std::string NotFinite(double value) {
    // Tested first: a NaN is not greater than 0, so the next line would call it minus infinity.
    if (std::isnan(value)) return "not a number";
    return value > 0 ? "infinity" : "minus infinity";
}

// The bound is inclusive. With a NaN on either side the comparison is false, and two equal
// infinities subtract to NaN, so both cases count as a difference.
bool Near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

std::string Label(const SolidReport& solid) { return SolidSummary(solid.kind, solid.parameters); }

// A null step stands for a chain that has already ended, or for a side on which a diagnosis names
// no call.
std::string Step(const ChainEntry* step, bool with_source) {
    if (step == nullptr) return "nothing";
    std::string text = ChainCallText(step->call, step->arguments);
    if (with_source && step->source) text += " at " + *step->source;
    return text;
}

// The solids drawn before one in each frame, where a leaked or a parent's call comes from; nothing
// when the solids are matched as a set.
struct EarlierSolids {
    // Left at their defaults when solids are matched as a set, where "drawn before" says nothing
    // about the pair being tried.
    SolidsBefore here;
    SolidsBefore there;
};

// Names the mistake the two chains show, in place of the numbers, when one explains them: a learner
// who reads "here glTranslatef(14, 0, 0), there glTranslatef(20, 0, 0)" edits numbers, when the
// fault is a missing pop.
bool SaysMistake(const SolidReport& here, const SolidReport& there, const std::string& label,
                 double tolerance, const EarlierSolids& earlier, const std::string& there_name,
                 Difference* difference) {
    if (here.chain.empty() || there.chain.empty()) return false;  // A chain not known: nothing to tell apart.
    const std::optional<ChainDiagnosis> diagnosis =
        DiagnoseChains(here, there, earlier.here, earlier.there, tolerance, there_name);
    if (!diagnosis) return false;
    // Only the wording is replaced from here on. The numbers, row and column set by the caller
    // stay, so DifferenceGap can still measure how far apart a frame with a mistake is.
    difference->mistake = diagnosis->mistake;
    difference->reordered = IsOrderMistake(diagnosis->mistake);
    difference->here_entry = diagnosis->here_entry;
    difference->there_entry = diagnosis->there_entry;
    difference->here_step = Step(diagnosis->here_entry ? &*diagnosis->here_entry : nullptr, true);
    difference->there_step = Step(diagnosis->there_entry ? &*diagnosis->there_entry : nullptr, true);
    // The label ends in "): ", so the diagnosis reads on from it as one sentence.
    difference->sentence = label + diagnosis->sentence;
    difference->subject.clear();  // One sentence for the finding: its numbers are not what to change.
    difference->tail.clear();
    return true;
}

// Names the first entry of two chains that differs; the source of "there" only when it is another.
void AddChainStep(const SolidReport& here, const SolidReport& there, double tolerance,
                  Difference* difference) {
    // A report may come without chains; the difference then keeps its sentence about the numbers
    // alone.
    if (here.chain.empty() || there.chain.empty()) return;
    // Goes to the end of the longer chain. With three calls here and two there that agree, the
    // third is compared with null and is reported against "nothing".
    const std::size_t longest = std::max(here.chain.size(), there.chain.size());
    for (std::size_t i = 0; i < longest; ++i) {
        const ChainEntry* a = i < here.chain.size() ? &here.chain[i] : nullptr;
        const ChainEntry* b = i < there.chain.size() ? &there.chain[i] : nullptr;
        if (a != nullptr && b != nullptr && SameChainStep(*a, *b, tolerance)) continue;
        difference->here_step = Step(a, true);
        difference->there_step = Step(b, a == nullptr || b == nullptr || a->source != b->source);
        if (a != nullptr) difference->here_entry = *a;
        if (b != nullptr) difference->there_entry = *b;
        // Kept in the tail as well as in the sentence, so that a step that rebuilds the sentence
        // from its subject, as SayEyeSpace does, can put it back.
        difference->tail = "; here " + difference->here_step + ", there " + difference->there_step;
        difference->sentence += difference->tail;
        return;
    }
}

// "<subject> is <here> here and <there> in scene 6".
std::string IsHereAndThere(const std::string& subject, Difference& difference,
                           const std::string& there_name) {
    // Storing the subject is a side effect callers rely on: SayCameraLoad and SayEyeSpace read it
    // later. Those whose values are not one number clear it again after this call.
    difference.subject = subject;
    std::string sentence = subject + " is ";
    sentence += difference.here;
    sentence += " here and ";
    sentence += difference.there;
    sentence += " ";
    sentence += there_name;
    return sentence;
}

// Builds the part that differences of single numbers share; the caller adds the sentence. The raw
// numbers are kept beside their texts because DifferenceGap needs them unrounded.
Difference NumberDifference(std::string what, int solid, double here, double there) {
    Difference difference;
    difference.what = std::move(what);
    difference.solid = solid;
    difference.here_number = here;
    difference.there_number = there;
    // Both texts come from one call, so they have the same number of decimals. A side that is not
    // finite then has its text replaced by a name.
    std::tie(difference.here, difference.there) = Apart(here, there);
    if (!std::isfinite(here)) difference.here = NotFinite(here);
    if (!std::isfinite(there)) difference.there = NotFinite(there);
    return difference;
}

// Tests kind, parameters, colour, lighting and model matrix in that order and stops at the first
// that differs. MatchAsSet uses it as an equality test, so whatever is added here also changes
// which solids can be paired. `number` is used for the wording and the solid field, not for the
// comparison.
std::optional<Difference> SolidDifference(const SolidReport& here, const SolidReport& there, int number,
                                          double tolerance, const std::string& there_name,
                                          const EarlierSolids& earlier = {}) {
    const std::string name = "solid " + std::to_string(number);
    const std::string label = name + " (" + Label(here) + "): ";
    // Must come first: the parameters are compared by position, which means something only between
    // solids of one kind.
    if (here.kind != there.kind) {
        Difference difference;
        difference.what = "kind";
        difference.solid = number;
        difference.here = Label(here);
        difference.there = Label(there);
        difference.sentence = name + " is a " + here.kind + " here and a " + there.kind + " " + there_name;
        return difference;
    }
    // Solids of one kind have the same parameters; a report that leaves one out has it "not given".
    const SolidParameter not_given{"", NAN};
    // The list that ends first is filled up with `not_given`, whose empty name and NaN value match
    // no real parameter. With two parameters here and three there, the third becomes "not given"
    // here.
    for (std::size_t i = 0; i < std::max(here.parameters.size(), there.parameters.size()); ++i) {
        const SolidParameter& a = i < here.parameters.size() ? here.parameters[i] : not_given;
        const SolidParameter& b = i < there.parameters.size() ? there.parameters[i] : not_given;
        // The name counts too: equal values under different names at one position are a
        // difference, reported under the name used here.
        if (a.name == b.name && Near(a.value, b.value, tolerance)) continue;
        const std::string& parameter = a.name.empty() ? b.name : a.name;
        Difference difference = NumberDifference(parameter, number, a.value, b.value);
        // Replaces the "not a number" that the NaN standing in for a missing parameter has
        // produced.
        if (a.name.empty()) difference.here = "not given";
        if (b.name.empty()) difference.there = "not given";
        difference.sentence =
            IsHereAndThere(label + ParameterName(here.kind, parameter), difference, there_name);
        return difference;
    }
    for (std::size_t channel = 0; channel < 4; ++channel) {
        // One differing channel is enough, but the whole colour is shown, since a single channel
        // is hard to recognise.
        if (Near(here.colour[channel], there.colour[channel], tolerance)) continue;
        // Alpha is written only when it is itself apart; otherwise the reader would look for a
        // difference in a number that agrees.
        const bool alpha = !Near(here.colour[3], there.colour[3], tolerance);
        Difference difference;
        difference.what = "colour";
        difference.solid = number;
        difference.here = ColourText(here.colour, alpha);
        difference.there = ColourText(there.colour, alpha);
        difference.sentence = IsHereAndThere(label + "colour", difference, there_name);
        return difference;
    }
    if (here.lit != there.lit) {
        Difference difference;
        difference.what = "lighting";
        difference.solid = number;
        difference.here = here.lit ? "on" : "off";
        difference.there = there.lit ? "on" : "off";
        difference.sentence = IsHereAndThere(label + "lighting", difference, there_name);
        return difference;
    }
    for (int element = 0; element < 16; ++element) {
        // glm indexes the column first, so the row goes in the second bracket. Element 3 is
        // model[3][0], the x translation, reported as row 1, column 4.
        const int row = element / 4;  // Row by row, as the report lists them.
        const int column = element % 4;
        const double a = here.model[column][row];
        const double b = there.model[column][row];
        if (Near(a, b, tolerance)) continue;
        Difference difference = NumberDifference("model matrix", number, a, b);
        difference.row = row + 1;
        difference.column = column + 1;
        difference.sentence = IsHereAndThere(label + "model matrix row " + std::to_string(difference.row) +
                                                 ", column " + std::to_string(difference.column),
                                             difference, there_name);
        // A named mistake replaces the sentence, so the differing call is added only when no
        // mistake explains the matrices.
        if (!SaysMistake(here, there, label, tolerance, earlier, there_name, &difference))
            AddChainStep(here, there, tolerance, &difference);
        return difference;
    }
    return std::nullopt;
}

// The first element of two matrices, row by row, that differs: "camera row 1, column 4 is ...".
std::optional<Difference> MatrixDifference(const char* what, const glm::dmat4& here, const glm::dmat4& there,
                                           double tolerance, const std::string& there_name) {
    // Used for the camera and the projection, which belong to no solid, hence solid 0. Row and
    // column are counted from 1, so a row of 0 always means that no element is named;
    // SayCameraLoad and SameFinding depend on that.
    for (int element = 0; element < 16; ++element) {
        const int row = element / 4;
        const int column = element % 4;
        if (Near(here[column][row], there[column][row], tolerance)) continue;
        Difference difference = NumberDifference(what, 0, here[column][row], there[column][row]);
        difference.row = row + 1;
        difference.column = column + 1;
        difference.sentence = IsHereAndThere(
            std::string(what) + " row " + std::to_string(row + 1) + ", column " + std::to_string(column + 1),
            difference, there_name);
        return difference;
    }
    return std::nullopt;
}

std::optional<Difference> CameraDifference(const FrameReport& here, const FrameReport& there,
                                           double tolerance, const std::string& there_name) {
    // Three cases: two cameras are compared as matrices, two missing ones agree, and one alone
    // gives "set" against "none" with the row left at 0.
    if (here.camera && there.camera)
        return MatrixDifference("camera", *here.camera, *there.camera, tolerance, there_name);
    if (here.camera.has_value() == there.camera.has_value()) return std::nullopt;
    Difference difference;
    difference.what = "camera";
    difference.here = here.camera ? "set" : "none";
    difference.there = there.camera ? "set" : "none";
    difference.sentence = here.camera ? "the camera is set here (gluLookAt) and not " + there_name
                                      : "no camera here (no gluLookAt); there is one " + there_name;
    return difference;
}

std::optional<Difference> ViewportDifference(const std::array<int, 4>& here, const std::array<int, 4>& there,
                                             const std::string& there_name) {
    // Whole pixels, compared exactly and without the tolerance.
    if (here == there) return std::nullopt;
    Difference difference;
    difference.what = "viewport";
    difference.here = ViewportText(here);
    difference.there = ViewportText(there);
    difference.sentence = IsHereAndThere("viewport", difference, there_name);
    difference.subject.clear();  // Not one number: a finding over frames gives its first frame's.
    return difference;
}

// Looks a light up by its number, not its place in the list. The caller takes null to mean that
// the light is off.
const LightReport* LightNumbered(const std::vector<LightReport>& lights, int number) {
    for (const LightReport& light : lights) {
        if (light.number == number) return &light;
    }
    return nullptr;
}

// With `by_distance`, a position's tolerance grows with its distance from the origin: a light placed
// through two cameras made apart (gluLookAt's and a learner's matrix) carries their float rounding
// times that distance, hundreds of units for the standard light.
std::optional<Difference> LightDifference(const std::vector<LightReport>& here,
                                          const std::vector<LightReport>& there, double tolerance,
                                          const std::string& there_name, bool by_distance = false) {
    constexpr int kLights = 8;
    constexpr const char* kAxes[] = {"x", "y", "z", "w"};
    // Going by number makes the result independent of the order in which each side lists its
    // lights.
    for (int number = 0; number < kLights; ++number) {
        const LightReport* a = LightNumbered(here, number);
        const LightReport* b = LightNumbered(there, number);
        if (a == nullptr && b == nullptr) continue;
        const std::string name = "light " + std::to_string(number);
        // On against off leaves the row at 0, while a position below sets it to the axis counted
        // from 1. SameFinding uses this to keep a switched light and a moved one apart.
        if (a == nullptr || b == nullptr) {
            Difference difference;
            difference.what = "light";
            difference.light = number;
            difference.here = a != nullptr ? "on" : "off";
            difference.there = b != nullptr ? "on" : "off";
            difference.sentence = IsHereAndThere(name, difference, there_name);
            difference.subject.clear();
            return difference;
        }
        // The farther of the two positions counts, so swapping the sides gives the same answer.
        const double distance =
            std::max(glm::length(glm::dvec3(a->position)), glm::length(glm::dvec3(b->position)));
        // With a tolerance of 0.001, a light 500 units away may be 0.5 off. The lower bound of 1
        // keeps a light near the origin from getting less than the plain tolerance.
        const double position_tolerance = by_distance ? tolerance * std::max(1.0, distance) : tolerance;
        for (int axis = 0; axis < 4; ++axis) {
            if (Near(a->position[axis], b->position[axis], position_tolerance)) continue;
            Difference difference = NumberDifference("light", 0, a->position[axis], b->position[axis]);
            difference.light = number;
            difference.row = axis + 1;
            difference.sentence = IsHereAndThere(name + " position " + kAxes[axis], difference, there_name);
            return difference;
        }
    }
    return std::nullopt;
}

std::optional<Difference> ClearColourDifference(const std::array<float, 4>& here,
                                                const std::array<float, 4>& there, double tolerance,
                                                const std::string& there_name) {
    for (std::size_t channel = 0; channel < 4; ++channel) {
        if (Near(here[channel], there[channel], tolerance)) continue;
        Difference difference;
        difference.what = "clear colour";
        difference.here = ColourText(here, true);
        difference.there = ColourText(there, true);
        difference.sentence = IsHereAndThere("clear colour", difference, there_name);
        // The sentence holds two whole colours rather than one number, so no subject is left for
        // later rewording.
        difference.subject.clear();
        return difference;
    }
    return std::nullopt;
}

// Screen rectangles agree when each edge is within a pixel: the corners are rounded to pixels.
bool SameScreen(const std::optional<ScreenRect>& a, const std::optional<ScreenRect>& b) {
    // Two missing rectangles agree; a missing one against a present one does not. Each edge is
    // tested by itself: 100 and 101 agree, 100 and 102 do not.
    if (!a || !b) return a.has_value() == b.has_value();
    return std::abs(a->left - b->left) <= 1 && std::abs(a->top - b->top) <= 1 &&
           std::abs(a->right - b->right) <= 1 && std::abs(a->bottom - b->bottom) <= 1;
}

// A solid here and the one there it stands for, both counted from 1.
struct SolidPair {
    int here = 0;
    int there = 0;
};

std::optional<Difference> ScreenDifference(const FrameReport& here, const FrameReport& there,
                                           const std::vector<SolidPair>& pairs,
                                           const std::string& there_name) {
    // Runs only after the solids have agreed, so each pair names a solid that exists on both
    // sides. The numbers count from 1, hence the subtraction before indexing.
    for (const SolidPair& pair : pairs) {
        const SolidReport& a = here.solids[static_cast<std::size_t>(pair.here - 1)];
        const SolidReport& b = there.solids[static_cast<std::size_t>(pair.there - 1)];
        if (SameScreen(a.screen, b.screen)) continue;
        Difference difference;
        difference.what = "screen";
        difference.solid = pair.here;
        difference.there_solid = pair.there;
        difference.here = ScreenText(a.screen);
        difference.there = ScreenText(b.screen);
        difference.sentence =
            IsHereAndThere("solid " + std::to_string(pair.here) + " (" + Label(a) + "): screen rectangle",
                           difference, there_name);
        difference.subject.clear();
        return difference;
    }
    return std::nullopt;
}

std::optional<Difference> CheckDifference(const FrameReport& here, const FrameReport& there,
                                          const std::string& there_name) {
    // Checks are matched by name, so their order does not matter. A check that one side does not
    // have is passed over rather than reported.
    for (const CheckReport& here_check : here.checks) {
        const auto there_check =
            std::find_if(there.checks.begin(), there.checks.end(),
                         [&](const CheckReport& check) { return check.name == here_check.name; });
        if (there_check == there.checks.end() || there_check->ok == here_check.ok) continue;
        Difference difference;
        difference.what = "check";
        difference.check = here_check.name;
        difference.here = here_check.ok ? "passes" : "fails";
        difference.there = there_check->ok ? "passes" : "fails";
        std::string& sentence = difference.sentence;
        sentence = "check \"" + here_check.name + "\"";
        // The detail quoted is that of the side that fails, which is where there is something to
        // explain.
        if (here_check.ok) {
            sentence += " passes here; it fails ";
            sentence += there_name;
            sentence += ": ";
            sentence += there_check->detail;
        } else {
            sentence += " fails here: ";
            sentence += here_check.detail;
            sentence += "; it passes ";
            sentence += there_name;
        }
        return difference;
    }
    return std::nullopt;
}

// The first check that fails here and passes there: it may be what the difference comes from, so it is
// part of the finding. Modelling calls made with the projection current are a mistake of their own,
// named before what they did to the solids.
void AddOneSidedCheck(const FrameReport& here, const FrameReport& there, Difference* difference) {
    for (const CheckReport& here_check : here.checks) {
        // Unlike CheckDifference, only one direction counts: a check that fails there and passes
        // here adds nothing. The first match ends the loop, so at most one check is added.
        if (here_check.ok) continue;
        const auto there_check =
            std::find_if(there.checks.begin(), there.checks.end(),
                         [&](const CheckReport& check) { return check.name == here_check.name; });
        if (there_check == there.checks.end() || !there_check->ok) continue;
        // This mistake goes in front of what was found, as in "<mode sentence>; <old sentence>".
        // When the difference already is a check, the old sentence is dropped instead. Subject and
        // tail are cleared so that nothing rewords the new sentence from the old parts.
        if (here_check.name == kModelviewModeCheck) {
            const bool is_the_check = difference->what == "check";
            difference->mistake = Mistake::kProjectionMode;
            difference->sentence =
                ProjectionModeSentence(here_check.detail) + (is_the_check ? "" : "; " + difference->sentence);
            difference->subject.clear();
            difference->tail.clear();
        } else if (difference->what != "check") {
            // Added to both sentence and tail, as in AddChainStep, so that it survives when
            // SayEyeSpace builds the sentence again.
            const std::string said =
                "; check \"" + here_check.name + "\" fails here only: " + here_check.detail;
            difference->sentence += said;
            difference->tail += said;
        }
        return;
    }
}

// How far apart two solids are, for naming the nearest: another kind is farther than any matrix.
double Distance(const SolidReport& a, const SolidReport& b) {
    // Added once when the kinds differ, so any solid of the same kind with ordinary coordinates is
    // nearer. For solids of one kind the distance is a plain sum: moved by 2 along x and lit on
    // one side only gives 2 + 1 = 3.
    constexpr double kOtherKind = 1e12;
    double distance = a.kind == b.kind ? 0.0 : kOtherKind;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) distance += std::fabs(a.model[column][row] - b.model[column][row]);
    }
    for (std::size_t channel = 0; channel < 4; ++channel)
        distance += std::fabs(a.colour[channel] - b.colour[channel]);
    // Only parameters present on both sides are added; a missing one has no value to measure.
    for (std::size_t i = 0; i < std::min(a.parameters.size(), b.parameters.size()); ++i)
        distance += std::fabs(a.parameters[i].value - b.parameters[i].value);
    return distance + (a.lit == b.lit ? 0.0 : 1.0);
}

// "solid 3 here (cube, edge 2) matches nothing in arm.json; nearest: solid 2 there, model matrix row
// 1, column 4 is 2.00 here and 0.00 there".
Difference Unmatched(const SolidReport& solid, int number, bool is_here,
                     const std::vector<SolidReport>& others, const std::vector<bool>& taken, double tolerance,
                     const std::string& there_name) {
    // `others` and `taken` belong to the opposite side of `solid`, and must be equally long. The
    // number goes to the side the solid is on, and the other side stays 0 unless a nearest solid
    // is found.
    Difference difference;
    difference.what = "unmatched solid";
    difference.solid = is_here ? number : 0;
    difference.there_solid = is_here ? 0 : number;
    difference.sentence = "solid " + std::to_string(number) +
                          (is_here ? " here (" : " " + there_name + " (") + Label(solid) +
                          ") matches nothing " + (is_here ? there_name : "here");
    std::optional<std::size_t> nearest;
    // Solids that already have a partner are skipped, since naming one as the nearest would
    // mislead. The strict comparison keeps the earliest of equally near ones.
    for (std::size_t j = 0; j < others.size(); ++j) {
        if (taken[j]) continue;
        if (!nearest || Distance(solid, others[j]) < Distance(solid, others[*nearest])) nearest = j;
    }
    // Happens when all the others are paired, for instance with one solid more on this side: the
    // sentence then stops at "matches nothing".
    if (!nearest) return difference;
    const int other = static_cast<int>(*nearest + 1);
    // Put back in their true order, so that the numbers after "here" are those of this side even
    // when the unmatched solid is there.
    const SolidReport& here = is_here ? solid : others[*nearest];
    const SolidReport& there = is_here ? others[*nearest] : solid;
    // Passing "there" as the name gives "2.00 here and 0.00 there", since the file or scene is
    // already named earlier in the sentence.
    const std::optional<Difference> apart =
        SolidDifference(here, there, is_here ? number : other, tolerance, "there");
    if (is_here)
        difference.there_solid = other;
    else
        difference.solid = other;
    std::string reason;
    if (apart) {
        reason = apart->sentence;
        // Drops the label "solid 3 (cube, edge 2): ", as the solid was introduced before, and
        // keeps "model matrix row 1, ...". The sentence about kinds has no such label, so it is
        // shortened to "a sphere" or the like.
        const std::size_t colon = reason.find("): ");
        reason = colon != std::string::npos && apart->what != "kind" ? reason.substr(colon + 3)
                                                                     : "a " + others[*nearest].kind;
    }
    difference.sentence += "; nearest: solid " + std::to_string(other) + (is_here ? " there" : " here") +
                           (reason.empty() ? "" : ", " + reason);
    return difference;
}

// The solids matched as a set, each here with an equal one there; the first left unmatched, here
// and then there, is the difference.
std::optional<Difference> MatchAsSet(const FrameReport& here, const FrameReport& there, double tolerance,
                                     const std::string& there_name, std::vector<SolidPair>* pairs) {
    // The two lists mark which solids are used up, so identical solids are counted: two equal
    // cubes here need two there.
    std::vector<bool> taken(there.solids.size(), false);
    std::vector<bool> matched(here.solids.size(), false);
    for (std::size_t i = 0; i < here.solids.size(); ++i) {
        for (std::size_t j = 0; j < there.solids.size(); ++j) {
            // Only whether there is a difference matters here; its sentence is thrown away, so the
            // number 1 is arbitrary. No earlier solids are passed, as they have no meaning without
            // an order.
            if (taken[j] || SolidDifference(here.solids[i], there.solids[j], 1, tolerance, there_name))
                continue;
            taken[j] = true;
            matched[i] = true;
            pairs->push_back({static_cast<int>(i + 1), static_cast<int>(j + 1)});
            break;
        }
    }
    // `pairs` may be partly filled when a difference is returned, so callers use it only when the
    // result is empty.
    for (std::size_t i = 0; i < here.solids.size(); ++i) {
        if (!matched[i])
            return Unmatched(here.solids[i], static_cast<int>(i + 1), true, there.solids, taken, tolerance,
                             there_name);
    }
    // Reached only when each solid here has a partner, so what is left over is extra there: three
    // here and four there leave exactly one.
    for (std::size_t j = 0; j < there.solids.size(); ++j) {
        if (!taken[j])
            return Unmatched(there.solids[j], static_cast<int>(j + 1), false, here.solids, matched, tolerance,
                             there_name);
    }
    return std::nullopt;
}

// The difference of two frames whose solids agree as a set but not in drawing order: the first solid
// drawn elsewhere, named with where it is drawn there; nothing when they do not agree as a set.
std::optional<Difference> InAnotherOrder(const FrameReport& here, const FrameReport& there, double tolerance,
                                         const std::string& there_name) {
    std::vector<SolidPair> pairs;
    // The result is turned round: a difference as a set means that more than the order is wrong,
    // and the caller keeps the difference it had.
    if (MatchAsSet(here, there, tolerance, there_name, &pairs)) return std::nullopt;
    for (const SolidPair& pair : pairs) {
        // Pairs follow the order drawn here. With A, B, C here and B, A, C there they are 1-2, 2-1
        // and 3-3, so solid 1 here is named as solid 2 there.
        if (pair.here == pair.there) continue;
        Difference difference;
        difference.what = "drawing order";
        difference.solid = pair.here;
        difference.there_solid = pair.there;
        difference.mistake = Mistake::kDrawingOrder;
        const SolidReport& solid = here.solids[static_cast<std::size_t>(pair.here - 1)];
        std::string& sentence = difference.sentence;
        sentence = "solid " + std::to_string(pair.here) + " (" + Label(solid) + ") here is solid ";
        sentence += std::to_string(pair.there) + " " + there_name;
        sentence += ": the same solids, drawn in another order; draw them in the order they are drawn ";
        sentence +=
            there_name + ", or compare with --any-order [" + MistakeOf(Mistake::kDrawingOrder).code + "]";
        return difference;
    }
    return std::nullopt;
}

// Whether the pixel whose red is at rgb[at] is within the tolerance of a colour.
bool PixelIs(const Image& image, std::size_t at, const std::array<std::uint8_t, 3>& colour, int tolerance) {
    // The bytes are widened to int before subtracting, so 10 - 250 is -240 and not a wrapped
    // value. The caller must see to it that `at` + 2 is still inside the picture.
    for (std::size_t channel = 0; channel < 3; ++channel) {
        if (std::abs(image.rgb[at + channel] - colour[channel]) > tolerance) return false;
    }
    return true;
}

}  // namespace

// Pairs solids by drawing order. An empty result also tells the caller that both sides have the
// same number of solids, which CompareAsGiven needs for its pairs.
std::optional<Difference> FirstSolidDifference(const FrameReport& here, const FrameReport& there,
                                               double tolerance, const std::string& there_name) {
    // Tested before any solid is indexed: the loop below runs over the solids here and reads the
    // same index there. One extra solid would also shift those after it and blame the wrong ones.
    if (here.solids.size() != there.solids.size()) {
        Difference difference;
        difference.what = "solid count";
        difference.here_number = static_cast<double>(here.solids.size());
        difference.there_number = static_cast<double>(there.solids.size());
        difference.here = std::to_string(here.solids.size());
        difference.there = std::to_string(there.solids.size());
        difference.sentence =
            Plural(here.solids.size(), "solid", "solids") + " here, " + difference.there + " " + there_name;
        return difference;
    }
    for (std::size_t i = 0; i < here.solids.size(); ++i) {
        // The index is the number of solids drawn before this one, so a diagnosis can look back at
        // where a call left in force came from.
        const EarlierSolids earlier{{&here.solids, i}, {&there.solids, i}};
        std::optional<Difference> difference = SolidDifference(
            here.solids[i], there.solids[i], static_cast<int>(i + 1), tolerance, there_name, earlier);
        // Another drawing order is looked for only once some solid differs, because matching as a
        // set compares many pairs. If the sets differ as well, the first difference found stands.
        if (difference) return InAnotherOrder(here, there, tolerance, there_name).value_or(*difference);
    }
    return std::nullopt;
}

PixelComparison ComparePixels(const Image& here, const Image& there, const PixelRule& rule,
                              const std::vector<SolidReport>& here_solids) {
    PixelComparison comparison;
    // Pictures of different sizes have no pixels to pair, so the whole area spanned by both
    // counts: 100 x 50 against 80 x 60 gives 100 * 60 = 6000. The cast comes before the
    // multiplication so that it is done in long long.
    if (here.width != there.width || here.height != there.height) {
        comparison.differing =
            static_cast<long long>(std::max(here.width, there.width)) * std::max(here.height, there.height);
        return comparison;
    }
    const std::vector<PixelVerdict> verdicts = JudgePixels(here, there, rule);
    for (std::size_t pixel = 0; pixel < verdicts.size(); ++pixel) {
        // Specks are tallied apart and do not enter `differing`, so a frame with nothing but
        // specks still agrees.
        if (verdicts[pixel] == PixelVerdict::kSpeck) ++comparison.specks;
        if (verdicts[pixel] != PixelVerdict::kCounts) continue;
        // Asked before the count goes up, so it holds for the first counted pixel alone. Verdicts
        // run row by row: at width 100, index 250 is x 50, y 2.
        if (comparison.differing == 0) {
            comparison.first_x = static_cast<int>(pixel % static_cast<std::size_t>(here.width));
            comparison.first_y = static_cast<int>(pixel / static_cast<std::size_t>(here.width));
        }
        ++comparison.differing;
    }
    comparison.most_in_solid =
        SolidHoldingMost(verdicts, here.width, here.height, here_solids, comparison.differing);
    // The label is copied now, because PixelDifference is given the comparison without any report
    // to look the solid up in.
    if (comparison.most_in_solid) {
        const SolidReport& solid = here_solids[static_cast<std::size_t>(comparison.most_in_solid->solid - 1)];
        comparison.solid_summary = Label(solid);
    }
    return comparison;
}

std::optional<Difference> PixelDifference(const PixelComparison& pixels) {
    if (pixels.differing == 0) return std::nullopt;
    Difference difference;
    difference.what = "pixels";
    difference.pixels = pixels.differing;
    difference.first_x = pixels.first_x;
    difference.first_y = pixels.first_y;
    difference.sentence = "solids agree; " +
                          Plural(pixels.differing, "pixel differs, at ", "pixels differ, the first at ") +
                          PixelText(pixels.first_x, pixels.first_y);
    if (!pixels.most_in_solid) return difference;
    // After the first pixel, so that the sentence starts as it does for pixels on no solid.
    const PixelsInSolid& most = *pixels.most_in_solid;
    difference.solid = most.solid;
    const std::string solid =
        "the rectangle of solid " + std::to_string(most.solid) + " (" + pixels.solid_summary + ")";
    // Three wordings, so that the count is not said twice. Of 40 differing pixels, 40 in the solid
    // give "all of them" and 25 give "25 of them"; a single one needs no count.
    if (pixels.differing == 1) {
        difference.tail = ", in " + solid;
    } else if (most.pixels == pixels.differing) {
        difference.tail = "; all of them in " + solid;
    } else {
        difference.tail = "; " + std::to_string(most.pixels) + " of them in " + solid;
    }
    difference.sentence += difference.tail;
    return difference;
}

double DifferenceGap(const Difference& difference) {
    // The size used to rank frames of a finding. Pixels rank by their count, other differences by
    // the distance between their numbers.
    if (difference.what == "pixels") return static_cast<double>(difference.pixels);
    // Differences in words, such as "on" and "off", have no gap. -1 lies below any real gap, which
    // is at least 0, so they cannot outrank one with numbers.
    if (!difference.here_number || !difference.there_number) return -1.0;
    const double gap = std::fabs(*difference.here_number - *difference.there_number);
    // Equal infinities, or a NaN on either side, give NaN, which would make any ordering by gap
    // unreliable.
    return std::isnan(gap) ? -1.0 : gap;
}

// Compares what differs and where, not how much: values and sentences may change from frame to
// frame within one finding.
bool SameFinding(const Difference& a, const Difference& b) {
    // Pixels that differ over frames are one finding, whichever solid most of them lie on.
    if (a.what == "pixels" && b.what == "pixels") return true;
    // A mistake is identified by its code and its solids, whatever figure showed it. If only one
    // side has a mistake, the comparison of the two optionals is false and the findings are
    // separate.
    if (a.mistake || b.mistake)
        return a.mistake == b.mistake && a.solid == b.solid && a.there_solid == b.there_solid;
    // A turn that is off makes a different element differ first from frame to frame: one finding
    // still, whichever element of the matrix (or axis of the light) it is.
    return a.what == b.what && a.solid == b.solid && a.there_solid == b.there_solid &&
           (a.row > 0) == (b.row > 0) && a.light == b.light && a.check == b.check && a.state == b.state &&
           a.block == b.block;
}

// Decides what a new frame does to the open finding. An ordinary finding needs consecutive frames;
// one with a mistake outlasts frames that do not show it. A missing pop seen in frames 3 and 5 on
// the same solid stays one finding although frame 4 agrees: passed over, then goes on.
FindingStep NextFindingStep(const Difference* open, const std::optional<Difference>& difference) {
    if (open == nullptr) return FindingStep::kEnds;
    const bool mistake = open->mistake.has_value();
    if (!difference) return mistake ? FindingStep::kPassesOver : FindingStep::kEnds;
    // Pixels are compared only when the figures agree, so such a frame says no more about the
    // mistake than an agreeing one.
    if (mistake && difference->what == "pixels") return FindingStep::kPassesOver;
    return SameFinding(*open, *difference) ? FindingStep::kGoesOn : FindingStep::kEnds;
}

namespace {

// `cameras_apart`: the two sides' cameras are made in different ways.
FrameVerdict CompareAsGiven(const FrameReport& here, const FrameReport& there,
                            const ComparisonSettings& settings, bool cameras_apart = false) {
    FrameVerdict verdict;
    const double tolerance = settings.options.tolerance;
    const std::string& there_name = settings.there_name;
    // Noted before anything is compared, so that a frame that returns early with a difference also
    // carries the list.
    if (!there.projection) verdict.not_compared.emplace_back("projection");
    if (!there.viewport) verdict.not_compared.emplace_back("viewport");
    if (!there.lights) verdict.not_compared.emplace_back("lights");
    if (!there.clear_colour) verdict.not_compared.emplace_back("clear colour");
    if (DrawingStateNotCompared(here, there)) verdict.not_compared.emplace_back("drawing state");
    std::vector<SolidPair> pairs;
    if (settings.options.any_order) {
        verdict.difference = MatchAsSet(here, there, tolerance, there_name, &pairs);
    } else {
        // These pairs simply join equal numbers, and may reach past the solids there if the counts
        // differ. They are read only after the solids have agreed, when the counts are equal.
        verdict.difference = FirstSolidDifference(here, there, tolerance, there_name);
        for (std::size_t i = 0; i < here.solids.size(); ++i)
            pairs.push_back({static_cast<int>(i + 1), static_cast<int>(i + 1)});
    }
    // Solids come before the camera and the rest, and a difference in them ends the comparison at
    // once.
    if (verdict.difference) {
        // This order matters: AddOneSidedCheck may put a mistake in front of the sentence and
        // empty the tail, so anything else has to be in place by then.
        AddSettingCalls(here, there, &*verdict.difference);
        AddOneSidedCheck(here, there, &*verdict.difference);
        return verdict;
    }
    // From here each step runs only while nothing has been found, so the order sets which
    // difference is reported. Screen rectangles come late because they follow from the matrices
    // and the viewport; a changed projection is then named itself instead of the rectangle it
    // moved.
    verdict.difference = CameraDifference(here, there, tolerance, there_name);
    if (!verdict.difference && here.projection && there.projection)
        verdict.difference =
            MatrixDifference("projection", *here.projection, *there.projection, tolerance, there_name);
    // A figure missing on either side is skipped rather than taken as a difference; what is
    // missing there has been listed above.
    if (!verdict.difference && here.viewport && there.viewport)
        verdict.difference = ViewportDifference(*here.viewport, *there.viewport, there_name);
    if (!verdict.difference && here.lights && there.lights)
        verdict.difference =
            LightDifference(*here.lights, *there.lights, tolerance, there_name, cameras_apart);
    if (!verdict.difference && here.clear_colour && there.clear_colour)
        verdict.difference =
            ClearColourDifference(*here.clear_colour, *there.clear_colour, tolerance, there_name);
    if (!verdict.difference) {
        // DrawingDifference takes plain pairs of ints, since SolidPair is known in this file
        // alone. Under --any-order the two numbers of a pair can differ.
        std::vector<std::pair<int, int>> solid_pairs;
        solid_pairs.reserve(pairs.size());
        for (const SolidPair& pair : pairs) solid_pairs.emplace_back(pair.here, pair.there);
        verdict.difference = DrawingDifference(here, there, solid_pairs, settings);
    }
    if (!verdict.difference) verdict.difference = ScreenDifference(here, there, pairs, there_name);
    if (!verdict.difference) verdict.difference = CheckDifference(here, there, there_name);
    if (verdict.difference) {
        AddSettingCalls(here, there, &*verdict.difference);
        AddOneSidedCheck(here, there, &*verdict.difference);
    }
    return verdict;
}

// A camera difference of a frame whose camera a matrix call sets says which call: the learner reads
// "the camera is set by glLoadMatrixf at display.cpp:12", not a model matrix's element.
void SayCameraLoad(const ChainEntry& load, bool is_here, const std::string& there_name,
                   Difference* difference) {
    // Row 0 means that no matrix element is named (a camera on one side only), so there is no
    // number to tie the call to.
    if (difference->what != "camera" || difference->row == 0) return;
    std::string subject = "the camera is set by " + load.call;
    if (load.source) subject += " at " + *load.source;
    subject += is_here ? " here" : " " + there_name;
    // The old subject is kept at the end: "the camera is set by glLoadMatrixf at display.cpp:12
    // here; camera row 1, column 4" and then the two values.
    subject += "; " + difference->subject;
    difference->sentence = IsHereAndThere(subject, *difference, there_name);
}

// A solid's matrix compared in eye space is named so: it is no model matrix of the world.
void SayEyeSpace(const FrameReport& here, const std::string& there_name, Difference* difference) {
    // An empty subject marks a sentence that already names a mistake, which must not be
    // overwritten by matrix numbers. The test on the solid's number guards the indexing below.
    if (difference->what != "model matrix" || difference->subject.empty() || difference->solid < 1) return;
    const SolidReport& solid = here.solids[static_cast<std::size_t>(difference->solid - 1)];
    const std::string subject = "solid " + std::to_string(difference->solid) + " (" + Label(solid) +
                                "): eye-space matrix row " + std::to_string(difference->row) + ", column " +
                                std::to_string(difference->column);
    // Building the sentence anew loses what was appended to it, so the tail, with the differing
    // calls and any failing check, is added again.
    difference->sentence = IsHereAndThere(subject, *difference, there_name) + difference->tail;
}

}  // namespace

FrameVerdict CompareReports(const FrameReport& here, const FrameReport& there,
                            const ComparisonSettings& settings) {
    // With a gluLookAt on both sides or on neither, the matrices of the two reports mean the same
    // and can be compared directly.
    if (here.camera.has_value() == there.camera.has_value()) return CompareAsGiven(here, there, settings);
    // One side looks with gluLookAt and the other does not: what the solids land on, in eye space,
    // decides whether they agree, however each camera was made.
    const FrameReport here_eye = InEyeSpace(here);
    // The last argument lets light positions differ in proportion to their distance. `here_eye`
    // has a name because SayEyeSpace needs its solids further down.
    FrameVerdict verdict = CompareAsGiven(here_eye, InEyeSpace(there), settings, true);
    // Agreeing in eye space settles it: the frame agrees although only one side has a camera.
    if (!verdict.difference) return verdict;
    // A camera set as a matrix is compared as that matrix, and the solids in the world beyond it.
    const bool here_loads = !here.camera;
    // Only the side without gluLookAt is rewritten. This verdict takes the place of the eye-space
    // one, including when it finds no difference.
    if (const std::optional<ChainEntry> load = CameraLoad(here_loads ? here : there)) {
        verdict = here_loads ? CompareAsGiven(PlacedByCamera(here, *load), there, settings, true)
                             : CompareAsGiven(here, PlacedByCamera(there, *load), settings, true);
        if (verdict.difference) SayCameraLoad(*load, here_loads, settings.there_name, &*verdict.difference);
        return verdict;
    }
    // Solids placed as in the world with no camera at all: the camera is what is missing.
    FrameVerdict as_given = CompareAsGiven(here, there, settings);
    // Solids are compared before the camera, so a camera difference here shows that the solids
    // agree in the world. If they differ there too, the eye-space difference is the one returned,
    // under its proper name.
    if (as_given.difference && as_given.difference->what == "camera") return as_given;
    SayEyeSpace(here_eye, settings.there_name, &*verdict.difference);
    return verdict;
}

// The colour that an untouched pixel has in the picture, so that DiffPicture can tell drawn from
// blank. White is used for a report without a clear colour.
std::array<std::uint8_t, 3> BackgroundOf(const FrameReport& report) {
    std::array<std::uint8_t, 3> background{255, 255, 255};
    if (!report.clear_colour) return background;
    for (std::size_t channel = 0; channel < 3; ++channel) {
        // Clamped before scaling because a value outside 0 to 1 would not fit a byte: 1.2 would
        // give 306. Within the range, 0.5 gives 127.5, which rounds to 128.
        const double value = std::clamp(static_cast<double>((*report.clear_colour)[channel]), 0.0, 1.0);
        background[channel] = static_cast<std::uint8_t>(std::lround(value * 255.0));
    }
    return background;
}

Image DiffPicture(const Image& here, const Image& there, const PixelRule& rule,
                  const std::array<std::uint8_t, 3>& here_background,
                  const std::array<std::uint8_t, 3>& there_background) {
    // Starting from a copy gives the result the size of the picture here, also when the two sizes
    // differ.
    Image picture = here;
    const bool same_size = here.width == there.width && here.height == there.height;
    // Without a common size no verdicts are made, and the loop marks each pixel as differing on
    // both sides.
    const std::vector<PixelVerdict> verdicts =
        same_size ? JudgePixels(here, there, rule) : std::vector<PixelVerdict>{};
    // Steps over the red bytes, so `at` / 3 is the pixel's index among the verdicts. The bound
    // asks for three whole bytes.
    for (std::size_t at = 0; at + 2 < picture.rgb.size(); at += 3) {
        const std::uint8_t* mark = nullptr;
        const PixelVerdict verdict = verdicts.empty() ? PixelVerdict::kAgrees : verdicts[at / 3];
        if (!same_size) {
            mark = kBothDifferMark;
        } else if (verdict == PixelVerdict::kSpeck) {
            mark = kSpeckMark;
        } else if (verdict == PixelVerdict::kCounts) {
            // Each picture is held against its own background, since the two clear colours may
            // differ. Drawn here over blank there is "only here", the reverse "only there"; both
            // drawn or both blank counts as differing on both sides.
            const bool here_blank = PixelIs(here, at, here_background, rule.tolerance);
            const bool there_blank = PixelIs(there, at, there_background, rule.tolerance);
            mark = there_blank && !here_blank   ? kOnlyHereMark
                   : here_blank && !there_blank ? kOnlyThereMark
                                                : kBothDifferMark;
        }
        // Unmarked pixels keep a quarter of their distance from white, so that the marks stand
        // out: 0 becomes 255 - 63 = 192, 100 becomes 255 - 38 = 217, and 255 stays.
        for (std::size_t channel = 0; channel < 3; ++channel) {
            picture.rgb[at + channel] =
                mark != nullptr ? mark[channel]
                                : static_cast<std::uint8_t>(255 - (255 - picture.rgb[at + channel]) / 4);
        }
    }
    return picture;
}
