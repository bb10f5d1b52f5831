#include "snap/compare_page_builder.h"

#include <utility>

#include "snap/image/png_writer.h"

void ComparePageBuilder::Add(int frame, const std::optional<Difference>& difference, const FrameReport& here,
                             const FrameReport& there, const Image* here_picture,
                             const Image* there_picture) {
    const bool goes_on = difference && previous_ && SameFinding(*previous_, *difference);
    previous_ = difference;
    if (!difference || goes_on || findings_.size() >= kMostPageFindings) return;
    ComparePageFinding finding;
    finding.frame = frame;
    finding.detail = difference->sentence;
    if (here_picture != nullptr && there_picture != nullptr) {
        finding.here_png = EncodePng(*here_picture);
        finding.there_png = EncodePng(*there_picture);
        finding.diff_png = EncodePng(DiffPicture(*here_picture, *there_picture, pixel_tolerance_,
                                                 BackgroundOf(here), BackgroundOf(there)));
    }
    findings_.push_back(std::move(finding));
}

std::string ComparePageBuilder::Page(const ComparisonReport& report, const ComparePageNames& names) const {
    ComparePage page;
    page.title = names.title;
    page.summary = report.SummaryLine();
    page.here_name = names.here_name;
    page.there_name = names.there_name;
    page.notes = report.NotComparedNotes();
    page.findings = findings_;
    const std::vector<std::pair<int, std::string>> lines = report.FindingLines();
    for (ComparePageFinding& finding : page.findings) {
        for (const auto& [first, line] : lines) {
            if (first == finding.frame) finding.line = line;
        }
        if (finding.line.empty())
            finding.line = "frame " + std::to_string(finding.frame) + ": " + finding.detail;
    }
    page.left_out = static_cast<long long>(lines.size()) + report.FindingsLeftOut() -
                    static_cast<long long>(page.findings.size());
    if (page.left_out < 0) page.left_out = 0;
    return ComparisonPage(page);
}
