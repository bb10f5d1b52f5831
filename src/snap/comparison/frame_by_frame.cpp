/*
 * Takes the two reports of a frame through its figures, its pixels and a check for a scene one
 * frame ahead, and hands the verdict to the page and the reports. A caller starts with Figures,
 * lets the later steps amend that same verdict, and records it last. The settings and the pixel
 * rule are set once, at construction, so all frames are judged alike. The choice of the frame to
 * mark keeps copies of its two pictures, so that they can be drawn once the loop has moved on.
 */
#include "snap/comparison/frame_by_frame.h"

#include <utility>

#include "snap/comparison/hidden_reference.h"

FrameByFrame::FrameByFrame(const ComparisonOptions& options, const std::string& there_title,
                           ComparePageBuilder* page, std::vector<ComparisonReport*> reports)
    : settings_{options, "in " + there_title, there_title},
      pixel_rule_{options.pixel_tolerance, options.pixel_specks},
      page_(page),
      reports_(std::move(reports)) {
    if (page_ != nullptr) page_->SetTolerance(options.tolerance);
}

FrameVerdict FrameByFrame::Figures(const FrameReport& here, const FrameReport& there) const {
    FrameVerdict verdict = CompareReports(here, there, settings_);
    if (verdict.difference && settings_.options.hide_reference)
        HideReference(*verdict.difference, here, settings_.there_name);
    return verdict;
}

void FrameByFrame::AddPixels(FrameVerdict& verdict, const PixelComparison& pixels) {
    // A difference in the figures stands: pixels only fill an empty verdict, and it stays empty
    // when none differ.
    if (!verdict.difference) verdict.difference = PixelDifference(pixels);
}

void FrameByFrame::AddFrameShift(FrameVerdict& verdict, const FrameReport& here,
                                 const FrameAfter& after) const {
    verdict.difference = WithFrameShift(verdict.difference, here, after, settings_, pixel_rule_);
}

void FrameByFrame::Record(int frame, const FrameVerdict& verdict, const FrameReport& here,
                          const FrameReport& there, const Image* here_picture, const Image* there_picture) {
    if (page_ != nullptr && settings_.options.hide_reference) {
        page_->Add(frame, verdict.difference, here, WithoutReferenceCode(there), here_picture, there_picture);
    } else if (page_ != nullptr) {
        page_->Add(frame, verdict.difference, here, there, here_picture, there_picture);
    }
    for (ComparisonReport* report : reports_) report->Add(frame, verdict.difference, verdict.not_compared);
}

void DiffFrameChoice::Offer(long long differing, const FrameReport& here, const FrameReport& there,
                            const Image& here_picture, const Image& there_picture) {
    // With no frame asked for, a tie keeps the earlier frame: after 40 pixels another 40 changes
    // nothing, 41 replaces it.
    if (!Wants(here.frame, differing)) return;
    frame_ = here.frame;
    pixels_ = differing;
    here_ = here_picture;
    there_ = there_picture;
    here_background_ = BackgroundOf(here);
    there_background_ = BackgroundOf(there);
}

Image DiffFrameChoice::Picture(const PixelRule& rule) const {
    return DiffPicture(here_, there_, rule, here_background_, there_background_);
}
