/*
 * Builds the class page by filling a markup template from the grade rows. ClassPage starts each
 * entry from RowJson, adds links, a thumbnail and the frame as text, and counts the passes on the
 * way for the summary line. The links are relative to the page, and an empty string stands for no
 * link.
 */
#include "grade/class_page.h"

#include "grade/class_page_assets.h"
#include "snap/page/base64.h"
#include "snap/page/template.h"

namespace {

using Json = nlohmann::ordered_json;

// A content security policy takes a hash in base64 within single quotes, while the asset holds it
// in hexadecimal.
std::string Hash(const PageAsset& asset) { return "'sha256-" + HexToBase64(asset.sha256) + "'"; }

// Where a row's link goes: the learner's page at the frame named, or their findings.
std::string RowLink(const GradeRow& row) {
    if (row.page.empty()) return "";
    // Frame 0 stands for no difference, so only a real frame is added: 12 gives "#frame=12".
    if (row.first_difference > 0) return row.page + "#frame=" + std::to_string(row.first_difference);
    return row.page;
}

// Their comparison page at the section of the frame named.
std::string ComparisonLink(const GradeRow& row) {
    if (row.comparison.empty()) return "";
    if (row.first_difference > 0) return row.comparison + "#frame=" + std::to_string(row.first_difference);
    return row.comparison;
}

// The log of a build that failed, for the whole of what its first error line begins.
std::string BuildLogLink(const GradeRow& row) {
    const bool build_failed = row.status == GradeStatus::kDoesNotCompile ||
                              row.status == GradeStatus::kDoesNotLink ||
                              row.status == GradeStatus::kBuildTimedOut;
    return build_failed ? row.learner + "/build.log" : "";
}

}  // namespace

std::string ClassPage(const std::vector<GradeRow>& rows, const std::vector<std::string>& thumbnails,
                      const std::string& title) {
    Json context;
    context["title"] = title;
    // The browser applies only the inline style and script whose hashes stand here, so each hash
    // must match the very text put in below.
    context["policy"] = "default-src 'none'; img-src data:; style-src " + Hash(kClassPageStyle) +
                        "; script-src " + Hash(kClassPageScript) + "; base-uri 'none'; form-action 'none'";
    context["style"] = kClassPageStyle.text;
    context["script"] = kClassPageScript.text;
    int passed = 0;
    context["rows"] = Json::array();
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const GradeRow& row = rows[index];
        Json entry = RowJson(row);
        entry["link"] = RowLink(row);
        entry["comparison_link"] = ComparisonLink(row);
        entry["build_log_link"] = BuildLogLink(row);
        // Thumbnails go with rows by position; a list shorter than the rows leaves the rest
        // without one.
        entry["thumbnail"] = index < thumbnails.size() ? thumbnails[index] : "";
        entry["frame_text"] = row.first_difference > 0 ? std::to_string(row.first_difference) : "";
        context["rows"].push_back(entry);
        if (row.Passed()) ++passed;
    }
    // The size of the class picks the wording, not the passes: "1 of 1 learner agrees", but "1 of
    // 3 learners agree".
    context["summary"] = std::to_string(passed) + " of " + std::to_string(rows.size()) +
                         (rows.size() == 1 ? " learner agrees" : " learners agree") +
                         " with the reference in every frame.";
    return RenderTemplate(kClassPageMarkup.text, context);
}
