/*
 * Gathers a bounded sample of compared frames and turns it into the HTML comparison page. Each
 * compared frame goes through Add once, which decides whether it opens a finding, whether its
 * figures are kept, and whether its pictures are encoded. Kept frames pile up until a limit makes
 * the spread thin out and the stride double. Page then joins this state with the lines of the
 * ComparisonReport that was fed the same frames.
 */
#include "snap/compare_page_builder.h"

#include <nlohmann/json.hpp>

#include <utility>

#include "snap/image/png_writer.h"
#include "snap/report/report_format.h"

namespace {

using Json = nlohmann::ordered_json;

// A frame's report as the page's script reads it: what the scene printed, which the page does not
// show and which can run to megabytes, and each chain entry's matrix after it, left out.
std::string PageFigures(const FrameReport& report) {
    // Parsing with exceptions off gives a discarded value for text that does not parse; the page
    // then gets an empty list of solids instead of the run failing.
    Json figures = Json::parse(ReportJson(report), nullptr, false);
    if (figures.is_discarded()) return "{\"solids\":[]}";
    figures.erase("printed");
    if (!figures.contains("solids")) figures["solids"] = Json::array();
    for (Json& solid : figures["solids"]) {
        if (!solid.contains("chain") || !solid["chain"].is_array()) continue;
        for (Json& entry : solid["chain"]) entry.erase("after");
    }
    return figures.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace

void ComparePageBuilder::Add(int frame, const std::optional<Difference>& difference, const FrameReport& here,
                             const FrameReport& there, const Image* here_picture,
                             const Image* there_picture) {
    // Reads the previous frame's difference before the next line replaces it. An agreeing frame
    // stores nothing there, so the same difference coming back after it starts a new finding.
    const bool goes_on = difference && previous_ && SameFinding(*previous_, *difference);
    previous_ = difference;
    const bool finding_starts = difference && !goes_on && findings_.size() < kMostPageFindings;
    const int solid = difference ? difference->solid : 0;
    const int there_solid = difference && difference->there_solid > 0 ? difference->there_solid : solid;
    if (finding_starts) {
        ComparePageFinding finding;
        finding.frame = frame;
        finding.solid = solid;
        finding.there_solid = there_solid;
        finding.detail = difference->sentence;
        // Encoding happens only for a finding's first frame, so at most kMostPageFindings sets of
        // three PNGs are held.
        if (here_picture != nullptr && there_picture != nullptr) {
            finding.here_png = EncodePng(*here_picture);
            finding.there_png = EncodePng(*there_picture);
            finding.diff_png = EncodePng(DiffPicture(*here_picture, *there_picture, pixel_tolerance_,
                                                     BackgroundOf(here), BackgroundOf(there)));
        }
        findings_.push_back(std::move(finding));
    }
    // Set before the early return below, so that it counts frames whose figures are not held.
    if (here_picture != nullptr && there_picture != nullptr) pictures_compared_ = true;
    // The count before this frame, so the first frame has count 0 and is held whatever the stride.
    const long long count = compared_++;
    if (!finding_starts && count % stride_ != 0) return;
    HeldFrame held;
    held.kept_for_finding = finding_starts;
    held.figures.frame = frame;
    held.figures.difference = difference ? difference->sentence : std::string();
    held.figures.solid = solid;
    held.figures.there_solid = there_solid;
    held.figures.here_json = PageFigures(here);
    held.figures.there_json = PageFigures(there);
    Hold(std::move(held));
}

void ComparePageBuilder::Hold(HeldFrame held) {
    held_.push_back(std::move(held));
    if (held_.size() > kMostHeldFrames + kMostPageFindings) Thin();
}

// Lets every other frame of the spread go, findings' first frames kept, and takes half as many from
// now on. The findings' first frames are at most kMostPageFindings, so the rest fits in the bound.
void ComparePageBuilder::Thin() {
    // With no findings, the 411th held frame (over 360 + 50) brings the counts 0 to 410 here; 0,
    // 2, ... 410 stay, 206 of them, and with stride 2 the next one taken is count 412.
    std::vector<HeldFrame> kept;
    bool take = true;
    for (HeldFrame& held : held_) {
        // Does not flip `take`, so findings' frames leave the alternation of the others
        // undisturbed.
        if (held.kept_for_finding) {
            kept.push_back(std::move(held));
            continue;
        }
        if (take) kept.push_back(std::move(held));
        take = !take;
    }
    held_ = std::move(kept);
    stride_ *= 2;
}

std::vector<int> ComparePageBuilder::HeldFrames() const {
    std::vector<int> frames;
    frames.reserve(held_.size());
    for (const HeldFrame& held : held_) frames.push_back(held.figures.frame);
    return frames;
}

std::string ComparePageBuilder::Page(const ComparisonReport& report, const ComparePageNames& names) const {
    ComparePage page;
    page.title = names.title;
    page.summary = report.SummaryLine();
    page.here_name = names.here_name;
    page.there_name = names.there_name;
    page.notes = report.NotComparedNotes();
    page.findings = findings_;
    page.tolerance = tolerance_;
    page.frames_compared = compared_;
    page.pictures_compared = pictures_compared_;
    page.frames.reserve(held_.size());
    for (const HeldFrame& held : held_) page.frames.push_back(held.figures);
    const std::vector<std::pair<int, std::string>> lines = report.FindingLines();
    // Lines are matched by a finding's first frame. The report lists a finding only once it is
    // closed, hence the need for Finish or End before this; a finding without a match gets a line
    // made from its own sentence.
    for (ComparePageFinding& finding : page.findings) {
        for (const auto& [first, line] : lines) {
            if (first == finding.frame) finding.line = line;
        }
        if (finding.line.empty())
            finding.line = "frame " + std::to_string(finding.frame) + ": " + finding.detail;
    }
    page.left_out = static_cast<long long>(lines.size()) + report.FindingsLeftOut() -
                    static_cast<long long>(page.findings.size());
    // The report compares a frame with its finding's first difference, Add with the previous
    // frame's, so the two can split frames differently and the page can hold more findings than
    // the report.
    if (page.left_out < 0) page.left_out = 0;
    return ComparisonPage(page);
}
