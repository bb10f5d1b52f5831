/*
 * Registers the comparison's options with a CLI11 app and, once the app has parsed, hands the
 * numeric ones on as optional texts. DeclareComparisonOptions binds each option to a field of
 * GivenComparison and keeps its handle there; RuleTexts asks those handles what was given. The
 * order is therefore declare, parse, then RuleTexts. Numbers are bound as strings, so their range
 * checks and wording stay with ReadComparisonRules.
 */
#include "snap/command_line/compare_flags.h"

#include <optional>

namespace {

// The option's count decides, not the text: an empty text that was given must reach the parser and
// be refused, while an option left out yields nothing and keeps its default.
std::optional<std::string> TextIfGiven(const CLI::Option* option, const std::string& text) {
    return option->count() > 0 ? std::optional<std::string>(text) : std::nullopt;
}

}  // namespace

// One wording for each option, true of both tools: "the frames" are the scene's (tovrel-snap's
// test_num, a learner's in tovrel-grade), "M or FILE.json" what they are compared with.
void DeclareComparisonOptions(CLI::App& app, GivenComparison& given) {
    // CLI11 keeps references to the fields bound below and writes them during the parse, so
    // `given` must stay alive and in place until then.
    ComparisonOptionHandles& options = given.options;
    options.against = app.add_option("--against", given.against,
                                     "Compare the frames, every figure of the report and pixel by pixel, "
                                     "with scene M or with the figures saved in FILE.json by tovrel-snap "
                                     "--explain --json")
                          ->option_text("M|FILE.json");
    options.tolerance = app.add_option("--tolerance", given.tolerance,
                                       "With --against: the largest difference of a matrix element, size or "
                                       "colour that agrees (default 1e-4)")
                            ->option_text("T");
    options.pixel_tolerance = app.add_option("--pixel-tolerance", given.pixel_tolerance,
                                             "With --against M: the largest difference per colour channel, 0 "
                                             "to 255, of pixels that agree (default 0)")
                                  ->option_text("P");
    options.pixel_specks =
        app.add_option("--pixel-specks", given.pixel_specks,
                       "With --against M: how many differing pixels may stand alone, or two together, "
                       "without counting, as two drawings of one edge round apart: a frame differs when 3 "
                       "or more touching pixels differ or more than N stand alone (default 10; 0 counts "
                       "every one)")
            ->option_text("N");
    // The four flags are bound straight into a ComparisonOptions, as a flag has no text that could
    // be refused later.
    ComparisonOptions& flags = given.flags;
    options.any_order = app.add_flag("--any-order", flags.any_order,
                                     "With --against: match each frame's solids as a set, in any order");
    options.accept_frame_shift =
        app.add_flag("--accept-frame-shift", flags.accept_frame_shift,
                     "With --against: a frame that matches the next frame of M or FILE.json agrees (an "
                     "animation one frame ahead)");
    options.every_frame = app.add_flag("--every-frame", flags.every_frame,
                                       "With --against: a line of the text report for each differing frame "
                                       "rather than one for each finding");
    options.hide_reference =
        app.add_flag("--hide-reference", flags.hide_reference,
                     "With --against: leave the calls, source lines and checks' details of M or FILE.json "
                     "out of the reports and the page, as for handing them to a learner: a finding names "
                     "the tested scene's own call only");
}

ComparisonRuleTexts GivenComparison::RuleTexts() const {
    // The braces fill ComparisonRuleTexts by position, and its three fields have one type:
    // swapping two here would still compile and would apply one rule's number to another.
    return {TextIfGiven(options.tolerance, tolerance), TextIfGiven(options.pixel_tolerance, pixel_tolerance),
            TextIfGiven(options.pixel_specks, pixel_specks)};
}
