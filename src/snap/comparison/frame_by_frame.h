// The steps every compared frame takes, in both tools' loops over frames: its figures compared (the
// reference's code hidden when asked), then its pixels where pictures are compared, then a scene one
// frame ahead, then the frame added to the page and to each report. The loops differ only in how they
// get the two sides' figures and pictures.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "snap/command_line/compare_options.h"
#include "snap/comparison/compare_page_builder.h"
#include "snap/comparison/compare_report.h"
#include "snap/comparison/frame_comparison.h"
#include "snap/comparison/frame_shift.h"
#include "snap/image/image.h"
#include "snap/report/frame_report.h"

class FrameByFrame {
public:
    // `there_title` is what the frames are compared with: "scene 6", "expected.json". Each frame is
    // added to `page` when given and to each of `reports`, which must outlive this.
    FrameByFrame(const ComparisonOptions& options, const std::string& there_title, ComparePageBuilder* page,
                 std::vector<ComparisonReport*> reports);

    const ComparisonSettings& Settings() const { return settings_; }
    const PixelRule& Pixels() const { return pixel_rule_; }

    // The first difference of the two frames' figures.
    FrameVerdict Figures(const FrameReport& here, const FrameReport& there) const;
    // The frame's pixels decide a frame whose figures agree.
    static void AddPixels(FrameVerdict& verdict, const PixelComparison& pixels);
    // A frame that agrees with the frame after it there.
    void AddFrameShift(FrameVerdict& verdict, const FrameReport& here, const FrameAfter& after) const;
    // The frame on the page, with both pictures when they are to be shown (null otherwise), and in
    // each report.
    void Record(int frame, const FrameVerdict& verdict, const FrameReport& here, const FrameReport& there,
                const Image* here_picture, const Image* there_picture);

private:
    ComparisonSettings settings_;
    PixelRule pixel_rule_;
    ComparePageBuilder* page_;
    std::vector<ComparisonReport*> reports_;
};
