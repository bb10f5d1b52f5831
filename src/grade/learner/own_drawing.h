// A finding of a learner's own that the comparison with the reference cannot make: solids drawn by
// the lines of another scene's function (slot 10 calling Display6 draws scene 6's pixels and figures).
#pragma once

#include <optional>
#include <string>

// "slot 10's solids are drawn by the lines of Display6 (lines 133 to 143)" when a call of a solid's
// chain in the figures (as saved figures hold them) comes from a line of another scene's function of
// `source`, the learner's display.cpp; nothing otherwise.
std::optional<std::string> DrawnByAnotherScene(const std::string& figures_document, const std::string& source,
                                               int test_number);
