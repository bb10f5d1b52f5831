#include "grade/outputs/grade_row.h"

nlohmann::ordered_json RowJson(const GradeRow& row) {
    return {{"learner", row.learner},
            {"built", row.built},
            {"build_error", row.build_error},
            {"status", row.status},
            {"frames", row.frames},
            {"compared", row.compared},
            {"agree", row.agree},
            {"first_difference", row.first_difference},
            {"finding", row.finding},
            {"page", row.page},
            {"comparison", row.comparison},
            {"picture", row.picture},
            {"passed", row.Passed()}};
}

std::optional<GradeRow> RowFromJson(const nlohmann::json& json) {
    try {
        GradeRow row;
        row.learner = json.at("learner").get<std::string>();
        row.built = json.at("built").get<bool>();
        row.build_error = json.at("build_error").get<std::string>();
        row.status = json.at("status").get<std::string>();
        row.frames = json.at("frames").get<int>();
        row.compared = json.at("compared").get<int>();
        row.agree = json.at("agree").get<int>();
        row.first_difference = json.at("first_difference").get<int>();
        row.finding = json.at("finding").get<std::string>();
        row.page = json.at("page").get<std::string>();
        row.comparison = json.at("comparison").get<std::string>();
        row.picture = json.at("picture").get<std::string>();
        return row;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

std::string GradeFileText(const std::string& fingerprint, const GradeRow& row) {
    nlohmann::ordered_json grade;
    grade["fingerprint"] = fingerprint;
    grade["row"] = RowJson(row);
    return grade.dump(2) + "\n";
}
