// What a comparison's page shows, gathered as the frames are compared: for each finding, its first
// frame's difference and, when pictures were drawn, that frame's two pictures and its diff picture.
// `tovrel-snap --against --html` and the grader's page of a learner both build their page with it.
#pragma once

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

    // One compared frame, in the order compared: its first difference (nothing when it agrees), the
    // figures on both sides, and both pictures when they were drawn (null otherwise).
    void Add(int frame, const std::optional<Difference>& difference, const FrameReport& here,
             const FrameReport& there, const Image* here_picture, const Image* there_picture);

    // The whole page, once the report is finished (or ended): its summary, notes and finding lines.
    std::string Page(const ComparisonReport& report, const ComparePageNames& names) const;

private:
    static constexpr std::size_t kMostPageFindings = 50;

    int pixel_tolerance_;
    std::optional<Difference> previous_;
    std::vector<ComparePageFinding> findings_;
};
