// The grader's command line, turned into settings or into the one line that refuses it. Pure text: no
// files are read here.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "snap/command_line/compare_options.h"
#include "snap/command_line/frame_range.h"

struct GradeSettings {
    std::vector<std::string> submissions;
    std::string out;
    int test_number = 0;
    // With hide_reference, what a learner is handed names none of the reference's calls or lines.
    ComparisonOptions comparison;
    std::optional<FrameRange> frames;  // Default: 1:360 against a scene, every saved frame otherwise.
    int jobs = 1;
    double timeout = 30;       // Seconds, for each build step and each run.
    std::string only;          // One learner, writing only their folder.
    std::optional<int> index;  // The learner at this place of the sorted class (from 0), alone.
    std::string list_file;     // Submissions, one path a line, beside those named.
    bool collect = false;
    bool sandbox = true;
    std::string build;  // The build whose objects a learner's build reuses.
};

struct GradeCommandLine {
    std::optional<GradeSettings> settings;
    int status = 0;
    std::string out;    // The help or version text.
    std::string error;  // One line, without "tovrel-grade: ".
};

// Exit statuses (exit_status.h): 0 every submission graded (whatever the grades); 2 bad command line; 3
// --collect found learners with no whole grade; 4 the grading could not run (no sandbox, no build, no
// reference); 5
// --index past the end of the class, nothing graded. A stop signal ends the grader by that signal.

GradeCommandLine ParseGradeCommandLine(const std::vector<std::string>& arguments, int cores);
