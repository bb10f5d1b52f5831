// The report page as one self-contained HTML file: the first frame's picture, rectangles, table of
// solids and checks written out as plain HTML, every frame's report as the tool's own JSON and every
// picture as a PNG data: URL for the page's script, and a Content-Security-Policy that allows nothing
// but the page's own style and scripts (by their digests) and data: images.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

struct PageFrame {
    nlohmann::ordered_json report;  // The frame's report, as ReportJson writes it.
    std::string report_text;        // The same report as ReportText writes it.
    std::vector<std::uint8_t> png;  // The frame's exact picture.
};

// Needs at least one frame.
std::string ReportPage(const std::vector<PageFrame>& frames);

// The page's Content-Security-Policy.
std::string PagePolicy();
