/*
 * Turns a grade row into JSON and back. RowJson fixes the fields and their order for the tables
 * and for grade.json; GradeFileText wraps that row with the fingerprint and the seconds, and
 * RowFromGradeFile unwraps it. The fields "passed", "share" and "findings" are written but not
 * read back, since they are worked out from the others.
 */
#include "grade/outputs/grade_row.h"

#include "grade/outputs/grade_score.h"

nlohmann::ordered_json RowJson(const GradeRow& row) {
    // An ordered_json keeps the order of insertion, where a plain json would sort by key, so
    // moving a line here moves a column. A first_difference or first_solid of 0 is written as
    // null.
    nlohmann::ordered_json json = {
        {"learner", row.learner},
        {"handed_in", row.handed_in},
        {"built", row.built},
        {"build_error", row.build_error},
        {"status", row.status},
        {"frames", row.frames},
        {"compared", row.compared},
        {"agree", row.agree},
        {"first_difference",
         row.first_difference > 0 ? nlohmann::ordered_json(row.first_difference) : nullptr},
        {"finding", row.finding},
        {"page", row.page},
        {"comparison", row.comparison},
        {"picture", row.picture},
        {"passed", row.Passed()},
        {"first_solid", row.first_solid > 0 ? nlohmann::ordered_json(row.first_solid) : nullptr}};
    const nlohmann::ordered_json score = ScoreColumns(row);
    // Appended last, so the score's columns follow first_solid.
    for (const auto& column : score.items()) json[column.key()] = column.value();
    return json;
}

namespace {

// A frame or solid number that the tables leave empty (null) for none.
int NumberOrNone(const nlohmann::json& value) { return value.is_null() ? 0 : value.get<int>(); }

// "alice.cpp" of "submissions/alice.cpp", "bob smith/" of "/home/t/class/bob smith/".
std::string HandedInName(const std::string& path) {
    // Closing slashes are skipped for the search but stay in the result. In "class/bob/" end is 8,
    // the slash before it is at 5, and "bob/" is returned.
    const std::size_t end = path.find_last_not_of('/');
    // An empty path or one of slashes alone has no name to cut out.
    if (end == std::string::npos) return path;
    const std::size_t start = path.find_last_of('/', end);
    return path.substr(start == std::string::npos ? 0 : start + 1);
}

// A grade kept before rows said what was handed in holds none: empty, and the grade still whole.
std::string HandedInFromJson(const nlohmann::json& json) {
    return json.contains("handed_in") ? json.at("handed_in").get<std::string>() : "";
}

}  // namespace

std::optional<GradeRow> RowFromJson(const nlohmann::json& json) {
    // at() throws for a missing key and get() for a wrong type, both as json::exception, so one
    // catch covers each field and a half-filled row never gets out.
    try {
        GradeRow row;
        row.learner = json.at("learner").get<std::string>();
        row.built = json.at("built").get<bool>();
        row.build_error = json.at("build_error").get<std::string>();
        row.status = json.at("status").get<std::string>();
        row.frames = json.at("frames").get<int>();
        row.compared = json.at("compared").get<int>();
        row.agree = json.at("agree").get<int>();
        row.first_difference = NumberOrNone(json.at("first_difference"));
        row.finding = json.at("finding").get<std::string>();
        row.page = json.at("page").get<std::string>();
        row.comparison = json.at("comparison").get<std::string>();
        row.picture = json.at("picture").get<std::string>();
        // May be absent, but a value of the wrong type still throws and rejects the row.
        row.handed_in = HandedInFromJson(json);
        row.first_solid = NumberOrNone(json.at("first_solid"));
        row.finding_kinds = json.at("finding_kinds").get<std::map<std::string, int>>();
        return row;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::string GradeFileText(const std::string& fingerprint, const GradeRow& row) {
    // A copy, so that only the file gets the shortened name and the caller's row keeps its path.
    GradeRow kept = row;
    kept.handed_in = HandedInName(row.handed_in);
    nlohmann::ordered_json grade;
    grade["fingerprint"] = fingerprint;
    grade["row"] = RowJson(kept);
    // Beside the row and not in it, since whatever RowJson writes becomes a column.
    grade["seconds"] = row.seconds;
    return grade.dump(2) + "\n";
}

std::optional<GradeRow> RowFromGradeFile(const nlohmann::json& grade) {
    // Needed before grade["row"], because operator[] on a const json must not be given a missing
    // key.
    if (!grade.is_object() || !grade.contains("row")) return std::nullopt;
    std::optional<GradeRow> row = RowFromJson(grade["row"]);
    const auto seconds = grade.find("seconds");
    // Seconds that are missing or no number leave 0.0 and do not reject the row.
    if (row && seconds != grade.end() && seconds->is_number()) row->seconds = seconds->get<double>();
    return row;
}
