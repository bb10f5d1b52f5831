/*
 * Turns a finished FrameReport into text for a terminal or into one line of JSON, and builds the
 * pieces that close a JSON document when a run stops early. ReportText appends section after
 * section to one string and sends the whole through TerminalSafe last. ReportJson fills an ordered
 * document, so the order of the assignments is the order of the keys in the output. Both write
 * matrices row by row although glm indexes them column first. report_reading.cpp reads the JSON
 * back, so the keys and the rules for null and left-out values have to agree on both sides.
 */
#include "snap/report/report_format.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>

#include "snap/command_line/quoted_text.h"
#include "snap/report/report_text.h"

namespace {

using Json = nlohmann::ordered_json;

// Parameters that count (slices, stacks, ...) rather than measure.
constexpr std::string_view kCounts[] = {"slices", "stacks", "sides", "rings", "levels"};

// Compares the whole name, so a longer name that contains one of these does not match. ReportJson
// uses the answer to write 16.0 slices as the integer 16, where Rounded would give 16.0.
bool IsCount(std::string_view name) {
    return std::find(std::begin(kCounts), std::end(kCounts), name) != std::end(kCounts);
}

// Never cuts: text at or past the width comes back unchanged. The width counts bytes, so a
// character of two UTF-8 bytes uses up two of it.
std::string Padded(std::string text, std::size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

// The name a learner knows a shape's "size" by.
std::string SizeName(const std::string& kind) {
    if (kind.find("cube") != std::string::npos) return "edge";
    if (kind.find("sphere") != std::string::npos) return "radius";
    return "size";
}

std::string Parameters(const SolidReport& solid, bool first_only) {
    std::string text;
    for (const SolidParameter& parameter : solid.parameters) {
        const std::string name = parameter.name == "size" ? SizeName(solid.kind) : parameter.name;
        text += (text.empty() ? "" : ", ") + name + " " + ShortNumber(parameter.value);
        if (first_only) break;
    }
    return text;
}

// glm takes the column first, so the row is the second index here. For a translation the three
// offsets come out at the right end of the first three rows.
std::string MatrixRows(const glm::dmat4& matrix, const std::string& indent) {
    std::string text;
    for (int row = 0; row < 4; ++row) {
        text += indent;
        for (int column = 0; column < 4; ++column) {
            const std::string number = FixedNumber(matrix[column][row], 4);
            // Right-aligns the number in 9 characters, with one separating space before all but
            // the first column. A 6-character number such as 1.0000 gets 3 spaces of filling; one
            // longer than 9 is not cut but pushes its row out of line. The comparison keeps the
            // unsigned subtraction from wrapping.
            text += std::string(column == 0 ? 0 : 1, ' ') +
                    std::string(number.size() < 9 ? 9 - number.size() : 0, ' ') + number;
        }
        text += "\n";
    }
    return text;
}

// The heading of a solid's chain, by what it starts from.
std::string ChainHeading(const SolidReport& solid) {
    struct Heading {
        ChainStart start;
        const char* some;
        const char* none;
    };
    // Each heading is one line that ends in a newline. ProjectionLines depends on this: it drops
    // the heading by cutting up to the first newline.
    constexpr Heading kHeadings[] = {
        {ChainStart::kCamera, "  chain, from the camera on:\n", "  chain: nothing after the camera\n"},
        {ChainStart::kLoad, "  chain, from its load on:\n", "  chain: nothing after the load\n"},
        {ChainStart::kFrameStart, "  chain, from the modelview the frame began with:\n",
         "  chain: no modelview call in this frame\n"},
        {ChainStart::kEarlier, "  chain, from a matrix an earlier frame pushed:\n",
         "  chain: the matrix an earlier frame pushed\n"},
    };
    for (const Heading& heading : kHeadings) {
        if (heading.start == solid.chain_start) return solid.chain.empty() ? heading.none : heading.some;
    }
    return "";
}

// A solid's chain, one call a line, then the sources and where the solid's own origin is in the world
// right after each call, each in its column.
std::string ChainLines(const SolidReport& solid) {
    std::vector<std::string> calls;
    std::size_t width = 0;
    std::size_t source_width = 0;
    for (const ChainEntry& entry : solid.chain) {
        calls.push_back(ChainCallText(entry.call, entry.arguments));
        width = std::max(width, calls.back().size());
        // Stays 0 when no entry has a source, and the source column is then left out. Once one
        // entry has a source, the others get an empty cell, so that their origins still line up.
        if (entry.source) source_width = std::max(source_width, entry.source->size());
    }
    std::string text = ChainHeading(solid);
    for (std::size_t i = 0; i < calls.size(); ++i) {
        const ChainEntry& entry = solid.chain[i];
        std::vector<std::string> columns = {calls[i]};
        if (source_width > 0) columns.push_back(entry.source.value_or(""));
        // Column 3 of a matrix is where it takes the point (0, 0, 0, 1), so no multiplication is
        // needed; the fourth component is dropped.
        if (entry.after) columns.push_back("origin " + PointText(glm::dvec3((*entry.after)[3]), 2));
        std::string line = "    ";
        for (std::size_t column = 0; column < columns.size(); ++column) {
            const std::size_t column_width = column == 0 ? width : source_width;
            // The last cell of a line stays unpadded. That leaves at most two cells to pad, the
            // call at index 0 and the source at index 1, so two widths are enough. With a widest
            // call of 20 characters the next column starts 23 characters after the indent.
            line += column + 1 < columns.size() ? Padded(columns[column], column_width + 3) : columns[column];
        }
        text += line + "\n";
    }
    return text;
}

// The calls made with GL_PROJECTION current that are still in the projection at the solid, as its
// chain's calls are shown, with where its own origin lands after each.
std::string ProjectionLines(const ThroughProjection& through) {
    SolidReport calls;
    calls.chain = through.calls;
    std::string lines = ChainLines(calls);
    // Removes the heading ChainLines wrote, which speaks of the solid's own chain. If there were
    // no newline, npos + 1 would wrap to 0 and nothing would be erased.
    lines.erase(0, lines.find('\n') + 1);
    return "  made with GL_PROJECTION current and still in the projection, so applied before the camera:\n" +
           lines + "  where it lands, row by row:\n" + MatrixRows(through.landed, "  ");
}

std::string Table(const FrameReport& report) {
    const std::vector<std::string> heading = {"#",     "kind",   "size",
                                              "depth", "centre", "screen (left, top) to (right, bottom)"};
    std::vector<std::vector<std::string>> rows = {heading};
    for (std::size_t i = 0; i < report.solids.size(); ++i) {
        const SolidReport& solid = report.solids[i];
        // Numbers start at 1, as in the "Solid 1:" paragraphs of ReportText and the solid numbers
        // ReadMistake accepts. A row may have no more cells than the heading, since widths holds
        // one entry for each heading cell.
        rows.push_back({std::to_string(i + 1), solid.kind, Parameters(solid, true),
                        std::to_string(solid.depth), PointText(solid.centre, 2), ScreenText(solid.screen)});
    }
    std::vector<std::size_t> widths(heading.size(), 0);
    for (const auto& row : rows) {
        for (std::size_t column = 0; column < row.size(); ++column)
            widths[column] = std::max(widths[column], row[column].size());
    }
    std::string text;
    for (const auto& row : rows) {
        std::string line = "  ";
        for (std::size_t column = 0; column < row.size(); ++column) {
            line += column + 1 < row.size() ? Padded(row[column], widths[column] + 2) : row[column];
        }
        text += line + "\n";
    }
    return text;
}

// Each line of the text behind the indent; a last line without a newline gets one.
std::string Indented(const std::string& text, const std::string& indent) {
    std::string result;
    std::size_t start = 0;
    while (start < text.size()) {
        // Without a further newline find gives npos, and the minimum turns that into the end of
        // the text; start then passes the size and ends the loop. A text that already ends in a
        // newline gets no extra empty line, while an empty line in the middle is kept and gets the
        // indent.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        result += indent + text.substr(start, end - start) + "\n";
        start = end + 1;
    }
    return result;
}

// JSON has no number for what is not finite: those are written as the texts report_reading.h reads.
Json Rounded(double value) {
    // Tested before the rounding, because the JSON library writes a non-finite double as null and
    // the value would be lost. Figure in report_reading.cpp turns these three texts back into
    // numbers, so the spelling has to match.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (!(std::fabs(value) < 1e15)) return value;  // No decimals to round, and value * 1e5 may overflow.
    // Keeps 5 decimals: 0.1234567 becomes 12345.67, rounds to 12346 and ends as 0.12346. A value
    // such as -0.000001 scales to -0.1 and rounds to -0, which the next line catches because -0
    // compares equal to 0.
    const double rounded = std::round(value * 1e5) / 1e5;
    return rounded == 0.0 ? 0.0 : rounded;  // No -0 in the document.
}

// A flat list of 16 numbers, not four lists of four. Row r and column c land at index 4r + c, so
// the x, y and z of a translation are at 3, 7 and 11. MatrixFromRows in report_reading.cpp undoes
// this order.
Json RowMajor(const glm::dmat4& matrix) {
    Json values = Json::array();
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) values.push_back(Rounded(matrix[column][row]));
    }
    return values;
}

Json Triple(const glm::dvec3& point) {
    return Json::array({Rounded(point.x), Rounded(point.y), Rounded(point.z)});
}

Json ChainJson(const std::vector<ChainEntry>& chain) {
    Json entries = Json::array();
    for (const ChainEntry& call : chain) {
        Json arguments = Json::array();
        for (const double argument : call.arguments) arguments.push_back(Rounded(argument));
        entries.push_back({{"call", call.call},
                           {"args", arguments},
                           {"source", call.source ? Json(*call.source) : Json(nullptr)},
                           {"after", call.after ? RowMajor(*call.after) : Json(nullptr)}});
    }
    return entries;
}

// What the frame ended with beside its solids: projection, viewport, clear colour and lights.
std::string FrameStateText(const FrameReport& report) {
    std::string text;
    if (report.projection) {
        text += "Projection (GL_PROJECTION at the frame's end), row by row:\n" +
                MatrixRows(*report.projection, "  ");
    }
    std::vector<std::string> parts;
    if (report.viewport) {
        const std::array<int, 4>& viewport = *report.viewport;
        parts.push_back("Viewport " + ViewportText(viewport));
    }
    if (report.clear_colour) {
        const std::array<float, 4>& colour = *report.clear_colour;
        parts.push_back(std::string(parts.empty() ? "Clear" : "clear") + " colour " +
                        ColourText(colour, true));
    }
    if (!parts.empty()) text += parts.size() == 1 ? parts[0] + ".\n" : parts[0] + "; " + parts[1] + ".\n";
    // An unset optional means the lights are not known and writes nothing; a set but empty list
    // means that none was on, which gets its own sentence.
    if (report.lights) {
        if (report.lights->empty()) {
            text += "No light on at the frame's end.\n";
        } else {
            text += "Lights on at the frame's end (position x, y, z, w):";
            for (const LightReport& light : *report.lights) {
                const glm::dvec4& at = light.position;
                // Compares addresses to find the first light, which needs no semicolon before it.
                // This works because the loop variable is a reference into the list; a copy would
                // have an address of its own.
                text += std::string(&light == &report.lights->front() ? " " : "; ") + "light " +
                        std::to_string(light.number) + " at " + FixedNumbers({at.x, at.y, at.z, at.w}, 4);
            }
            text += ".\n";
        }
    }
    return text.empty() ? text : text + "\n";
}

// Each field only when known: a report of a frame that ended inside a block has none of them.
void AddFrameStateJson(const FrameReport& report, Json* document) {
    // Unlike "camera", which ReportJson writes as null when there is none, an unknown value here
    // has no key. An empty list of lights is written as [], so "none on" and "not known" stay
    // apart for ReadFrameState.
    Json& out = *document;
    if (report.projection) out["projection"] = RowMajor(*report.projection);
    if (report.projection_setup) out["projection_setup"] = RowMajor(*report.projection_setup);
    if (report.viewport) out["viewport"] = *report.viewport;
    if (report.lights) {
        out["lights"] = Json::array();
        for (const LightReport& light : *report.lights) {
            const glm::dvec4& at = light.position;
            out["lights"].push_back(
                {{"light", light.number},
                 {"position", Json::array({Rounded(at.x), Rounded(at.y), Rounded(at.z), Rounded(at.w)})}});
        }
    }
    if (report.clear_colour) {
        out["clear_colour"] = Json::array();
        for (const float channel : *report.clear_colour) out["clear_colour"].push_back(Rounded(channel));
    }
}

}  // namespace

Json EndedJson(const RunEnding& ending) {
    Json ended;
    if (ending.test_number) ended["scene"] = *ending.test_number;
    if (ending.frame) ended["frame"] = *ending.frame;
    ended["how"] = EndingHow(ending);
    ended["detail"] = EndingSentence(ending);
    return ended;
}

std::string ParameterName(const std::string& kind, const std::string& name) {
    return name == "size" ? SizeName(kind) : name;
}

// The order of the list decides which parameter the summary names. Without parameters the kind
// stands alone, which also keeps front() from being called on an empty list.
std::string SolidSummary(const std::string& kind, const std::vector<SolidParameter>& parameters) {
    if (parameters.empty()) return kind;
    const SolidParameter& first = parameters.front();
    return kind + ", " + ParameterName(kind, first.name) + " " + ShortNumber(first.value);
}

std::string ReportText(const FrameReport& report) {
    std::string text =
        "Scene " + std::to_string(report.test_number) + ", frame " + std::to_string(report.frame) + ": " +
        Plural(report.solids.size(), "solid", "solids") + ", " +
        Plural(report.primitives.size(), "glBegin/glEnd block", "glBegin/glEnd blocks") + ".\n\n";
    if (!report.mistakes.empty()) {
        text += "Mistakes the frame shows by itself (tovrel-snap --why CODE explains each):\n";
        for (const FoundMistake& mistake : report.mistakes) text += "  " + mistake.sentence + "\n";
        text += "\n";
    }
    // The choice changes just the explanation: no matrix or position is converted here. The
    // report's figures have to be in the space the sentence names, world with a camera and eye
    // space without.
    if (report.camera) {
        text +=
            "Camera (the modelview right after gluLookAt), row by row:\n" + MatrixRows(*report.camera, "  ");
        text += "Model matrices are inverse(camera) x modelview; positions are in world coordinates.\n\n";
    } else {
        text += "No gluLookAt in this frame: the matrices and positions below are in eye space.\n\n";
    }
    text += FrameStateText(report);
    if (!report.solids.empty()) {
        text +=
            "Solids in drawing order (depth: modelview stack depth, 1 with nothing pushed; screen: pixels "
            "of\n"
            "the " +
            std::to_string(report.window_width) + " x " + std::to_string(report.window_height) +
            " window from its top left, right and bottom excluded):\n" + Table(report);
        for (std::size_t i = 0; i < report.solids.size(); ++i) {
            const SolidReport& solid = report.solids[i];
            const std::string parameters = Parameters(solid, false);
            text += "\nSolid " + std::to_string(i + 1) + ": " + solid.kind +
                    (parameters.empty() ? "" : ", " + parameters) + "; model matrix, row by row:\n" +
                    MatrixRows(solid.model, "  ");
            text += "  centre " + PointText(solid.centre, 4) + "; box " + PointText(solid.low, 4) + " to " +
                    PointText(solid.high, 4) + "\n";
            text += ChainLines(solid);
            if (solid.through_projection) text += ProjectionLines(*solid.through_projection);
        }
        const bool any_chain = std::any_of(report.solids.begin(), report.solids.end(),
                                           [](const SolidReport& solid) { return !solid.chain.empty(); });
        if (!report.line_information && any_chain) text += "\nNo line information in this build.\n";
        text += "\n";
    }
    if (!report.primitives.empty()) {
        text += "Other drawing, in order:\n";
        for (const PrimitiveReport& primitive : report.primitives) {
            text += "  glBegin(" + primitive.mode +
                    "): " + Plural(static_cast<std::size_t>(primitive.vertices), "vertex", "vertices") + "\n";
        }
        text += "\n";
    }
    if (!report.printed.empty()) {
        text += "Printed by the scene (its standard output in frames " + std::to_string(report.printed_from) +
                " to " + std::to_string(report.frame) + "):\n" + Indented(report.printed, "  ") + "\n";
    }
    text += "Checks:\n";
    std::size_t name_width = 0;
    for (const CheckReport& check : report.checks) name_width = std::max(name_width, check.name.size() + 2);
    for (const CheckReport& check : report.checks) {
        // fact is tested before ok, so an entry marked as a fact shows neither passed nor FAILED,
        // whatever its ok says. The labels have equal length to keep the names in one column.
        text += std::string("  ") +
                (check.fact ? "fact    "
                 : check.ok ? "passed  "
                            : "FAILED  ") +
                Padded(check.name, name_width) + check.detail + "\n";
    }
    return TerminalSafe(text);  // What the scene printed and names from outside reach a terminal as text.
}

std::string ReportJson(const FrameReport& report) {
    Json document;
    document["scene"] = report.test_number;
    document["frame"] = report.frame;
    document["camera"] = report.camera ? RowMajor(*report.camera) : Json(nullptr);
    AddFrameStateJson(report, &document);
    document["solids"] = Json::array();
    for (const SolidReport& solid : report.solids) {
        Json entry;
        entry["kind"] = solid.kind;
        for (const SolidParameter& parameter : solid.parameters) {
            // Parameters become keys of the solid itself, beside "kind" and "depth". ReadSolid
            // picks them out again by its own list, kParameterNames, so a parameter with a new
            // name has to be added there as well or it is not read back.
            if (IsCount(parameter.name)) {
                entry[parameter.name] = std::lround(parameter.value);
            } else {
                entry[parameter.name] = Rounded(parameter.value);
            }
        }
        entry["depth"] = solid.depth;
        entry["colour"] = Json::array();
        for (const float channel : solid.colour) entry["colour"].push_back(Rounded(channel));
        entry["lit"] = solid.lit;
        entry["model"] = RowMajor(solid.model);
        entry["centre"] = Triple(solid.centre);
        entry["bounds"] = Json::array({Triple(solid.low), Triple(solid.high)});
        entry["screen"] = solid.screen ? Json::array({solid.screen->left, solid.screen->top,
                                                      solid.screen->right, solid.screen->bottom})
                                       : Json(nullptr);
        entry["chain"] = ChainJson(solid.chain);
        if (solid.through_projection) {
            const ThroughProjection& through = *solid.through_projection;
            // Writes one call by way of a chain of one entry and takes that entry out again, so it
            // has the same four keys as the calls in a chain.
            const auto call = [](const std::optional<ChainEntry>& mode) {
                return mode ? ChainJson({*mode}).at(0) : Json(nullptr);
            };
            // The key "model" holds the landed matrix here. world_from_eye is not written, since
            // ReadFrame works it out from the frame's camera.
            entry["through_projection"] = {{"calls", ChainJson(through.calls)},
                                           {"mode_call", call(through.mode_call)},
                                           {"undone_at", call(through.undone_at)},
                                           {"model", RowMajor(through.landed)}};
        }
        document["solids"].push_back(entry);
    }
    document["primitives"] = Json::array();
    for (const PrimitiveReport& primitive : report.primitives) {
        document["primitives"].push_back({{"mode", primitive.mode}, {"vertices", primitive.vertices}});
    }
    document["checks"] = Json::array();
    for (const CheckReport& check : report.checks) {
        Json entry = {{"name", check.name}, {"ok", check.ok}, {"detail", check.detail}};
        // The key appears just for facts. When it is missing, ReadFrame decides by the check's
        // name.
        if (check.fact) entry["fact"] = true;
        document["checks"].push_back(entry);
    }
    if (!report.mistakes.empty()) {
        document["mistakes"] = Json::array();
        for (const FoundMistake& mistake : report.mistakes) {
            document["mistakes"].push_back({{"code", mistake.code},
                                            {"sentence", mistake.sentence},
                                            {"lines", mistake.lines},
                                            {"solids", mistake.solids}});
        }
    }
    AddDrawingStatesJson(report.drawing, &document);  // Before "printed": a frame's line ends with it.
    document["printed"] = report.printed;
    // The scene's printing need not be UTF-8: a byte that is not becomes U+FFFD.
    return document.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::string ChainCallText(const std::string& call, const std::vector<double>& arguments) {
    std::string text = call + "(";
    for (std::size_t i = 0; i < arguments.size(); ++i)
        text += (i == 0 ? "" : ", ") + ShortNumber(arguments[i]);
    return text + ")";
}

std::string ChainEntryText(const ChainEntry& entry) {
    const std::string call = ChainCallText(entry.call, entry.arguments);
    return entry.source ? call + " at " + *entry.source : call;
}

// Put together by hand, because the document goes out piece by piece while the frames come. It
// leaves an object and a list open, which FramesJsonTail or the wrapping from FramesEndedWrapping
// closes.
std::string FramesJsonHead(int test_number) {
    return "{\"scene\":" + std::to_string(test_number) + ",\"frames\":[";
}

std::string FramesJsonTail() { return "\n]}\n"; }

// any_frame tells whether the head and at least one frame are already written. If so, the text
// starts by closing the list. If not, it brings the head along, so scene 3 gives
// {"scene":3,"frames":[],"ended": before the ending and a closing brace after it.
EndedWrapping FramesEndedWrapping(int test_number, bool any_frame) {
    return {(any_frame ? "\n]" : FramesJsonHead(test_number) + "]") + ",\"ended\":", "}\n"};
}

EndedWrapping FrameEndedWrapping(int test_number, int frame) {
    return {
        "{\"scene\":" + std::to_string(test_number) + ",\"frame\":" + std::to_string(frame) + ",\"ended\":",
        "}\n"};
}

// Gives the part from wrapping.before on, so for a range with frames it is valid JSON only behind
// what was written earlier. Bytes that are not UTF-8 are replaced, where dump would otherwise
// throw.
std::string EndedDocumentEnd(const EndedWrapping& wrapping, const RunEnding& ending) {
    return wrapping.before + EndedJson(ending).dump(-1, ' ', false, Json::error_handler_t::replace) +
           wrapping.after;
}
