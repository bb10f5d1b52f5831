// The comparison's options on a command line, declared once for both tools: each option's name, the
// name of its value and its help, in one order; what was given, for ReadComparisonRules to read. The
// rules that tie them to a tool's other options (what they need, what they exclude) stay with each tool.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "snap/command_line/compare_options.h"

// The options CLI11 made: whether one was given, and what a tool's rules tie to it.
struct ComparisonOptionHandles {
    CLI::Option* against = nullptr;
    CLI::Option* tolerance = nullptr;
    CLI::Option* pixel_tolerance = nullptr;
    CLI::Option* pixel_specks = nullptr;
    CLI::Option* any_order = nullptr;
    CLI::Option* accept_frame_shift = nullptr;
    CLI::Option* every_frame = nullptr;
    CLI::Option* hide_reference = nullptr;
};

// The comparison's options as a command line gives them, nothing read yet: the texts as written, and
// the four flags already in `flags` (whose other fields keep their defaults).
struct GivenComparison {
    std::string against;
    std::string tolerance;
    std::string pixel_tolerance;
    std::string pixel_specks;
    ComparisonOptions flags;
    ComparisonOptionHandles options;

    // The rules' texts for ReadComparisonRules: each option given has its text, an empty one too.
    ComparisonRuleTexts RuleTexts() const;
};

// Adds --against, --tolerance, --pixel-tolerance, --pixel-specks, --any-order, --accept-frame-shift,
// --every-frame and --hide-reference to `app`, in that order, bound to *given.
void DeclareComparisonOptions(CLI::App& app, GivenComparison& given);
