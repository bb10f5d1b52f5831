#include "snap/page/compare_page.h"

#include <nlohmann/json.hpp>

#include "snap/page/assets.h"
#include "snap/page/base64.h"
#include "snap/page/template.h"

namespace {

using Json = nlohmann::ordered_json;

std::string DataUrl(const std::vector<std::uint8_t>& png) { return "data:image/png;base64," + Base64(png); }

}  // namespace

std::string ComparePagePolicy() {
    return "default-src 'none'; img-src data:; style-src 'sha256-" + HexToBase64(kComparePageStyle.sha256) +
           "'; base-uri 'none'; form-action 'none'";
}

std::string ComparisonPage(const ComparePage& page) {
    Json context;
    context["title"] = page.title;
    context["policy"] = ComparePagePolicy();
    context["style"] = kComparePageStyle.text;
    context["summary"] = page.summary;
    context["not_compared"] = page.notes;
    context["any_findings"] = !page.findings.empty();
    context["left_out"] = page.left_out > 0 ? Json(page.left_out) : Json(nullptr);
    context["findings"] = Json::array();
    for (const ComparePageFinding& finding : page.findings) {
        Json entry;
        entry["line"] = finding.line;
        entry["frame"] = finding.frame;
        entry["detail"] = finding.detail;
        if (!finding.here_png.empty()) {
            entry["pictures"] = {{"here", DataUrl(finding.here_png)},
                                 {"there", DataUrl(finding.there_png)},
                                 {"diff", DataUrl(finding.diff_png)},
                                 {"here_name", page.here_name},
                                 {"there_name", page.there_name}};
        }
        context["findings"].push_back(entry);
    }
    return RenderTemplate(kComparePageMarkup.text, context);
}
