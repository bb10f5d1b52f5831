// The report page as one self-contained HTML file: the first frame's picture, rectangles, table of
// solids and checks written out as plain HTML, every frame's report as the tool's own JSON and every
// picture as a PNG data: URL for the page's script, and a Content-Security-Policy that allows nothing
// but the page's own style and scripts (by their digests) and data: images.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Its members move without throwing, which the exception check cannot see in nlohmann's json.
struct PageFrame {                        // NOLINT(bugprone-exception-escape)
    nlohmann::ordered_json report;        // The frame's report, as ReportJson writes it.
    std::string report_text;              // The same report as ReportText writes it (the first frame's only).
    std::vector<std::uint8_t> png;        // The frame's exact picture.
    std::size_t solids_left_out = 0;      // Solids the frame drew past those its report here holds.
    std::size_t primitives_left_out = 0;  // Likewise its glBegin/glEnd blocks.
};

// A page holds at most this many solids of one frame, and this many over all its frames: a page of
// N frames holds the first min(kPageSolidsPerFrame, kPageSolids / N) solids of each frame (at least
// one) and says of each frame how many it left out; likewise of its glBegin/glEnd blocks. That keeps
// the page's file, the tool's memory and the browser's bounded for a scene that draws any number.
inline constexpr std::size_t kPageSolidsPerFrame = 1000;
inline constexpr std::size_t kPageSolids = 100000;

// How many solids of each frame a page of this many frames holds.
std::size_t PageSolidsPerFrame(std::size_t frame_count);

// The page, built a frame at a time: the first frame is kept whole for the page's plain HTML, the
// others only as the report's JSON text and the picture's data: URL the page embeds.
class ReportPageBuilder {
public:
    explicit ReportPageBuilder(std::size_t frame_count);
    // A frame's solids past what the page holds are left out here (and counted).
    void Add(const PageFrame& frame);
    // Needs at least one frame added.
    std::string Page() const;

private:
    std::size_t solids_per_frame_;
    std::size_t added_ = 0;
    PageFrame first_{};
    nlohmann::ordered_json second_frame_;  // The number of the second frame, for the range's step.
    nlohmann::ordered_json last_frame_;
    std::string reports_json_;   // The reports, each as script-safe JSON, comma-separated.
    std::string pictures_json_;  // Their pictures' data: URLs as JSON strings, the first one empty.
};

// Needs at least one frame.
std::string ReportPage(const std::vector<PageFrame>& frames);

// The page's Content-Security-Policy.
std::string PagePolicy();
