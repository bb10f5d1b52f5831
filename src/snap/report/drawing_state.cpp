/*
 * Turns the settings logged for each solid and glBegin block into states that are stored once and
 * shared by index, and carries them to JSON and back. Building converts each logged state, looks
 * for an equal one already placed and keeps its index for the solid or block. Writing puts the
 * distinct states beside the lists of solids and primitives and an index into their entries.
 * Reading checks shapes and indices before it hands over a result, and the lookups rely on that,
 * since they test only the solid's or block's number and not the index found there.
 */
#include "snap/report/drawing_state.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

#include "snap/report/report_format.h"
#include "snap/report/report_text.h"

namespace {

using Json = nlohmann::ordered_json;

DrawingState FromLog(const DrawState& logged,
                     const std::function<std::optional<std::string>(std::uintptr_t)>& source_of) {
    DrawingState state;
    state.reserve(logged.size());
    for (const StateEntry& entry : logged) {
        StateSetting setting;
        setting.name = entry.name;
        setting.numbers = entry.numbers;
        // Numbers win over the logged text, so the text always follows from them; ReadSetting
        // rebuilds it with the same function.
        setting.value = entry.numbers.empty() ? entry.value : StateNumbersText(entry.numbers);
        setting.set_by = entry.set_by;
        setting.no_effect = entry.no_effect;
        // An address of 0 is not looked up and source_of may be empty; either way the setting
        // stays without a source.
        if (source_of && entry.address != 0) setting.source = source_of(entry.address);
        state.push_back(std::move(setting));
    }
    return state;
}

// Order counts, and so do the call and its source: two states with equal values set from different
// lines stay apart. The four-iterator form makes states of different length unequal. A NaN among
// the numbers equals nothing, not even itself, so such a state gets a new entry each time.
bool SameState(const DrawingState& a, const DrawingState& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const StateSetting& x, const StateSetting& y) {
                          return x.name == y.name && x.value == y.value && x.numbers == y.numbers &&
                                 x.set_by == y.set_by && x.source == y.source && x.no_effect == y.no_effect;
                      });
}

// Returns the index of an equal state, or appends this one: states A, B, A give 0, 1, 0. Entries
// are only ever added at the end, so indices handed out earlier stay valid.
std::size_t Place(DrawingState state, DrawingStates* states) {
    for (std::size_t i = 0; i < states->distinct.size(); ++i) {
        if (SameState(states->distinct[i], state)) return i;
    }
    states->distinct.push_back(std::move(state));
    return states->distinct.size() - 1;
}

// As the report's other figures: five decimals, what is not finite as its name.
Json Figure(double value) {
    // JSON numbers cannot hold NaN or infinity, so they go out as strings; FigureOf must know the
    // same spellings.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // From 1e15 on, neighbouring doubles are at least 0.125 apart, so there are no five decimals
    // to round to.
    if (!(std::fabs(value) < 1e15)) return value;
    const double rounded = std::round(value * 1e5) / 1e5;
    // A tiny negative such as -0.000001 rounds to -0.0, which equals 0.0 and is written as plain
    // zero.
    return rounded == 0.0 ? 0.0 : rounded;
}

// The inverse of Figure, apart from the rounding; any other text or type gives nullopt, which
// ReadSetting reports as wrong.
std::optional<double> FigureOf(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (!value.is_string()) return std::nullopt;
    const std::string& text = value.get_ref<const std::string&>();
    if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (text == "Infinity") return std::numeric_limits<double>::infinity();
    if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
    return std::nullopt;
}

Json SettingJson(const StateSetting& setting) {
    Json value;
    // Whether there are numbers decides the shape: text goes out as a string, numbers as an array
    // even when there is just one. The text made from numbers is not written.
    if (setting.numbers.empty()) {
        value = setting.value;
    } else {
        value = Json::array();
        for (const double number : setting.numbers) value.push_back(Figure(number));
    }
    Json entry = {{"value", value}};
    if (!setting.set_by.empty()) entry["set_by"] = setting.set_by;  // Left out: no call seen.
    if (setting.source) entry["source"] = *setting.source;
    if (setting.no_effect) entry["no_effect"] = true;  // Left out: the switch does what it says.
    return entry;
}

// On false, *setting may be half filled and must be dropped. The message in *wrong has no subject,
// so that the caller can put one before it.
bool ReadSetting(const std::string& name, const Json& entry, StateSetting* setting, std::string* wrong) {
    const std::string what = "has a state setting \"" + name + "\" ";
    if (!entry.is_object()) {
        *wrong = what + "that is not an object";
        return false;
    }
    setting->name = name;
    // An empty array is refused, because a setting without numbers means one whose value is text.
    const auto value = entry.find("value");
    if (value != entry.end() && value->is_string()) {
        setting->value = value->get<std::string>();
    } else if (value != entry.end() && value->is_array() && !value->empty()) {
        for (const Json& number : *value) {
            const std::optional<double> figure = FigureOf(number);
            if (!figure) {
                *wrong = what + "whose value is not text or numbers";
                return false;
            }
            setting->numbers.push_back(*figure);
        }
        setting->value = StateNumbersText(setting->numbers);
    } else {
        *wrong = what + "whose value is not text or numbers";
        return false;
    }
    // This field and the two after it are optional: missing or null leaves the default, while any
    // other wrong type is an error.
    const auto set_by = entry.find("set_by");
    if (set_by != entry.end() && !set_by->is_null()) {
        if (!set_by->is_string()) {
            *wrong = what + "whose \"set_by\" is not text";
            return false;
        }
        setting->set_by = set_by->get<std::string>();
    }
    const auto source = entry.find("source");
    if (source != entry.end() && !source->is_null()) {
        if (!source->is_string()) {
            *wrong = what + "whose \"source\" is not text";
            return false;
        }
        setting->source = source->get<std::string>();
    }
    const auto no_effect = entry.find("no_effect");
    if (no_effect != entry.end() && !no_effect->is_null()) {
        if (!no_effect->is_boolean()) {
            *wrong = what + "whose \"no_effect\" is not true or false";
            return false;
        }
        setting->no_effect = no_effect->get<bool>();
    }
    return true;
}

// Each object of `list` ("solids" or "primitives") points at a state: its "state".
bool ReadPointers(const Json& frame, const char* list, std::size_t states, std::vector<std::size_t>* pointers,
                  std::string* wrong) {
    const auto entries = frame.find(list);
    if (entries == frame.end() || !entries->is_array()) return true;  // Said by the frame's own reader.
    for (const Json& entry : *entries) {
        // For an entry that is not an object, end() stands for a missing state, and the test below
        // stops there before it reads through the iterator.
        const auto state = entry.is_object() ? entry.find("state") : entry.end();
        if (state == entry.end() || !state->is_number_unsigned() || state->get<std::size_t>() >= states) {
            *wrong = std::string("has an entry of \"") + list + "\" without the number of its state";
            return false;
        }
        // One index for each entry, in list order, so that position i here is solid or block i.
        pointers->push_back(state->get<std::size_t>());
    }
    return true;
}

}  // namespace

// The pointer leads into `distinct`, so it holds only while that vector is unchanged.
const DrawingState* DrawingStates::OfSolid(std::size_t solid) const {
    return recorded && solid < of_solids.size() ? &distinct[of_solids[solid]] : nullptr;
}

const DrawingState* DrawingStates::OfBlock(std::size_t block) const {
    return recorded && block < of_blocks.size() ? &distinct[of_blocks[block]] : nullptr;
}

DrawingStates BuildDrawingStates(const FrameLog& log, std::size_t solids,
                                 const std::function<std::optional<std::string>(std::uintptr_t)>& source_of) {
    DrawingStates states;
    // One state too few or too many would pair states with the wrong solids, so nothing at all is
    // recorded then.
    if (log.solid_states.size() != solids || log.block_states.size() != log.blocks.size()) return states;
    states.recorded = true;
    // Solids and blocks share one list of distinct states, so a block may point at a state first
    // placed for a solid.
    for (const DrawState& state : log.solid_states)
        states.of_solids.push_back(Place(FromLog(state, source_of), &states));
    for (const DrawState& state : log.block_states)
        states.of_blocks.push_back(Place(FromLog(state, source_of), &states));
    return states;
}

std::string StateNumbersText(const std::vector<double>& numbers) {
    return numbers.size() == 1 ? ShortNumber(numbers.front()) : ShortNumbers(numbers);
}

void AddDrawingStatesJson(const DrawingStates& states, Json* document) {
    if (!states.recorded) return;
    Json& out = *document;
    out["states"] = Json::array();
    for (const DrawingState& state : states.distinct) {
        Json entry = Json::object();
        // The ordered JSON keeps the settings in the order they are added, so they are read back
        // in that order too.
        for (const StateSetting& setting : state) entry[setting.name] = SettingJson(setting);
        out["states"].push_back(entry);
    }
    // Bounded by both sizes, so that no entries are created past the end of the document's list.
    for (std::size_t i = 0; i < states.of_solids.size() && i < out["solids"].size(); ++i)
        out["solids"][i]["state"] = states.of_solids[i];
    for (std::size_t i = 0; i < states.of_blocks.size() && i < out["primitives"].size(); ++i)
        out["primitives"][i]["state"] = states.of_blocks[i];
}

bool ReadDrawingStates(const Json& frame, DrawingStates* states, std::string* wrong) {
    const auto list = frame.find("states");
    // No states is not an error: *states is left as it was.
    if (list == frame.end() || list->is_null()) return true;
    if (!list->is_array()) {
        *wrong = "has a \"states\" that is not a list";
        return false;
    }
    // Read into a local first, so that a failure halfway leaves *states untouched.
    DrawingStates read;
    read.recorded = true;
    for (const Json& state : *list) {
        if (!state.is_object()) {
            *wrong = "has a state that is not an object";
            return false;
        }
        DrawingState settings;
        for (const auto& [name, entry] : state.items()) {
            StateSetting setting;
            if (!ReadSetting(name, entry, &setting, wrong)) return false;
            settings.push_back(std::move(setting));
        }
        read.distinct.push_back(std::move(settings));
    }
    // The pointers come last because their range check needs the final number of states.
    if (!ReadPointers(frame, "solids", read.distinct.size(), &read.of_solids, wrong) ||
        !ReadPointers(frame, "primitives", read.distinct.size(), &read.of_blocks, wrong)) {
        return false;
    }
    *states = std::move(read);
    return true;
}
