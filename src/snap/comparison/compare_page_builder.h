// What a comparison's page shows, gathered as the frames are compared: for each finding, its first
// frame's difference and the frame of its largest difference (where its numbers, or its pixels, are
// farthest apart, as the report has it) and, when pictures were drawn, both frames' two pictures and
// diff pictures; and the figures of both sides for the page's slider, 3-D view and chains. The
// figures are held for at most kMostHeldFrames frames besides the findings' own: past that, every
// other frame held is let go (never a finding's first or largest) and from then on only every second
// frame is taken, and so on, so that the page and the memory it takes stay bounded however many
// frames are compared. Only the open finding's largest pictures are held undecoded, one pair.
// `tovrel-snap --against --html` and the grader's page of a learner both build their page with it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "snap/comparison/compare_report.h"
#include "snap/comparison/frame_comparison.h"
#include "snap/image/image.h"
#include "snap/page/compare_page.h"
#include "snap/report/frame_report.h"

struct ComparePageNames {
    std::string title;       // "Scene 10 against scene 6".
    std::string here_name;   // "scene 10".
    std::string there_name;  // "scene 6", "arm.json".
};

class ComparePageBuilder {
public:
    explicit ComparePageBuilder(const PixelRule& pixel_rule) : pixel_rule_(pixel_rule) {}

    // The tolerance within which two chains' arguments agree, for marking their first difference;
    // 1e-4, the comparison's own default, unless set.
    void SetTolerance(double tolerance) { tolerance_ = tolerance; }

    // One compared frame, in the order compared: its first difference (nothing when it agrees), the
    // figures on both sides, and both pictures when they were drawn (null otherwise).
    void Add(int frame, const std::optional<Difference>& difference, const FrameReport& here,
             const FrameReport& there, const Image* here_picture, const Image* there_picture);

    // The whole page, once the report is finished (or ended): its summary, notes and finding lines.
    std::string Page(const ComparisonReport& report, const ComparePageNames& names) const;

    // Pictures were compared, whether or not any were handed to Add: a run whose frames all agree
    // hands none and still compared pixels.
    void SetPicturesCompared() { pictures_compared_ = true; }

    // The frames whose figures the page will hold, in the order compared.
    std::vector<int> HeldFrames() const;

    static constexpr std::size_t kMostPageFindings = 50;
    static constexpr std::size_t kMostHeldFrames = 360;

private:
    struct HeldFrame {
        ComparePageFrame figures;
        long long count = 0;            // Frames compared before it.
        bool kept_for_finding = false;  // A finding's first or largest frame: never let go.
    };
    // The finding still going on: its largest difference so far and that frame's pictures.
    struct OpenFinding {
        double gap = -1.0;
        std::optional<Image> here;
        std::optional<Image> there;
        std::array<std::uint8_t, 3> here_background{};
        std::array<std::uint8_t, 3> there_background{};
    };

    void Hold(HeldFrame held);
    void Thin();
    void GrowOpenFinding(int frame, const Difference& difference, const FrameReport& here,
                         const FrameReport& there, const Image* here_picture, const Image* there_picture);
    void LetGoOfLargest(int frame);
    void CloseFinding();
    ComparePagePictures Pictures(int frame, const Image& here_picture, const Image& there_picture,
                                 const std::array<std::uint8_t, 3>& here_background,
                                 const std::array<std::uint8_t, 3>& there_background) const;

    PixelRule pixel_rule_;
    double tolerance_ = 1e-4;
    std::optional<Difference> finding_start_;  // The first difference of the finding still open.
    std::vector<ComparePageFinding> findings_;
    std::optional<OpenFinding> open_;  // Of findings_.back(), while it goes on.
    std::vector<HeldFrame> held_;
    long long compared_ = 0;
    bool pictures_compared_ = false;
    long long stride_ = 1;  // Frames are held when their count since the first is a multiple of it.
};
