// Two findings of a learner's own that the comparison with the reference cannot make: solids drawn by
// the lines of another scene's function (slot 10 calling Display6 draws scene 6's pixels and figures),
// and pictures written by the run that are not what the screen showed (the run's files forged).
#pragma once

#include <optional>
#include <string>
#include <vector>

// "slot 10's solids are drawn by the lines of Display6 (lines 133 to 143)" when a call of a solid's
// chain in the figures (as saved figures hold them) comes from a line of another scene's function of
// `source`, the learner's display.cpp; nothing otherwise.
std::optional<std::string> DrawnByAnotherScene(const std::string& figures_document, const std::string& source,
                                               int slot);

// The first of `frames` whose picture the run wrote in `written` (a folder inside the learner's
// `scratch`, read through no link) is not the one the grader took from the screen into `on_screen`
// (both N.png); 0 when every picture taken matches. A frame the grader
// took no picture of is left to the comparison.
int FirstPictureNotOnScreen(const std::string& scratch, const std::string& written,
                            const std::string& on_screen, const std::vector<int>& frames);
