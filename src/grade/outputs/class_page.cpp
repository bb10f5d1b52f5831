#include "grade/outputs/class_page.h"

#include "grade/outputs/class_page_assets.h"
#include "snap/page/page_parts.h"
#include "snap/page/template.h"

namespace {

using Json = nlohmann::ordered_json;

// Where a row's link goes: the learner's page at the frame named, or their findings.
std::string RowLink(const GradeRow& row) {
    if (row.page.empty()) return "";
    if (row.first_difference > 0) return row.page + "#frame=" + std::to_string(row.first_difference);
    return row.page;
}

// Their comparison page at the section of the frame named.
std::string ComparisonLink(const GradeRow& row) {
    if (row.comparison.empty()) return "";
    if (row.first_difference > 0) return row.comparison + "#frame=" + std::to_string(row.first_difference);
    return row.comparison;
}

}  // namespace

std::string ClassPage(const std::vector<GradeRow>& rows, const std::vector<std::string>& thumbnails,
                      const std::string& title) {
    Json context;
    context["title"] = title;
    context["policy"] = ContentPolicy(kClassPageStyle, {&kClassPageScript});
    context["style"] = kClassPageStyle.text;
    context["script"] = kClassPageScript.text;
    int passed = 0;
    context["rows"] = Json::array();
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const GradeRow& row = rows[index];
        Json entry = RowJson(row);
        entry["link"] = RowLink(row);
        entry["comparison_link"] = ComparisonLink(row);
        entry["thumbnail"] = index < thumbnails.size() ? thumbnails[index] : "";
        entry["frame_text"] = row.first_difference > 0 ? std::to_string(row.first_difference) : "";
        context["rows"].push_back(entry);
        if (row.Passed()) ++passed;
    }
    context["summary"] = std::to_string(passed) + " of " + std::to_string(rows.size()) +
                         (rows.size() == 1 ? " learner agrees" : " learners agree") +
                         " with the reference in every frame.";
    return RenderTemplate(kClassPageMarkup.text, context);
}
