// A learner's report page and thumbnail, made in the grader from what their one run left: the frames
// of their figures that came whole, each with its picture (against a scene the screen's, taken by the
// grader; else the run's own files, reached through no link). A run that ended early gets the page of
// the frames before it; no scene is run again here.
#pragma once

#include <optional>
#include <string>
#include <vector>

// Where frame N's picture is: `inside`/N.png below `folder`, read as learner_files.h reads.
struct PagePictures {
    std::string folder;
    std::string inside;
};

struct LearnerPage {
    std::string page;        // The report page, as tovrel-snap --html writes it; empty for none.
    std::vector<int> shown;  // Its frames, rising: the figures' frames up to the first without a picture.
};

// The page of the frames of `figures` (the {"frames": [...]} document the grader kept of the run).
LearnerPage BuildLearnerPage(const std::string& figures, const std::vector<int>& frames,
                             const PagePictures& pictures);

// A small looping picture of frame `frame`, 0.2 of its size, written to `path`; false when the
// frame has no picture or it cannot be written.
bool WriteLearnerThumbnail(const PagePictures& pictures, int frame, const std::string& path);
