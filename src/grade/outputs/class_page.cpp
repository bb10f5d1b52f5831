/*
 * Builds the class's page as one string: a JSON context with a row for each learner, rendered
 * through the page's markup template. Each row starts from RowJson and gains the links and texts
 * that only need the row itself, plus its thumbnail. Nothing is written to disk here.
 */
#include "grade/outputs/class_page.h"

#include "grade/outputs/class_page_assets.h"
#include "grade/outputs/grade_score.h"
#include "snap/page/compare_page.h"
#include "snap/page/page_parts.h"
#include "snap/page/template.h"
#include "snap/report/report_text.h"

namespace {

using Json = nlohmann::ordered_json;

// A page of the learner's at the frame named and the solid its difference is about.
std::string AtFirstDifference(const std::string& page, const GradeRow& row) {
    // An empty page stays empty rather than becoming a bare fragment, and a row with no differing
    // frame (0 or less) links to the page's top.
    if (page.empty() || row.first_difference <= 0) return page;
    return page + "#" + CompareLink(row.first_difference, row.first_solid);
}

// The log of a build that failed, for the whole of what its first error line begins.
std::string BuildLogLink(const GradeRow& row) {
    const bool build_failed = row.status == GradeStatus::kDoesNotCompile ||
                              row.status == GradeStatus::kDoesNotLink ||
                              row.status == GradeStatus::kBuildTimedOut;
    // Relative to the class page: "learner7" gives "learner7/build.log". Other statuses get an
    // empty link.
    return build_failed ? row.learner + "/build.log" : "";
}

}  // namespace

std::string ClassPage(const std::vector<GradeRow>& rows, const std::vector<std::string>& thumbnails,
                      const std::string& title) {
    Json context;
    context["title"] = title;
    // Made from the same style and script that are embedded below, so the two must change
    // together.
    context["policy"] = ContentPolicy(kClassPageStyle, {&kClassPageScript});
    context["style"] = kClassPageStyle.text;
    context["script"] = kClassPageScript.text;
    int passed = 0;
    // Set before the loop, so that an empty class still gives the template an array.
    context["rows"] = Json::array();
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const GradeRow& row = rows[index];
        Json entry = RowJson(row);
        entry["link"] = AtFirstDifference(row.page, row);  // Their page, or their findings.
        entry["comparison_link"] = AtFirstDifference(row.comparison, row);
        entry["share_text"] = ShareText(row);
        entry["finding_count"] = FindingCount(row);
        entry["kinds_text"] = FindingKindsText(row);
        entry["build_log_link"] = BuildLogLink(row);
        // Thumbnails pair with rows by position; a list shorter than the rows leaves the rest
        // empty.
        entry["thumbnail"] = index < thumbnails.size() ? thumbnails[index] : "";
        entry["frame_text"] = row.first_difference > 0 ? std::to_string(row.first_difference) : "";
        context["rows"].push_back(entry);
        if (row.Passed()) ++passed;
    }
    context["summary"] = std::to_string(passed) + " of " +
                         Plural(rows.size(), "learner agrees", "learners agree") +
                         " with the reference in every frame.";
    return RenderTemplate(kClassPageMarkup.text, context);
}
