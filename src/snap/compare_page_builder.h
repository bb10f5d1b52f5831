// What a comparison's page shows, gathered as the frames are compared: for each finding, its first
// frame's difference and, when pictures were drawn, that frame's two pictures and its diff picture;
// and the figures of both sides for the page's slider, 3-D view and chains. The figures are held for
// at most kMostHeldFrames frames: past that, every other frame held is let go (never a finding's
// first) and from then on only every second frame is taken, and so on, so that the page and the
// memory it takes stay bounded however many frames are compared.
// `tovrel-snap --against --html` and the grader's page of a learner both build their page with it.
#pragma once

#include <cstddef>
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
    explicit ComparePageBuilder(int pixel_tolerance) : pixel_tolerance_(pixel_tolerance) {}

    // The tolerance within which two chains' arguments agree, for marking their first difference;
    // 1e-4, the comparison's own default, unless set.
    void SetTolerance(double tolerance) { tolerance_ = tolerance; }

    // One compared frame, in the order compared: its first difference (nothing when it agrees), the
    // figures on both sides, and both pictures when they were drawn (null otherwise).
    void Add(int frame, const std::optional<Difference>& difference, const FrameReport& here,
             const FrameReport& there, const Image* here_picture, const Image* there_picture);

    // The whole page, once the report is finished (or ended): its summary, notes and finding lines.
    std::string Page(const ComparisonReport& report, const ComparePageNames& names) const;

    // The frames whose figures the page will hold, in the order compared.
    std::vector<int> HeldFrames() const;

    static constexpr std::size_t kMostPageFindings = 50;
    static constexpr std::size_t kMostHeldFrames = 360;

private:
    struct HeldFrame {
        ComparePageFrame figures;
        bool kept_for_finding = false;  // A finding's first frame: never let go.
    };

    void Hold(HeldFrame held);
    void Thin();

    int pixel_tolerance_;
    double tolerance_ = 1e-4;
    std::optional<Difference> previous_;
    std::vector<ComparePageFinding> findings_;
    std::vector<HeldFrame> held_;
    long long compared_ = 0;
    bool pictures_compared_ = false;
    long long stride_ = 1;  // Frames are held when their count since the first is a multiple of it.
};
