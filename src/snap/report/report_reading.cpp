/*
 * Rebuilds a FrameReport from the JSON that ReportJson writes and checks the type, length and
 * range of what it takes over. The readers call each other from the frame down to a single call in
 * a chain, and each level adds its place to the name used in messages, as in "frame 3, solid 2,
 * chain entry 1". A problem is thrown as Wrong and caught in ReportFromJson, so one bad field
 * refuses the whole frame. Order matters in ReadFrame: the camera comes before the solids, whose
 * world_from_eye is its inverse, and the solids before the mistakes, which refer to them by
 * number.
 */
#include "snap/report/report_reading.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <limits>
#include <string_view>
#include <utility>

#include "snap/command_line/quoted_text.h"

namespace {

using Json = nlohmann::ordered_json;

// The parameters a report can give a solid, as the shape wrappers name them ("size" for a sphere's
// radius too). Other fields of a solid are where it lands, not what it is.
constexpr std::string_view kParameterNames[] = {
    "size",  "radius", "slices", "stacks", "base",     "height",   "inner radius", "outer radius",
    "sides", "rings",  "levels", "scale",  "offset x", "offset y", "offset z",
};

// ReadSolid passes over a key that is not on the list without complaint, since a solid holds other
// fields too. A misspelt or new parameter name is therefore dropped, not reported, until the list
// has it.
bool IsParameter(std::string_view name) {
    return std::find(std::begin(kParameterNames), std::end(kParameterNames), name) !=
           std::end(kParameterNames);
}

// Thrown inside the reader with what is wrong; caught at its entry.
struct Wrong {
    // The catch in ReportFromJson takes this type alone. A type error thrown by the JSON library
    // would go past it, which is why the helpers below test a value's type before they call get on
    // it.
    std::string what;
};

// Does not return, so callers may dereference a pointer or an optional right after the test that
// leads here. The name comes first and a space follows: frame 3, solid 2 has no "model".
[[noreturn]] void Fail(const std::string& name, const std::string& what) { throw Wrong{name + " " + what}; }

// A number, or one of the texts report_format.cpp writes for what is not finite.
std::optional<double> Figure(const Json& value) {
    if (value.is_number()) return value.get<double>();
    if (!value.is_string()) return std::nullopt;
    struct NotFinite {
        std::string_view text;
        double value;
    };
    constexpr NotFinite kNotFinite[] = {
        {"NaN", std::numeric_limits<double>::quiet_NaN()},
        {"Infinity", std::numeric_limits<double>::infinity()},
        {"-Infinity", -std::numeric_limits<double>::infinity()},
    };
    for (const NotFinite& entry : kNotFinite) {
        // The match is exact, including upper and lower case; other text is not a number and gives
        // nullopt. get_ref needs the value to be a string, which the test further up has made sure
        // of.
        if (value.get_ref<const std::string&>() == entry.text) return entry.value;
    }
    return std::nullopt;
}

template <std::size_t Count>
std::optional<std::array<double, Count>> Numbers(const Json& value) {
    // All or nothing: a wrong length or a single entry that is no figure gives nullopt, so a
    // caller does not see a partly filled array. The texts for NaN and the infinities count as
    // numbers here.
    if (!value.is_array() || value.size() != Count) return std::nullopt;
    std::array<double, Count> numbers{};
    for (std::size_t i = 0; i < Count; ++i) {
        const std::optional<double> number = Figure(value[i]);
        if (!number) return std::nullopt;
        numbers[i] = *number;
    }
    return numbers;
}

// A field that may be left out: nullptr when it is.
const Json* Field(const Json& object, const char* key) {
    // The pointer leads into the document, so it is good only as long as the document lives
    // unchanged. A key whose value is null is found and gives a pointer that is not nullptr;
    // callers that accept null test is_null() as well.
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// The JSON holds matrices row by row; GLM keeps them column by column.
glm::dmat4 MatrixFromRows(const std::array<double, 16>& rows) {
    glm::dmat4 matrix(1.0);
    // Walks the 16 numbers in reading order, the reverse of RowMajor in report_format.cpp:
    // rows[3], the end of the first row, goes to matrix[3][0], the x of a translation.
    std::size_t next = 0;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) matrix[column][row] = rows[next++];
    }
    return matrix;
}

glm::dmat4 Matrix(const Json& value, const std::string& name, const char* key) {
    const std::optional<std::array<double, 16>> rows = Numbers<16>(value);
    if (!rows) Fail(name, std::string("has a \"") + key + "\" that is not 16 numbers");
    return MatrixFromRows(*rows);
}

glm::dvec3 Point(const Json& value, const std::string& name, const char* key) {
    const std::optional<std::array<double, 3>> point = Numbers<3>(value);
    if (!point) Fail(name, std::string("has a \"") + key + "\" that is not 3 numbers");
    return {(*point)[0], (*point)[1], (*point)[2]};
}

int Integer(const Json& value, const std::string& name, const char* key) {
    // A number written with a decimal point, such as 16.0, is not an integer to the JSON library
    // and is refused. The range is tested in long long before the value is taken as int, so
    // 3000000000 gives a message and not a cut-off number.
    if (!value.is_number_integer() || value.get<long long>() < std::numeric_limits<int>::min() ||
        value.get<long long>() > std::numeric_limits<int>::max()) {
        Fail(name, std::string("has a \"") + key + "\" that is not a whole number");
    }
    return value.get<int>();
}

std::string Text(const Json& value, const std::string& name, const char* key) {
    if (!value.is_string()) Fail(name, std::string("has a \"") + key + "\" that is not text");
    return value.get<std::string>();
}

bool Boolean(const Json& value, const std::string& name, const char* key) {
    if (!value.is_boolean()) Fail(name, std::string("has a \"") + key + "\" that is not true or false");
    return value.get<bool>();
}

const Json& List(const Json& value, const std::string& name, const char* key) {
    if (!value.is_array()) Fail(name, std::string("has a \"") + key + "\" that is not a list");
    return value;
}

ChainEntry ReadChainEntry(const Json& entry, const std::string& name) {
    // Just "call" is required. Missing "args" leave the list empty, and a missing or null "source"
    // or "after" leaves the field unset, which matches the nulls ChainJson writes for what is not
    // known.
    if (!entry.is_object()) Fail(name, "is not an object");
    ChainEntry call;
    const Json* text = Field(entry, "call");
    if (text == nullptr || !text->is_string()) Fail(name, "has no \"call\" text");
    call.call = text->get<std::string>();
    if (const Json* arguments = Field(entry, "args")) {
        // Tests the whole list before a number is taken from it, so the second call of Figure in
        // the loop below has a value for every argument and can be dereferenced.
        const auto numbers = [](const Json& argument) { return Figure(argument).has_value(); };
        if (!arguments->is_array() || !std::all_of(arguments->begin(), arguments->end(), numbers)) {
            Fail(name, "has an \"args\" that is not a list of numbers");
        }
        for (const Json& argument : *arguments) call.arguments.push_back(*Figure(argument));
    }
    if (const Json* source = Field(entry, "source"); source != nullptr && !source->is_null()) {
        call.source = Text(*source, name, "source");
    }
    if (const Json* after = Field(entry, "after"); after != nullptr && !after->is_null()) {
        call.after = Matrix(*after, name, "after");
    }
    return call;
}

std::optional<ScreenRect> ReadScreen(const Json& value, const std::string& name) {
    if (value.is_null()) return std::nullopt;
    if (!value.is_array() || value.size() != 4)
        Fail(name, "has a \"screen\" that is not 4 whole numbers or null");
    ScreenRect rect;
    rect.left = Integer(value[0], name, "screen");
    rect.top = Integer(value[1], name, "screen");
    rect.right = Integer(value[2], name, "screen");
    rect.bottom = Integer(value[3], name, "screen");
    return rect;
}

// Left out and null mean the same, that there was no such call. The key is added to the name, so a
// message reads "frame 3, solid 2, through_projection, mode_call has ...".
std::optional<ChainEntry> ReadModeCall(const Json& through, const char* key, const std::string& name) {
    const Json* call = Field(through, key);
    if (call == nullptr || call->is_null()) return std::nullopt;
    return ReadChainEntry(*call, name + ", " + key);
}

// Where world_from_eye comes from the frame's camera, which the caller knows.
ThroughProjection ReadThroughProjection(const Json& through, const std::string& solid_name) {
    const std::string name = solid_name + ", through_projection";
    if (!through.is_object()) Fail(name, "is not an object");
    // "calls" and "model" have to be there, though the list of calls may be empty; the two mode
    // calls are optional. world_from_eye is left for ReadFrame to fill in.
    ThroughProjection read;
    const Json* calls = Field(through, "calls");
    if (calls == nullptr) Fail(name, "has no \"calls\"");
    const Json& entries = List(*calls, name, "calls");
    for (std::size_t i = 0; i < entries.size(); ++i)
        read.calls.push_back(ReadChainEntry(entries[i], name + ", call " + std::to_string(i + 1)));
    read.mode_call = ReadModeCall(through, "mode_call", name);
    read.undone_at = ReadModeCall(through, "undone_at", name);
    // The JSON key is "model", as for the solid itself, but this matrix goes into landed.
    const Json* landed = Field(through, "model");
    if (landed == nullptr) Fail(name, "has no \"model\"");
    read.landed = Matrix(*landed, name, "model");
    return read;
}

SolidReport ReadSolid(const Json& solid, const std::string& name) {
    if (!solid.is_object()) Fail(name, "is not an object");
    // "kind", "model", "colour" and "lit" are required. Depth, centre, bounds, screen, chain and
    // through_projection may be missing and then keep what a new SolidReport holds.
    SolidReport report;
    const Json* kind = Field(solid, "kind");
    if (kind == nullptr || !kind->is_string()) Fail(name, "has no \"kind\" text");
    report.kind = kind->get<std::string>();
    if (!IsSolidKind(report.kind)) {
        Fail(name, "has a \"kind\" that is no solid the tool knows: " + QuotedInput(report.kind));
    }
    const Json* model = Field(solid, "model");
    if (model == nullptr) Fail(name, "has no \"model\"");
    report.model = Matrix(*model, name, "model");
    const Json* colour = Field(solid, "colour");
    if (colour != nullptr) {
        const std::optional<std::array<double, 4>> channels = Numbers<4>(*colour);
        if (!channels) Fail(name, "has a \"colour\" that is not 4 numbers");
        for (std::size_t i = 0; i < 4; ++i) report.colour[i] = static_cast<float>((*channels)[i]);
    }
    const Json* lit = Field(solid, "lit");
    if (lit != nullptr) report.lit = Boolean(*lit, name, "lit");
    // The ordered JSON type keeps the keys as the document has them, so the parameters come back
    // in the order ReportJson wrote them. That order counts: SolidSummary and the table show the
    // first one. A JSON type that sorts its keys would change which one that is.
    for (const auto& [key, value] : solid.items()) {
        if (!IsParameter(key)) continue;
        const std::optional<double> number = Figure(value);
        if (!number) Fail(name, "has a \"" + key + "\" that is not a number");
        report.parameters.push_back({key, *number});
    }
    // Without them a solid would agree with any colour and any lighting.
    if (colour == nullptr) Fail(name, "has no \"colour\"");
    if (lit == nullptr) Fail(name, "has no \"lit\"");
    if (const Json* depth = Field(solid, "depth")) report.depth = Integer(*depth, name, "depth");
    if (const Json* centre = Field(solid, "centre")) report.centre = Point(*centre, name, "centre");
    if (const Json* bounds = Field(solid, "bounds")) {
        if (!bounds->is_array() || bounds->size() != 2) Fail(name, "has a \"bounds\" that is not two points");
        report.low = Point((*bounds)[0], name, "bounds");
        report.high = Point((*bounds)[1], name, "bounds");
    }
    if (const Json* screen = Field(solid, "screen")) report.screen = ReadScreen(*screen, name);
    if (const Json* chain = Field(solid, "chain")) {
        const Json& entries = List(*chain, name, "chain");
        for (std::size_t i = 0; i < entries.size(); ++i) {
            report.chain.push_back(
                ReadChainEntry(entries[i], name + ", chain entry " + std::to_string(i + 1)));
        }
    }
    if (const Json* through = Field(solid, "through_projection"))
        report.through_projection = ReadThroughProjection(*through, name);
    return report;
}

// The projection, viewport, lights and clear colour: each may be left out or null (a report saved
// before they were reported), and is then not known.
void ReadFrameState(const Json& frame, const std::string& name, FrameReport* report) {
    if (const Json* projection = Field(frame, "projection");
        projection != nullptr && !projection->is_null()) {
        report->projection = Matrix(*projection, name, "projection");
    }
    if (const Json* setup = Field(frame, "projection_setup"); setup != nullptr && !setup->is_null())
        report->projection_setup = Matrix(*setup, name, "projection_setup");
    if (const Json* viewport = Field(frame, "viewport"); viewport != nullptr && !viewport->is_null()) {
        if (!viewport->is_array() || viewport->size() != 4)
            Fail(name, "has a \"viewport\" that is not 4 whole numbers");
        std::array<int, 4> values{};
        for (std::size_t i = 0; i < 4; ++i) values[i] = Integer((*viewport)[i], name, "viewport");
        report->viewport = values;
    }
    if (const Json* colour = Field(frame, "clear_colour"); colour != nullptr && !colour->is_null()) {
        const std::optional<std::array<double, 4>> channels = Numbers<4>(*colour);
        if (!channels) Fail(name, "has a \"clear_colour\" that is not 4 numbers");
        std::array<float, 4> values{};
        for (std::size_t i = 0; i < 4; ++i) values[i] = static_cast<float>((*channels)[i]);
        report->clear_colour = values;
    }
    if (const Json* lights = Field(frame, "lights"); lights != nullptr && !lights->is_null()) {
        // Set before the loop, so that an empty list in the document becomes a known, empty list.
        // FrameStateText then says that no light was on, where an unset one makes it say nothing.
        report->lights.emplace();
        for (const Json& light : List(*lights, name, "lights")) {
            // A light that is not an object ends up with two null pointers and so gets the same
            // message as one with a key missing.
            const Json* number = light.is_object() ? Field(light, "light") : nullptr;
            const Json* position = light.is_object() ? Field(light, "position") : nullptr;
            if (number == nullptr || position == nullptr)
                Fail(name, "has a light without its number and position");
            const std::optional<std::array<double, 4>> at = Numbers<4>(*position);
            if (!at) Fail(name, "has a light \"position\" that is not 4 numbers");
            report->lights->push_back(
                {Integer(*number, name, "light"), glm::dvec4((*at)[0], (*at)[1], (*at)[2], (*at)[3])});
        }
    }
}

// Its solids are numbers of the frame's own solids, which a page looks up.
FoundMistake ReadMistake(const Json& mistake, const std::string& name, std::size_t solid_count) {
    if (!mistake.is_object()) Fail(name, "has a mistake that is not an object");
    const Json* code = Field(mistake, "code");
    const Json* sentence = Field(mistake, "sentence");
    if (code == nullptr || sentence == nullptr) Fail(name, "has a mistake without its code and sentence");
    FoundMistake read;
    read.code = Text(*code, name, "code");
    read.sentence = Text(*sentence, name, "sentence");
    if (const Json* lines = Field(mistake, "lines")) {
        for (const Json& line : List(*lines, name, "lines")) read.lines.push_back(Text(line, name, "lines"));
    }
    if (const Json* solids = Field(mistake, "solids")) {
        for (const Json& solid : List(*solids, name, "solids")) {
            const int number = Integer(solid, name, "solids");
            // Numbers count from 1: with 3 solids, 1 to 3 are accepted and 0 and 4 refused. The
            // test for less than 1 comes first, because a negative number cast to size_t would
            // turn into a huge one.
            if (number < 1 || static_cast<std::size_t>(number) > solid_count)
                Fail(name,
                     "has a mistake about solid " + std::to_string(number) + ", which it does not hold");
            read.solids.push_back(static_cast<std::size_t>(number));
        }
    }
    return read;
}

FrameReport ReadFrame(const Json& frame) {
    // No name can be made before the frame number is known, so the first two problems are thrown
    // directly and speak of "a frame". From then on messages start with "frame" and its number.
    if (!frame.is_object()) throw Wrong{"a frame is not an object"};
    const Json* number = Field(frame, "frame");
    if (number == nullptr || !number->is_number_integer() || number->get<long long>() < 1 ||
        number->get<long long>() > std::numeric_limits<int>::max()) {
        throw Wrong{"a frame has no frame number (\"frame\": 1 or more)"};
    }
    FrameReport report;
    report.frame = number->get<int>();
    const std::string name = "frame " + std::to_string(report.frame);
    const Json* solids = Field(frame, "solids");
    if (solids == nullptr || !solids->is_array()) throw Wrong{name + " has no list of \"solids\""};
    if (const Json* scene = Field(frame, "scene")) report.test_number = Integer(*scene, name, "scene");
    if (const Json* camera = Field(frame, "camera"); camera != nullptr && !camera->is_null()) {
        report.camera = Matrix(*camera, name, "camera");
    }
    ReadFrameState(frame, name, &report);
    // Needs the camera read above. Without one it is the identity, because the solids' matrices
    // are then in eye space already. The loop copies it into the solids that have a
    // through_projection, for which the JSON holds no such matrix.
    const glm::dmat4 world_from_eye = report.camera ? glm::inverse(*report.camera) : glm::dmat4(1.0);
    for (std::size_t i = 0; i < solids->size(); ++i) {
        report.solids.push_back(ReadSolid((*solids)[i], name + ", solid " + std::to_string(i + 1)));
        if (report.solids.back().through_projection)
            report.solids.back().through_projection->world_from_eye = world_from_eye;
    }
    if (const Json* primitives = Field(frame, "primitives")) {
        for (const Json& primitive : List(*primitives, name, "primitives")) {
            if (!primitive.is_object()) Fail(name, "has a primitive that is not an object");
            const Json* mode = Field(primitive, "mode");
            const Json* vertices = Field(primitive, "vertices");
            if (mode == nullptr || vertices == nullptr)
                Fail(name, "has a primitive without its mode and vertices");
            report.primitives.push_back({Text(*mode, name, "mode"), Integer(*vertices, name, "vertices")});
        }
    }
    if (const Json* checks = Field(frame, "checks")) {
        for (const Json& check : List(*checks, name, "checks")) {
            if (!check.is_object()) Fail(name, "has a check that is not an object");
            const Json* check_name = Field(check, "name");
            const Json* ok = Field(check, "ok");
            const Json* detail = Field(check, "detail");
            if (check_name == nullptr || ok == nullptr || detail == nullptr) {
                Fail(name, "has a check without its name, ok and detail");
            }
            CheckReport read{Text(*check_name, name, "name"), Boolean(*ok, name, "ok"),
                             Text(*detail, name, "detail")};
            // Reports written before facts were marked name their one fact.
            const Json* fact = Field(check, "fact");
            read.fact = fact != nullptr ? Boolean(*fact, name, "fact") : read.name == kAnimatedCheck;
            report.checks.push_back(read);
        }
    }
    // Has to stay behind the loop over the solids: their count is the upper limit for the solid
    // numbers a mistake may name. Read earlier, any mistake that names a solid would be refused.
    if (const Json* mistakes = Field(frame, "mistakes")) {
        for (const Json& mistake : List(*mistakes, name, "mistakes"))
            report.mistakes.push_back(ReadMistake(mistake, name, report.solids.size()));
    }
    if (const Json* printed = Field(frame, "printed")) report.printed = Text(*printed, name, "printed");
    std::string wrong;
    // This reader reports a problem by returning false and filling in the text, so the text is
    // turned into a Wrong here, with the frame's name in front.
    if (!ReadDrawingStates(frame, &report.drawing, &wrong)) Fail(name, wrong);
    return report;
}

}  // namespace

// wrong is written to on failure and left alone on success, so the returned optional is what tells
// the two apart, not the text. The pointer has to be valid, as it is not tested.
std::optional<FrameReport> ReportFromJson(const Json& frame, std::string* wrong) {
    try {
        return ReadFrame(frame);
    } catch (const Wrong& problem) {
        *wrong = problem.what;
        return std::nullopt;
    }
}

// Expects the document of one frame. The document of a range, with its "frames" list, parses but
// is then refused for having no frame number; a caller has to pass its frames to ReportFromJson
// one at a time.
std::optional<FrameReport> ReportFromJsonText(const std::string& text, std::string* wrong) {
    Json document;
    try {
        document = Json::parse(text);
    } catch (const Json::exception& error) {
        *wrong = JsonParseProblem(error);
        return std::nullopt;
    }
    return ReportFromJson(document, wrong);
}

std::string JsonParseProblem(const std::exception& error) {
    std::string what = error.what();
    const std::size_t bracket = what.find("] ");
    // Drops the library's own tag: "[json.exception.parse_error.101] parse error at ..." becomes
    // "parse error at ...". Both tests are needed, since a "] " further on in a message without
    // the tag would otherwise cut away real text.
    if (what.rfind("[json.exception.", 0) == 0 && bracket != std::string::npos) what.erase(0, bracket + 2);
    // Keeps the message on one line, whatever part of the input the library quotes in it.
    std::replace(what.begin(), what.end(), '\n', ' ');
    // A string is only ever left open by the end of the input: a line break inside one is refused.
    if (what.find("unexpected end of input") != std::string::npos ||
        what.find("missing closing quote") != std::string::npos) {
        return "cut short: " + what;
    }
    return "not JSON: " + what;
}
