// The comparison page as one self-contained HTML file with no script: the summary, the findings, each
// linking to its frame, and for each the frame's two pictures side by side with its diff picture
// (when pictures were compared), as PNG data: URLs under a Content-Security-Policy that allows the
// page's own style and data: images only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ComparePageFinding {
    std::string line;    // The finding's line of the text report.
    int frame = 0;       // The frame it shows: its first.
    std::string detail;  // That frame's difference.
    // That frame's pictures, here, there and the diff picture; empty when none were compared.
    std::vector<std::uint8_t> here_png;
    std::vector<std::uint8_t> there_png;
    std::vector<std::uint8_t> diff_png;
};

struct ComparePage {
    std::string title;    // "Scene 10 against scene 6".
    std::string summary;  // The report's summary line.
    std::string here_name;
    std::string there_name;
    std::vector<std::string> notes;  // What was not compared, one sentence each.
    std::vector<ComparePageFinding> findings;
    long long left_out = 0;  // Findings beyond those the page holds.
};

std::string ComparisonPage(const ComparePage& page);

// The comparison page's Content-Security-Policy.
std::string ComparePagePolicy();
