// The comparison page as one self-contained HTML file. Readable without script: the summary, the
// findings, each linking to the frame of its largest difference and its solid (#frame=F&solid=K, the
// id of the finding's section), and for each the two pictures of its first frame and of its largest
// difference side by side with their diff pictures (when pictures were compared), as PNG data: URLs. With its
// script (compare_page.js and the 3-D view, view3d.js): a frame slider marked where frames differ over the
// frames whose figures the page holds, opening at the first that differs; both pictures and the overlay that
// fades or blinks between them side by side; both scenes' solids in 3-D (the other's as wire ghosts, of what
// differs unless asked for all) and the chosen solid's two chains side by side, each with its steps and each
// call's origin. The Content-Security-Policy allows the page's own style and scripts, by their digests, and
// data: images only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One frame's pictures, here, there and the diff picture, as PNG files.
struct ComparePagePictures {
    int frame = 0;
    std::vector<std::uint8_t> here_png;
    std::vector<std::uint8_t> there_png;
    std::vector<std::uint8_t> diff_png;
};

struct ComparePageFinding {
    std::string line;  // The finding's line of the text report.
    int frame = 0;     // Its first frame.
    int solid = 0;     // The solid it is about, here and there, from 1; 0 when it is not a solid's.
    int there_solid = 0;
    std::string detail;  // The first frame's difference.
    int last_frame = 0;
    int largest_frame = 0;  // The frame of its largest difference (its first, for a finding of one).
    std::string largest_detail;
    // The pictures of its first frame, then of its largest difference's when that is another frame;
    // none when no pictures were compared.
    std::vector<ComparePagePictures> pictures;
};

// A compared frame whose figures the page holds, for its script.
struct ComparePageFrame {
    int frame = 0;
    std::string difference;  // Its first difference; empty when it agrees.
    int solid = 0;           // The solid that difference is about, here and there; 0 for none.
    int there_solid = 0;
    // Both frames' reports as JSON documents, as ReportJson writes them less what the page does not
    // show (the scene's printing).
    std::string here_json;
    std::string there_json;
};

struct ComparePage {
    std::string title;    // "Scene 10 against scene 6".
    std::string summary;  // The report's summary line.
    std::string here_name;
    std::string there_name;
    std::vector<std::string> notes;  // What was not compared, one sentence each.
    std::vector<ComparePageFinding> findings;
    long long left_out = 0;                // Findings beyond those the page holds.
    std::vector<ComparePageFrame> frames;  // In the order compared.
    long long frames_compared = 0;         // All of them, held or not.
    double tolerance = 1e-4;               // Within which two chains' arguments agree.
    bool pictures_compared = false;        // Against a scene; saved figures have no pictures.
};

std::string ComparisonPage(const ComparePage& page);

// The comparison page's Content-Security-Policy.
std::string ComparePagePolicy();

// The deep link's fragment of a frame and a solid, without its "#": "frame=3&solid=2", "frame=3".
std::string CompareLink(int frame, int solid);
