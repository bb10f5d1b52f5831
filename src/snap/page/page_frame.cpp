/*
 * Cuts a frame's report down to what the page holds before it is serialised, so the JSON and the
 * text describe the same solids and blocks. What was cut survives only as counts in the PageFrame.
 */
#include "snap/page/page_frame.h"

#include <nlohmann/json.hpp>

#include <string>

#include "snap/report/report_format.h"

PageFrame PageFrameOf(const FrameReport& report, std::size_t held, bool with_text) {
    PageFrame frame;
    if (report.solids.size() <= held && report.primitives.size() <= held) {
        frame.report = nlohmann::ordered_json::parse(ReportJson(report));
        if (with_text) frame.report_text = ReportText(report);
        return frame;
    }
    // The report is the caller's and const, so the cut is made on a copy; frames within the limit
    // returned above without that cost.
    FrameReport shown = report;
    std::string note;
    if (report.solids.size() > held) {
        shown.solids.resize(held);
        // Counted from the uncut report: 1200 solids with 1000 held leave out 200.
        frame.solids_left_out = report.solids.size() - held;
        note += "the first " + std::to_string(held) + " of this frame's " +
                std::to_string(report.solids.size()) + " solids";
    }
    if (report.primitives.size() > held) {
        shown.primitives.resize(held);
        frame.primitives_left_out = report.primitives.size() - held;
        note += std::string(note.empty() ? "" : " and ") + "the first " + std::to_string(held) + " of its " +
                std::to_string(report.primitives.size()) + " glBegin/glEnd blocks";
    }
    frame.report = nlohmann::ordered_json::parse(ReportJson(shown));
    if (with_text)
        frame.report_text = "The page holds " + note + "; this report is of those.\n\n" + ReportText(shown);
    return frame;
}
