/*
 * Finds the first way in which two frame reports draw differently beside their solids' figures and
 * words it as one Difference. DrawingDifference goes from coarse to fine: the list of blocks, then
 * the state of each pair of solids, then the state of each block. It returns at the first
 * mismatch, so the later steps may rely on what the earlier ones found equal. AddSettingCalls
 * stands apart: it takes a finished Difference about lighting or a light and appends the calls
 * behind its two values.
 */
#include "snap/comparison/state_comparison.h"

#include <algorithm>
#include <cmath>

#include "snap/report/report_format.h"
#include "snap/report/report_text.h"

namespace {

std::string BlockText(const PrimitiveReport& block) {
    return "glBegin(" + block.mode + ") with " + Plural(block.vertices, "vertex", "vertices");
}

std::string Blocks(std::size_t count) {
    if (count == 0) return "no glBegin/glEnd block";
    return Plural(count, "glBegin/glEnd block", "glBegin/glEnd blocks");
}

// Walks to the end of the longer list, so a block that one side lacks counts as a difference and
// is worded "nothing". With 2 blocks here and 3 there, the first two alike, it stops at i = 2 and
// names block 3. An empty result therefore proves equal counts, modes and vertex numbers.
std::optional<Difference> BlockDifference(const FrameReport& here, const FrameReport& there,
                                          const std::string& there_name) {
    const std::size_t longest = std::max(here.primitives.size(), there.primitives.size());
    for (std::size_t i = 0; i < longest; ++i) {
        const PrimitiveReport* a = i < here.primitives.size() ? &here.primitives[i] : nullptr;
        const PrimitiveReport* b = i < there.primitives.size() ? &there.primitives[i] : nullptr;
        if (a != nullptr && b != nullptr && a->mode == b->mode && a->vertices == b->vertices) continue;
        Difference difference;
        difference.block = static_cast<int>(i + 1);
        difference.here = a != nullptr ? BlockText(*a) : "nothing";
        difference.there = b != nullptr ? BlockText(*b) : "nothing";
        std::string& sentence = difference.sentence;
        // Unequal counts outrank the mismatch at i: the numbers carry the two counts, `block` goes
        // back to 0, and the position of the first differing block is told only in the sentence.
        if (here.primitives.size() != there.primitives.size()) {
            difference.what = "blocks";
            difference.block = 0;
            difference.here_number = static_cast<double>(here.primitives.size());
            difference.there_number = static_cast<double>(there.primitives.size());
            sentence = Blocks(here.primitives.size()) + " here, " +
                       (there.primitives.empty() ? "none" : std::to_string(there.primitives.size())) + " " +
                       there_name + "; the first that differs is block " + std::to_string(i + 1) + ": ";
        } else {
            difference.what = "block";
            sentence = "block " + std::to_string(i + 1) + ": ";
        }
        sentence += difference.here + " here and " + difference.there + " " + there_name;
        return difference;
    }
    return std::nullopt;
}

// The pointer leads into `state` itself, so it is good only while that state lives unchanged. If a
// name occurs twice, the first entry is found.
const StateSetting* SettingNamed(const DrawingState& state, const std::string& name) {
    const auto found = std::find_if(state.begin(), state.end(),
                                    [&](const StateSetting& setting) { return setting.name == name; });
    return found == state.end() ? nullptr : &*found;
}

// What a setting does: a switch on without effect does what one off does.
std::string ValueInEffect(const StateSetting& setting) { return setting.no_effect ? "off" : setting.value; }

// Shows the raw value even where the comparison uses the one in effect, so the reader sees that a
// switch was on and still did nothing.
std::string ValueShown(const StateSetting* setting) {
    if (setting == nullptr) return "not in force";
    return setting->no_effect ? setting->value + " but changes no pixel" : setting->value;
}

// Text decides only when neither side has numbers, and then by effect: "on" with no_effect equals
// "off". A setting with numbers never equals one without, nor one with a different count of them.
bool SameSetting(const StateSetting& a, const StateSetting& b, double tolerance) {
    if (a.numbers.empty() || b.numbers.empty())
        return a.numbers.empty() == b.numbers.empty() && ValueInEffect(a) == ValueInEffect(b);
    if (a.numbers.size() != b.numbers.size()) return false;
    for (std::size_t i = 0; i < a.numbers.size(); ++i) {
        // Written as a negated <= so that a NaN on either side counts as a difference; a plain >
        // would let it pass as equal. With a tolerance of 0.01, 0.5 and 0.505 agree while 0.5 and
        // 0.52 do not.
        if (!(std::fabs(a.numbers[i] - b.numbers[i]) <= tolerance)) return false;
    }
    return true;
}

// "GL_LINE here, set by glPolygonMode(GL_FRONT_AND_BACK, GL_LINE) at src/scenes/display.cpp:40".
std::string SetBy(const StateSetting* setting) {
    // ValueShown already says "not in force" for a missing setting, so there is no call to add.
    if (setting == nullptr) return "";
    if (setting->set_by.empty()) return ", GL's initial value";
    return ", set by " + setting->set_by + (setting->source ? " at " + *setting->source : "");
}

// Either pointer may be null, meaning that side's state lacks the setting; StateDifference passes
// at least one that is not.
Difference SettingDifference(const std::string& subject, const std::string& name, const StateSetting* a,
                             const StateSetting* b, const std::string& there_name) {
    Difference difference;
    difference.what = "drawing state";
    difference.state = name;
    difference.here = ValueShown(a);
    difference.there = ValueShown(b);
    // Only a single number on both sides fits the two number fields; a setting of several numbers
    // is told by its text alone.
    if (a != nullptr && b != nullptr && a->numbers.size() == 1 && b->numbers.size() == 1) {
        difference.here_number = a->numbers.front();
        difference.there_number = b->numbers.front();
    }
    difference.sentence = subject + ": " + name + " is " + difference.here + " here" + SetBy(a) + "; " +
                          difference.there + " " + there_name + SetBy(b);
    return difference;
}

// The first setting of two states that differs, in the order "here" holds them, then those only
// "there" holds.
std::optional<Difference> StateDifference(const std::string& subject, const DrawingState& here,
                                          const DrawingState& there, const ComparisonSettings& settings) {
    for (const StateSetting& here_setting : here) {
        const StateSetting* there_setting = SettingNamed(there, here_setting.name);
        // A name missing from "there" fails this test as well, and is reported with a null setting
        // for that side.
        if (there_setting != nullptr && SameSetting(here_setting, *there_setting, settings.options.tolerance))
            continue;
        return SettingDifference(subject, here_setting.name, &here_setting, there_setting,
                                 settings.there_name);
    }
    // Names held by both were compared in the first pass, so only those absent from "here" are
    // left to find.
    for (const StateSetting& there_setting : there) {
        if (SettingNamed(here, there_setting.name) == nullptr)
            return SettingDifference(subject, there_setting.name, nullptr, &there_setting,
                                     settings.there_name);
    }
    return std::nullopt;
}

// The last state of a frame, in drawing order, that holds a setting: what its end was drawn with.
const StateSetting* LastSetting(const FrameReport& report, const std::string& name) {
    const DrawingStates& states = report.drawing;
    const StateSetting* last = nullptr;
    for (std::size_t i = 0; i < report.solids.size(); ++i) {
        const DrawingState* state = states.OfSolid(i);
        const StateSetting* setting = state != nullptr ? SettingNamed(*state, name) : nullptr;
        // Later solids overwrite earlier ones, and solids without the setting leave it alone: if
        // only solids 1 and 2 of three hold it, the value of solid 2 is returned.
        if (setting != nullptr) last = setting;
    }
    return last;
}

std::string CallAt(const StateSetting* setting) {
    if (setting == nullptr) return "nothing";
    if (setting->set_by.empty()) return "GL's initial value";
    return setting->set_by + (setting->source ? " at " + *setting->source : "");
}

}  // namespace

std::optional<Difference> DrawingDifference(const FrameReport& here, const FrameReport& there,
                                            const std::vector<std::pair<int, int>>& solid_pairs,
                                            const ComparisonSettings& settings) {
    // Must come first: the loop over blocks below uses one index for both frames, which holds only
    // once their block lists are known to match.
    if (std::optional<Difference> blocks = BlockDifference(here, there, settings.there_name)) return blocks;
    if (!here.drawing.recorded || !there.drawing.recorded) return std::nullopt;
    // Pairs count from 1 while the lists count from 0, hence the - 1. Each pair must name a solid
    // that exists in `here`, as its entry is read without a range check.
    for (const auto& [here_solid, there_solid] : solid_pairs) {
        const DrawingState* a = here.drawing.OfSolid(static_cast<std::size_t>(here_solid - 1));
        const DrawingState* b = there.drawing.OfSolid(static_cast<std::size_t>(there_solid - 1));
        if (a == nullptr || b == nullptr) continue;
        const SolidReport& solid = here.solids[static_cast<std::size_t>(here_solid - 1)];
        const std::string subject =
            "solid " + std::to_string(here_solid) + " (" + SolidSummary(solid.kind, solid.parameters) + ")";
        if (std::optional<Difference> difference = StateDifference(subject, *a, *b, settings)) {
            // Both numbers are kept because a pair may join different positions, such as solid 3
            // here with solid 4 there.
            difference->solid = here_solid;
            difference->there_solid = there_solid;
            return difference;
        }
    }
    for (std::size_t i = 0; i < here.primitives.size(); ++i) {
        const DrawingState* a = here.drawing.OfBlock(i);
        const DrawingState* b = there.drawing.OfBlock(i);
        if (a == nullptr || b == nullptr) continue;
        const std::string subject =
            "block " + std::to_string(i + 1) + " (glBegin(" + here.primitives[i].mode + "))";
        if (std::optional<Difference> difference = StateDifference(subject, *a, *b, settings)) {
            difference->block = static_cast<int>(i + 1);
            return difference;
        }
    }
    return std::nullopt;
}

// One-sided: false when "here" has no recorded state either, since then nothing of its own went
// uncompared.
bool DrawingStateNotCompared(const FrameReport& here, const FrameReport& there) {
    return here.drawing.recorded && !there.drawing.recorded;
}

void AddSettingCalls(const FrameReport& here, const FrameReport& there, Difference* difference) {
    const StateSetting* a = nullptr;
    const StateSetting* b = nullptr;
    if (difference->what == "lighting" && difference->solid > 0) {
        // A there_solid of 0 or less means no separate number was given, so the solid of the same
        // number is looked up.
        const int there_solid = difference->there_solid > 0 ? difference->there_solid : difference->solid;
        const DrawingState* here_state =
            here.drawing.OfSolid(static_cast<std::size_t>(difference->solid - 1));
        const DrawingState* there_state = there.drawing.OfSolid(static_cast<std::size_t>(there_solid - 1));
        if (here_state != nullptr) a = SettingNamed(*here_state, "lighting");
        if (there_state != nullptr) b = SettingNamed(*there_state, "lighting");
    } else if (difference->what == "light" && difference->light >= 0) {
        const std::string light = "light " + std::to_string(difference->light);
        // A row above 0 selects the light's position: light 0 with row 2 looks up "light 0
        // position", with row 0 plain "light 0".
        const std::string setting = difference->row > 0 ? light + " position" : light;
        a = LastSetting(here, setting);
        b = LastSetting(there, setting);
    }
    // The same call at the same place on both sides would not tell the two values apart, so the
    // difference stays as it was.
    if (a == nullptr || b == nullptr || (a->set_by == b->set_by && a->source == b->source)) return;
    const std::string said = "; here " + CallAt(a) + ", there " + CallAt(b);
    difference->sentence += said;
    // The sentence and its tail get the same words, so whichever of them is printed names the
    // calls.
    difference->tail += said;
}
