/*
 * Turns the class's rows into three texts: CSV, a JSON list and JUnit XML. The CSV and the JSON
 * both take their fields from RowJson and so agree in names and order, while the JUnit text reads
 * the row's members itself and adds the score as properties. The helpers differ by format:
 * CsvField quotes for CSV, Xml escapes for XML. Nothing is kept between calls and no file is
 * touched.
 */
#include "grade/outputs/class_tables.h"

#include <nlohmann/json.hpp>

#include "grade/outputs/grade_score.h"
#include "snap/report/report_text.h"

namespace {

// An object of counts as one field: "leaked-calls 2; pixels 1".
std::string CountsText(const nlohmann::ordered_json& counts) {
    std::string text;
    for (const auto& item : counts.items())
        text += (text.empty() ? "" : "; ") + item.key() + " " + item.value().dump();
    return text;
}

// Strings are taken raw, because dump() would put JSON quotes around them. Numbers and booleans go
// through dump(), giving 12 or true, and an object of counts becomes one line of text.
std::string CsvField(const nlohmann::ordered_json& value) {
    std::string text;
    if (value.is_string()) {
        text = value.get<std::string>();
    } else if (value.is_object()) {
        text = CountsText(value);
    } else if (!value.is_null()) {  // Null is a number there is none of: an empty field.
        text = value.dump();
    }
    // Only a field with a comma, a quote or a line break needs quoting. Inner quotes are doubled,
    // so say "hi" comes out as "say ""hi""".
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char character : text) {
        if (character == '"') quoted += '"';
        quoted += character;
    }
    return quoted + "\"";
}

// Serves attribute values and element text alike, which is why both kinds of quote are escaped
// too.
std::string Xml(const std::string& text) {
    std::string escaped;
    for (const char character : text) {
        switch (character) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&apos;";
                break;
            // The cast matters where char is signed: bytes of 0x80 and above, as in UTF-8 letters,
            // would otherwise be negative, fail the test and be dropped.
            default:
                // XML 1.0 allows no other control characters.
                if (static_cast<unsigned char>(character) >= 0x20 || character == '\n' || character == '\t') {
                    escaped += character;
                }
        }
    }
    return escaped;
}

// Decides between an error (false) and a possible failure (true) in the JUnit text.
bool Graded(const GradeRow& row) { return row.built; }

std::string SecondsText(double seconds) { return FixedNumber(seconds, 3); }

// The score of a test case as its properties, each number empty when there is none.
std::string ScoreProperties(const GradeRow& row) {
    const std::pair<const char*, std::string> properties[] = {
        {"handed_in", row.handed_in},
        {"compared", std::to_string(row.compared)},
        {"agree", std::to_string(row.agree)},
        {"share", ShareText(row)},
        {"first_difference", row.first_difference > 0 ? std::to_string(row.first_difference) : ""},
        {"findings", std::to_string(FindingCount(row))},
        {"finding_kinds", FindingKindsText(row)},
    };
    std::string text = "    <properties>\n";
    for (const auto& [name, value] : properties)
        text += "      <property name=\"" + std::string(name) + "\" value=\"" + Xml(value) + "\"/>\n";
    return text + "    </properties>\n";
}

}  // namespace

std::string GradesCsv(const std::vector<GradeRow>& rows) {
    std::string text;
    // The header comes from an empty row. This works because RowJson writes the same keys in the
    // same order whatever the row holds, so a new field there reaches the header and the lines
    // together.
    const nlohmann::ordered_json columns = RowJson(GradeRow{});
    bool first = true;
    for (const auto& item : columns.items()) {
        text += (first ? "" : ",") + item.key();
        first = false;
    }
    // RFC 4180 ends lines with CR LF, the header included.
    text += "\r\n";
    for (const GradeRow& row : rows) {
        first = true;
        const nlohmann::ordered_json fields = RowJson(row);
        for (const auto& item : fields.items()) {
            text += (first ? "" : ",") + CsvField(item.value());
            first = false;
        }
        text += "\r\n";
    }
    return text;
}

std::string GradesJson(const std::vector<GradeRow>& rows) {
    // Made an array at once, so that no rows give [] and not null.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const GradeRow& row : rows) list.push_back(RowJson(row));
    return list.dump(2) + "\n";
}

std::string GradesJunit(const std::vector<GradeRow>& rows, const std::string& suite_name) {
    int failures = 0;
    int errors = 0;
    double seconds = 0.0;
    // The cases are gathered first, because the suite's opening tag must already state the
    // failures, errors and seconds counted on the way.
    std::string cases;
    for (const GradeRow& row : rows) {
        seconds += row.seconds;
        cases += "  <testcase classname=\"" + Xml(suite_name) + "\" name=\"" + Xml(row.learner) +
                 "\" time=\"" + SecondsText(row.seconds) + "\">\n" + ScoreProperties(row);
        // Tested before Passed(), so a row that was not built counts as an error and not as a
        // failure too. A row that passed gets neither element.
        if (!Graded(row)) {
            ++errors;
            // With no build message the status serves as the message, so the attribute still says
            // something.
            const std::string message = row.build_error.empty() ? row.status : row.build_error;
            cases += "    <error message=\"" + Xml(message) + "\">" + Xml(row.status) + "</error>\n";
        } else if (!row.Passed()) {
            ++failures;
            cases += "    <failure message=\"" + Xml(row.finding) + "\">" + Xml(row.status) + ": " +
                     std::to_string(row.agree) + " of " + std::to_string(row.frames) +
                     " frames agree</failure>\n";
        }
        cases += "  </testcase>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n<testsuite name=\"" + Xml(suite_name) +
           "\" tests=\"" + std::to_string(rows.size()) + "\" failures=\"" + std::to_string(failures) +
           "\" errors=\"" + std::to_string(errors) + "\" time=\"" + SecondsText(seconds) + "\">\n" + cases +
           "</testsuite>\n</testsuites>\n";
}
