/*
 * Gathers what the page needs as frames are compared, then assembles it on request. Each frame
 * goes through Add, which starts, extends or closes a finding and then decides whether the frame's
 * figures are held. While open_ has a value it describes findings_.back(), and CloseFinding
 * encodes the pictures waiting there. Which frames stay in held_ depends on stride_ and on each
 * frame's kept_for_finding flag, so Add, LetGoOfLargest, Hold and Thin must treat both alike. Page
 * fills a separate ComparePage and leaves the gathered state unchanged.
 */
#include "snap/comparison/compare_page_builder.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

#include "snap/image/png_writer.h"
#include "snap/report/report_format.h"

namespace {

using Json = nlohmann::ordered_json;

// A frame's report as the page's script reads it: what the scene printed, which the page does not
// show and which can run to megabytes, left out; each chain entry's matrix after it cut down to where
// it leaves the solid's origin, but for the solid the frame's difference is about (`stepped`, from 1),
// whose chain the page can step through.
std::string PageFigures(const FrameReport& report, int stepped) {
    // With exceptions off, unreadable text gives a discarded value, and the page gets an empty
    // list of solids instead of a throw.
    Json figures = Json::parse(ReportJson(report), nullptr, false);
    if (figures.is_discarded()) return "{\"solids\":[]}";
    figures.erase("printed");
    if (!figures.contains("solids")) figures["solids"] = Json::array();
    int number = 0;
    for (Json& solid : figures["solids"]) {
        // Counted before the skip below, so a solid without a chain still takes up its number and
        // `stepped` keeps pointing at the right one.
        ++number;
        if (!solid.contains("chain") || !solid["chain"].is_array()) continue;
        for (Json& entry : solid["chain"]) {
            const Json after = entry.contains("after") ? entry["after"] : Json();
            // In sixteen numbers written row by row, indices 3, 7 and 11 end the first three rows:
            // the translation, which is where the origin lands.
            if (after.is_array() && after.size() == 16) entry["origin"] = {after[3], after[7], after[11]};
            // A `stepped` of 0, as for a frame that agrees, matches no solid, so every matrix is
            // dropped.
            if (number != stepped) entry.erase("after");
        }
    }
    // Bytes that are not valid UTF-8 are replaced; the library's default handler would throw on
    // them.
    return figures.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// An image without pixel data counts as no picture, so it is never encoded or stored for a
// finding.
bool Pictured(const Image* here, const Image* there) {
    return here != nullptr && there != nullptr && !here->rgb.empty() && !there->rgb.empty();
}

}  // namespace

// The diff picture needs both backgrounds as well as the pixels, which is why OpenFinding stores
// them beside its images.
ComparePagePictures ComparePageBuilder::Pictures(int frame, const Image& here_picture,
                                                 const Image& there_picture,
                                                 const std::array<std::uint8_t, 3>& here_background,
                                                 const std::array<std::uint8_t, 3>& there_background) const {
    ComparePagePictures pictures;
    pictures.frame = frame;
    pictures.here_png = EncodePng(here_picture);
    pictures.there_png = EncodePng(there_picture);
    pictures.diff_png =
        EncodePng(DiffPicture(here_picture, there_picture, pixel_rule_, here_background, there_background));
    return pictures;
}

void ComparePageBuilder::Add(int frame, const std::optional<Difference>& difference, const FrameReport& here,
                             const FrameReport& there, const Image* here_picture,
                             const Image* there_picture) {
    // Grouped into findings as the comparison's report groups them.
    const FindingStep step = NextFindingStep(finding_start_ ? &*finding_start_ : nullptr, difference);
    const bool goes_on = step == FindingStep::kGoesOn;
    if (step == FindingStep::kEnds) {
        CloseFinding();
        // Assigned for an agreeing frame too: the empty value then makes the next call pass null,
        // meaning that no finding is under way.
        finding_start_ = difference;
    }
    // Once kMostPageFindings are stored, finding_start_ still follows the grouping but open_ stays
    // empty. The open_ checks below then keep frames of later findings from changing the last
    // stored one.
    const bool finding_starts =
        difference && step == FindingStep::kEnds && findings_.size() < kMostPageFindings;
    const int solid = difference ? difference->solid : 0;
    // A difference without a number of its own for the other side is taken to concern the same
    // solid number there.
    const int there_solid = difference && difference->there_solid > 0 ? difference->there_solid : solid;
    const bool pictured = Pictured(here_picture, there_picture);
    bool largest = false;  // This frame is its finding's largest difference so far.
    if (finding_starts) {
        ComparePageFinding finding;
        finding.frame = frame;
        finding.solid = solid;
        finding.there_solid = there_solid;
        finding.detail = difference->sentence;
        finding.last_frame = frame;
        finding.largest_frame = frame;
        finding.largest_detail = difference->sentence;
        if (pictured)
            finding.pictures.push_back(
                Pictures(frame, *here_picture, *there_picture, BackgroundOf(here), BackgroundOf(there)));
        findings_.push_back(std::move(finding));
        open_ = OpenFinding{};
        open_->gap = DifferenceGap(*difference);
    } else if (goes_on && open_) {
        findings_.back().last_frame = frame;
    }
    // Strictly greater, so among equal gaps the earliest frame stays the largest.
    if (goes_on && open_ && DifferenceGap(*difference) > open_->gap) {
        ComparePageFinding& finding = findings_.back();
        // The finding's first frame is exempt: it stays held even after a later frame outgrows it.
        if (finding.largest_frame != finding.frame) LetGoOfLargest(finding.largest_frame);
        finding.largest_frame = frame;
        finding.largest_detail = difference->sentence;
        open_->gap = DifferenceGap(*difference);
        // Cleared even when this frame has no pictures, or an older frame's images would be shown
        // under the new largest_frame.
        open_->here.reset();
        open_->there.reset();
        if (pictured) {
            open_->here = *here_picture;
            open_->there = *there_picture;
            open_->here_background = BackgroundOf(here);
            open_->there_background = BackgroundOf(there);
        }
        largest = true;
    }
    if (here_picture != nullptr && there_picture != nullptr) pictures_compared_ = true;
    // Counts from 0, so the first frame compared fits any stride.
    const long long count = compared_++;
    const bool kept = finding_starts || largest;
    // A finding's first or largest frame is held whatever its count; the others must fall on the
    // stride.
    if (!kept && count % stride_ != 0) return;
    HeldFrame held;
    held.count = count;
    held.kept_for_finding = kept;
    held.figures.frame = frame;
    held.figures.difference = difference ? difference->sentence : std::string();
    held.figures.solid = solid;
    held.figures.there_solid = there_solid;
    held.figures.here_json = PageFigures(here, solid);
    held.figures.there_json = PageFigures(there, there_solid);
    Hold(std::move(held));
}

// The open finding's largest pictures, once it is known no later frame of it differs more.
void ComparePageBuilder::CloseFinding() {
    if (!open_) return;
    ComparePageFinding& finding = findings_.back();
    // When the largest frame is also the first, its pictures were encoded as the finding started,
    // and a second set would repeat them.
    if (finding.largest_frame != finding.frame && open_->here && open_->there) {
        finding.pictures.push_back(Pictures(finding.largest_frame, *open_->here, *open_->there,
                                            open_->here_background, open_->there_background));
    }
    open_.reset();
}

// A frame held as its finding's largest difference that a later one outgrew: kept only if the spread
// would have taken it.
void ComparePageBuilder::LetGoOfLargest(int frame) {
    const auto held = std::find_if(held_.rbegin(), held_.rend(), [frame](const HeldFrame& candidate) {
        return candidate.figures.frame == frame;
    });
    if (held == held_.rend()) return;
    held->kept_for_finding = false;
    // Judged by the present stride, which may have grown since the frame was held: with a stride
    // of 4, count 6 goes and count 8 stays. Taking base() of the next reverse iterator gives the
    // forward iterator to this same element, as erase needs.
    if (held->count % stride_ != 0) held_.erase(std::next(held).base());
}

void ComparePageBuilder::Hold(HeldFrame held) {
    held_.push_back(std::move(held));
    // Findings' frames are left out of the count, so they cannot push the spread into thinning.
    const auto spread = std::count_if(held_.begin(), held_.end(),
                                      [](const HeldFrame& frame) { return !frame.kept_for_finding; });
    if (static_cast<std::size_t>(spread) > kMostHeldFrames) Thin();
}

// Lets every other frame of the spread go, findings' own frames kept, and takes half as many from
// now on. The findings' frames are at most twice kMostPageFindings, beside the spread's bound.
void ComparePageBuilder::Thin() {
    std::vector<HeldFrame> kept;
    // Only spread frames flip this, and the first of them survives. With no finding frames among
    // them, counts 0 to 360 overflow the limit and 0, 2, 4 and so on to 360 remain, 181 frames;
    // the stride becomes 2 and count 362 is the next taken.
    bool take = true;
    for (HeldFrame& held : held_) {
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
    // A copy: the pictures and lines added below go into the page alone, so a second call does not
    // add them twice.
    page.findings = findings_;
    page.tolerance = tolerance_;
    page.frames_compared = compared_;
    page.pictures_compared = pictures_compared_;
    // A run that ended during a finding: its largest so far.
    if (open_ && open_->here && open_->there && findings_.back().largest_frame != findings_.back().frame) {
        page.findings.back().pictures.push_back(Pictures(findings_.back().largest_frame, *open_->here,
                                                         *open_->there, open_->here_background,
                                                         open_->there_background));
    }
    page.frames.reserve(held_.size());
    for (const HeldFrame& held : held_) page.frames.push_back(held.figures);
    const std::vector<std::pair<int, std::string>> lines = report.FindingLines();
    for (ComparePageFinding& finding : page.findings) {
        // The two sides share no index, so a finding is matched to its line by its first frame.
        // One without a line, such as a finding the report has not closed yet, falls back to its
        // own first sentence.
        for (const auto& [first, line] : lines) {
            if (first == finding.frame) finding.line = line;
        }
        if (finding.line.empty())
            finding.line = "frame " + std::to_string(finding.frame) + ": " + finding.detail;
    }
    // The report's total is its lines plus those it only counted. If that makes 70 and the page
    // holds 50, 20 are left out.
    page.left_out = static_cast<long long>(lines.size()) + report.FindingsLeftOut() -
                    static_cast<long long>(page.findings.size());
    // The page can hold a finding the report has not closed, which would make this negative.
    if (page.left_out < 0) page.left_out = 0;
    return ComparisonPage(page);
}
