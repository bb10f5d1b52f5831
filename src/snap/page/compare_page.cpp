/*
 * Turns a finished comparison into the HTML page by filling one JSON context and rendering the
 * markup template with it. The findings become plain entries for the template, while the compared
 * frames are gathered separately and embedded as a single JSON text for the script. Both the
 * sections' ids and the pictures' ids come from the same link function, so fragments have one
 * spelling throughout.
 */
#include "snap/page/compare_page.h"

#include <nlohmann/json.hpp>

#include "snap/page/assets.h"
#include "snap/page/page_parts.h"
#include "snap/page/template.h"

namespace {

using Json = nlohmann::ordered_json;

Json FramesData(const ComparePage& page) {
    Json data;
    data["tolerance"] = page.tolerance;
    data["here_name"] = page.here_name;
    data["there_name"] = page.there_name;
    data["compared"] = page.frames_compared;
    data["pictures_compared"] = page.pictures_compared;
    data["frames"] = Json::array();
    for (const ComparePageFrame& frame : page.frames) {
        Json entry;
        entry["frame"] = frame.frame;
        entry["difference"] = frame.difference;
        entry["solid"] = frame.solid;
        entry["there_solid"] = frame.there_solid;
        // Parsed rather than stored as text, so that each report nests as an object in the page's
        // data instead of an escaped string. Exceptions are off: malformed text gives a discarded
        // value and does not throw.
        entry["here"] = Json::parse(frame.here_json, nullptr, false);
        entry["there"] = Json::parse(frame.there_json, nullptr, false);
        data["frames"].push_back(std::move(entry));
    }
    return data;
}

}  // namespace

std::string CompareLink(int frame, int solid) {
    return "frame=" + std::to_string(frame) + (solid > 0 ? "&solid=" + std::to_string(solid) : "");
}

std::string ComparePagePolicy() {
    // The digests must cover the very assets ComparisonPage puts into its context; a script
    // embedded there but not listed here would be blocked by the browser.
    return ContentPolicy(kComparePageStyle, {&kPageSharedScript, &kPageViewScript, &kComparePageScript});
}

std::string ComparisonPage(const ComparePage& page) {
    Json context;
    context["title"] = page.title;
    context["policy"] = ComparePagePolicy();
    context["style"] = kComparePageStyle.text;
    context["script"] = kComparePageScript.text;
    context["shared_script"] = kPageSharedScript.text;
    context["view_script"] = kPageViewScript.text;
    context["summary"] = page.summary;
    context["not_compared"] = page.notes;
    context["here_name"] = page.here_name;
    context["there_name"] = page.there_name;
    context["any_findings"] = !page.findings.empty();
    // Null instead of 0, because the template counts null as absent but its rules do not say so of
    // zero.
    context["left_out"] = page.left_out > 0 ? Json(page.left_out) : Json(nullptr);
    context["findings"] = Json::array();
    for (const ComparePageFinding& finding : page.findings) {
        Json entry;
        entry["line"] = finding.line;
        entry["first"] = finding.frame;
        // The section stands for the frame of the largest difference, not the first. For a finding
        // over frames 3 to 9 that is largest at 7, "first" is 3, "frame" is 7, and both
        // more_frames and largest_later are true.
        entry["frame"] = finding.largest_frame;
        entry["more_frames"] = finding.last_frame > finding.frame;
        entry["largest_later"] = finding.largest_frame != finding.frame;
        entry["last"] = finding.last_frame;
        entry["link"] = CompareLink(finding.largest_frame, finding.solid);
        entry["detail"] = finding.largest_detail;
        entry["pictures"] = Json::array();
        for (const ComparePagePictures& pictures : finding.pictures) {
            // With first frame 3, largest 7 and solid 2, the section's link is "frame=7&solid=2".
            // Frame 3's pictures get the id "frame=3&solid=2", and frame 7's get none, which would
            // duplicate the section's.
            const bool first = pictures.frame == finding.frame;
            const bool largest = pictures.frame == finding.largest_frame;
            entry["pictures"].push_back(
                {{"frame", pictures.frame},
                 // The first frame's own link, when the finding's section is another frame's.
                 {"id", largest ? Json(nullptr) : Json(CompareLink(pictures.frame, finding.solid))},
                 {"label", first && largest ? "its only frame"
                           : first          ? "its first frame: " + finding.detail
                                            : "its largest difference"},
                 {"here", DataUrl(pictures.here_png)},
                 {"there", DataUrl(pictures.there_png)},
                 {"diff", DataUrl(pictures.diff_png)},
                 {"here_name", page.here_name},
                 {"there_name", page.there_name}});
        }
        context["findings"].push_back(entry);
    }
    // Made script-safe here because strings inside the reports and differences may contain "<".
    context["frames_json"] = ScriptSafe(FramesData(page));
    return RenderTemplate(kComparePageMarkup.text, context);
}
