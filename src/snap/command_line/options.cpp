/*
 * Turns argv into one CommandLine: a request to run, a text to print, a mistake code to explain,
 * or a refusal with its status. ParseCommandLine declares the options and their rules, lets CLI11
 * fill a GivenOptions with raw texts, and only then converts. ModeOf picks a single mode,
 * ConvertFrames reads the frames, and the mode's own conversion from kConversions fills in the
 * rest. Conversions return a reason to refuse, or nothing, and the first reason ends the work.
 */
#include "snap/command_line/options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "exit_status.h"
#include "snap/command_line/compare_flags.h"
#include "snap/command_line/compare_options.h"
#include "snap/command_line/decimal_text.h"
#include "snap/command_line/help_format.h"
#include "snap/command_line/quoted_text.h"
#include "tovrel.h"
#include "tovrel_version.h"

namespace {

constexpr char kDescription[] =
    "Writes frames of a Tovrel scene as pictures, headless: frame N as a PNG, or a range of frames as a "
    "looping animated GIF at 33 frames a second (3 hundredths of a second each). The scene is chosen from "
    "<test_num> exactly as tovrel chooses it. Without a usable $DISPLAY the frames are drawn on a private "
    "Xvfb. --explain reports what frames drew; --annotate draws each solid's rectangle, number and axes "
    "over the picture; --html writes a report page to open in a browser; --against compares frames with "
    "another scene's, or with figures saved earlier; --steps shows one solid's chain call by call as a "
    "GIF.\n\n"
    "Exit status: 0 written (with --explain, every check passed; with --against, every compared frame "
    "agrees); 1 nothing to write (the scene draws nothing, as open slots 8, 10 to 21 do, or a frame asked "
    "for never swapped); 2 bad input (the line on standard error says which); 3 with --explain, a check "
    "of a frame failed (the report is still complete), with --against, a compared frame differs; 4 "
    "cannot render or write (no display and no Xvfb, a failed X server or GL, a write error, standard output "
    "that cannot be written); 5 the "
    "scene's code ended the run (exit(), a crash or an exception, named with its frame); 128 + the "
    "signal when interrupted (129 SIGHUP, 130 SIGINT, 131 SIGQUIT, 141 SIGPIPE, 143 SIGTERM, ...).";

// Thrown by --why's callback to end the parse at once.
struct WhyAsked {
    // The code as typed; nothing here checks that such a mistake exists. ParseCommandLine passes
    // it on in `why`.
    std::string code;
};

// Whether the command line asks for a steps GIF, with which --why is no question of its own but says
// which mistake's correction to draw.
bool AsksForSteps(int argc, const char* const* argv) {
    // Looks at the raw arguments because the answer decides how --why is declared, which happens
    // before the parse. It skips the program name and stops at "--", after which arguments are no
    // longer options. Both "--steps FILE" and "--steps=FILE" count.
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--steps" || argument.rfind("--steps=", 0) == 0) return true;
    }
    return false;
}

// The request in the result keeps its defaults, so a caller has to look at the status before using
// it.
CommandLine Refused(std::string reason) {
    CommandLine refused;
    refused.status = kBadInputStatus;
    refused.error = std::move(reason);
    return refused;
}

// An option's text as given, and whether it was given at all: an empty text can be.
struct TextOption {
    // CLI11 writes here during the parse; it stays empty when the option is left out, which is why
    // Given() asks the handle instead.
    std::string text;
    // Set by DeclareOptions. Given() and DeclareRules dereference it without a test, so each
    // TextOption in GivenOptions must be declared there.
    CLI::Option* option = nullptr;

    bool Given() const { return option->count() > 0; }
};

// A flag as given.
struct FlagOption {
    // CLI11 writes the flag's value here; the handle below serves for the rules and for asking
    // whether the flag appeared at all.
    bool set = false;
    CLI::Option* option = nullptr;
};

// The command line as CLI11 read it, nothing converted yet.
struct GivenOptions {
    std::string test;
    TextOption frame, output, frames, gif, scale, html, diff, diff_frame, pictures, hand_over, steps, solid,
        reading, why;
    FlagOption explain, json, annotate, quiet;
    GivenComparison comparison;

    bool AgainstGiven() const { return comparison.options.against->count() > 0; }
};

// Every option with its help, in the order --help lists them. `why_goes_with_steps`: --why is part of
// a steps request rather than a question answered at once.
void DeclareOptions(CLI::App& app, GivenOptions& given, bool why_goes_with_steps) {
    // CLI11 keeps a reference to option.text, not a copy, so the GivenOptions passed in must
    // outlive the parse and must not be moved meanwhile. The lambda itself is needed only while
    // declaring.
    const auto text = [&](const char* name, TextOption& option, const char* help) {
        option.option = app.add_option(name, option.text, help);
    };
    const auto flag = [&](const char* name, FlagOption& option, const char* help) {
        option.option = app.add_flag(name, option.set, help);
    };
    // Being required, a missing scene ends the parse with a ParseError, which ParseCommandLine
    // turns into a refusal.
    app.add_option("test_num", given.test, "The scene, read as tovrel reads its argument")->required();
    text("--frame", given.frame, "The frame to write as a PNG (default 1)");
    text("-o,--output", given.output, "The PNG to write (default tovrel-<test_num>-<N>.png)");
    text("--frames", given.frames,
         "The frames of the GIF or of the page, or the frames to explain or compare: FIRST:LAST[:STEP]");
    text("--gif", given.gif, "The animated GIF to write");
    text("--scale", given.scale, "The GIF's size as a fraction, 0 < S <= 1");
    flag("--explain", given.explain,
         "Report what frame N drew, with each solid's model matrix and pixels, and check the frame");
    flag("--json", given.json, "With --explain or --against: the report as one JSON document");
    flag("--annotate", given.annotate, "Draw each solid's rectangle, number and own axes over the PNG");
    text("--html", given.html,
         "Write the report page of --frame N or --frames as one file; with --against, the comparison's "
         "page");
    // The call stands here because the place of a declaration is its place in the help: the
    // comparison's options follow --html and precede --diff.
    DeclareComparisonOptions(app, given.comparison);
    text("--diff", given.diff,
         "With --against M: the frame where the most pixels differ, its differing pixels marked");
    text("--diff-frame", given.diff_frame, "With --diff: the frame to mark instead, one of those compared");
    text("--pictures", given.pictures,
         "With --explain --frames: also write each frame's picture as DIR/N.png, in a folder that exists");
    text("--hand-over", given.hand_over,
         "With --explain --frames: show each frame on the screen and hand it over through the fifos "
         "DIR/frames and DIR/answers, for a grader that reads the screen");
    text("--steps", given.steps,
         "Write a looping GIF of one solid of frame N moved by its chain, one call at a time");
    text("--solid", given.solid, "With --steps: the solid, by its number (default 1)");
    text("--reading", given.reading,
         "With --steps: local (each call moves the solid's own axes, first call first; the default) or "
         "world (last call first, each in the world's fixed axes)");
    flag("--quiet", given.quiet, "No progress line on standard error, even on a terminal");
    // Like --version, it needs no scene: answered as soon as it is read; but with --steps it is part of
    // the request.
    constexpr char kWhyHelp[] =
        "Explain a mistake a finding names by its code in brackets, with an example; with --steps, show "
        "the solid's chain as written and then corrected (projection-mode)";
    // With --steps the code is stored like any other text and ConvertSteps reads it. Otherwise the
    // callback throws out of app.parse, so given.why.text stays empty and the code travels in the
    // exception.
    given.why.option = why_goes_with_steps
                           ? app.add_option("--why", given.why.text, kWhyHelp)
                           : app.add_option_function<std::string>(
                                 "--why", [](const std::string& code) { throw WhyAsked{code}; }, kWhyHelp);
    // option_text changes what the help shows as the value's name; it has no effect on what is
    // accepted.
    given.why.option->option_text("CODE");
    app.set_version_flag("--version", std::string("tovrel-snap ") + TOVREL_VERSION);
    given.frames.option->option_text("FIRST:LAST[:STEP]");
    given.frame.option->option_text("N");
    given.output.option->option_text("FILE.png");
    given.gif.option->option_text("FILE.gif");
    given.html.option->option_text("FILE.html");
    given.scale.option->option_text("S");
    given.diff.option->option_text("FILE.png");
    given.pictures.option->option_text("DIR");
    given.hand_over.option->option_text("DIR");
    given.steps.option->option_text("FILE.gif");
    given.solid.option->option_text("K");
    given.reading.option->option_text("local|world");
    given.diff_frame.option->option_text("F");
}

// The options that need another, and those that cannot go together, as CLI11 checks them while it
// parses.
void DeclareRules(const GivenOptions& given) {
    // In CLI11 `needs` works one way and asks for all the options named, while `excludes` holds in
    // both directions, so each excluded pair is stated once. The handles must exist already, so
    // DeclareOptions runs first.
    const ComparisonOptionHandles& comparison = given.comparison.options;
    const std::pair<const TextOption*, std::vector<CLI::Option*>> needs[] = {
        {&given.pictures, {given.explain.option, given.frames.option}},
        {&given.hand_over, {given.explain.option, given.frames.option}},
        {&given.solid, {given.steps.option}},
        {&given.reading, {given.steps.option}},
    };
    // --pictures and --hand-over get two needs each, so either one without --explain or without
    // --frames is refused.
    for (const auto& [option, needed] : needs) {
        for (CLI::Option* other : needed) option->option->needs(other);
    }
    // --frame is missing from this list on purpose of the mode: a steps GIF shows a solid of one
    // frame, which --frame chooses.
    for (CLI::Option* other :
         {given.gif.option, given.frames.option, given.output.option, given.explain.option, given.json.option,
          given.annotate.option, given.html.option, comparison.against})
        given.steps.option->excludes(other);
    // Needs chain: --scale asks for --gif and --gif for --frames, so a scale without a range is
    // refused too.
    given.gif.option->needs(given.frames.option);
    given.scale.option->needs(given.gif.option);
    given.frame.option->excludes(given.gif.option);
    // With this pair excluded, ConvertFrames never has to choose between a single frame and a
    // range.
    given.frame.option->excludes(given.frames.option);
    given.output.option->excludes(given.gif.option);
    given.explain.option->excludes(given.gif.option);
    given.html.option->excludes(given.gif.option);
    given.html.option->excludes(given.output.option);
    given.html.option->excludes(given.explain.option);
    given.annotate.option->excludes(given.gif.option);
    given.annotate.option->excludes(given.explain.option);
    given.annotate.option->excludes(given.html.option);
    // --html is not excluded here, because together with --against it asks for the comparison's
    // page; ModeOf and ConvertCompare rely on that pair getting through.
    comparison.against->excludes(given.gif.option);
    comparison.against->excludes(given.explain.option);
    comparison.against->excludes(given.output.option);
    comparison.against->excludes(given.annotate.option);
    for (CLI::Option* with_against :
         {comparison.tolerance, comparison.pixel_tolerance, comparison.pixel_specks, given.diff.option,
          comparison.any_order, comparison.accept_frame_shift, comparison.every_frame,
          comparison.hide_reference})
        with_against->needs(comparison.against);
    // --diff in turn needs --against, so a frame to mark always comes with a comparison.
    given.diff_frame.option->needs(given.diff.option);
}

// CLI11 reads -o=FILE as the file "=FILE", which no one means.
std::optional<std::string> OutputWithEquals(int argc, const char* const* argv) {
    // Works on the raw arguments, where "-o=a.png" can still be told from "-o" followed by
    // "=a.png"; the latter passes. For "-o=a.png" the three characters "-o=" are cut off and the
    // reason suggests --output=a.png.
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        const std::string_view argument = argv[i];
        if (argument.rfind("-o=", 0) == 0) {
            const std::string file(argument.substr(3));
            std::string reason = "-o=FILE is refused (it would name the file \"=" + file;
            reason += "\"): write --output=" + file;
            return reason;
        }
    }
    return std::nullopt;
}

// The one mode the options name. In this order: --html with --against is the comparison's page, and
// --frames makes --explain a report of each frame.
SnapMode ModeOf(const GivenOptions& given) {
    // The first true entry wins, so the order carries meaning. "--against 3 --html r.html" must
    // stop at kCompare before kPage is reached, and the --explain with --frames entry must stand
    // before plain --explain, which is true for it as well.
    const std::pair<bool, SnapMode> choices[] = {
        {given.AgainstGiven(), SnapMode::kCompare},
        {given.steps.Given(), SnapMode::kSteps},
        {given.html.Given(), SnapMode::kPage},
        {given.gif.Given(), SnapMode::kGif},
        {given.explain.set && given.frames.Given(), SnapMode::kExplainRange},
        {given.explain.set, SnapMode::kExplain},
    };
    for (const auto& [asked, mode] : choices) {
        if (asked) return mode;
    }
    // Reached when no mode was asked for, so --annotate and --output alone still mean one picture.
    return SnapMode::kPicture;
}

// Options that CLI11's rules let through but that no mode reads.
std::optional<std::string> UnreadOption(const GivenOptions& given) {
    const bool compare = given.AgainstGiven();
    // --frames is content with any one of four options. A CLI11 `needs` would demand them all, so
    // this either-or rule is checked by hand after the parse.
    if (given.frames.Given() && !given.gif.Given() && !given.html.Given() && !given.explain.set && !compare)
        return "--frames requires --gif, --html, --explain or --against";
    // The same kind of either-or rule: a report as JSON exists for an explanation or for a
    // comparison.
    if (given.json.option->count() > 0 && !given.explain.set && !compare)
        return "--json requires --explain or --against";
    return std::nullopt;
}

// A conversion fills in what its mode reads, or gives the reason it refuses the command line.
using Refusal = std::optional<std::string>;

// --frame and --frames, which every mode reads.
Refusal ConvertFrames(const GivenOptions& given, SnapRequest& request) {
    std::string reason;
    if (given.frame.Given()) {
        const std::optional<int> number = ParseFrameNumber(given.frame.text, "frame", &reason);
        if (!number) return reason;
        request.frame = *number;
    }
    // Without --frames the range is the single frame: "--frame 7" gives 7 to 7 with step 1, a
    // Count() of 1. Code that walks request.frames then needs no separate case for one frame.
    request.frames = FrameRange{request.frame, request.frame, 1};
    if (given.frames.Given()) {
        const std::optional<FrameRange> range = ParseFrameRange(given.frames.text, &reason);
        if (!range) return reason;
        const bool page = given.html.Given();
        const bool kept_whole = given.gif.Given() || page;  // Every frame's picture is kept.
        // The limit applies to the frames held, not to the span: 1:10:3 holds (10 - 1) / 3 + 1 =
        // 4. Ranges that are explained, or compared without a page, are not limited here.
        if (kept_whole && range->Count() > kMostGifFrames) {
            return "--frames " + given.frames.text + " holds " + std::to_string(range->Count()) +
                   " frames; a " + (page ? "report page" : "GIF") + " takes at most " +
                   std::to_string(kMostGifFrames);
        }
        request.frames = *range;
    }
    return std::nullopt;
}

// A file the mode writes, named by `option`.
Refusal NamedFile(const TextOption& option, std::string& file) {
    // An option can be given with an empty text. Refusing it here leaves `file` untouched and
    // spares the mode an attempt to write to no name.
    if (option.text.empty()) return "the output file name is empty";
    file = option.text;
    return std::nullopt;
}

// The default name is built from the converted numbers, not from the texts: scene "007" with frame
// 2 gives tovrel-7-2.png. Test number and frame must therefore be in the request already.
Refusal ConvertPicture(const GivenOptions& given, SnapRequest& request) {
    request.annotate = given.annotate.set;
    if (given.output.Given()) return NamedFile(given.output, request.output);
    request.output =
        "tovrel-" + std::to_string(request.test_number) + "-" + std::to_string(request.frame) + ".png";
    return std::nullopt;
}

// This mode is chosen only when --gif was given, so its text is there to be read; without --scale
// the request keeps its own default scale.
Refusal ConvertGif(const GivenOptions& given, SnapRequest& request) {
    if (given.scale.Given()) {
        std::string reason;
        const std::optional<double> factor = ParseScale(given.scale.text, &reason);
        if (!factor) return reason;
        request.scale = *factor;
    }
    return NamedFile(given.gif, request.output);
}

// -o is optional here, and unlike ConvertPicture no default name is made up when it is left out.
Refusal ConvertExplain(const GivenOptions& given, SnapRequest& request) {
    request.json = given.json.set;
    if (given.output.Given()) return NamedFile(given.output, request.output);
    return std::nullopt;
}

// CLI11's rules tie --pictures and --hand-over to --explain with --frames, which is exactly this
// mode, so no other conversion has to look at them.
Refusal ConvertExplainRange(const GivenOptions& given, SnapRequest& request) {
    request.json = given.json.set;
    if (given.pictures.Given()) {
        if (given.pictures.text.empty()) return "the --pictures folder name is empty";
        request.pictures = given.pictures.text;
    }
    if (given.hand_over.Given()) {
        if (given.hand_over.text.empty()) return "the --hand-over folder name is empty";
        request.hand_over = given.hand_over.text;
    }
    // -o is allowed with --explain for one frame, so the rules do not exclude that pair; the range
    // is what makes it refused.
    if (given.output.Given()) return "-o writes one frame's picture: it does not go with --frames";
    return std::nullopt;
}

// Keeps the single frame in step with the range: "--frames 5:9" makes it 5 instead of the default,
// and with --frame it is unchanged.
Refusal ConvertPage(const GivenOptions& given, SnapRequest& request) {
    request.frame = request.frames.first;
    return NamedFile(given.html, request.output);
}

Refusal ConvertCompare(const GivenOptions& given, SnapRequest& request) {
    request.json = given.json.set;
    const GivenComparison& compared = given.comparison;
    if (compared.against.empty()) return "--against names neither a scene nor a file";
    ComparisonOptions& comparison = request.comparison;
    // Copies the whole struct, the four flags and the defaults of the rest, so it has to come
    // before the fields set below, which it would otherwise overwrite.
    comparison = compared.flags;
    comparison.against_scene = AgainstScene(compared.against);
    if (!comparison.against_scene) comparison.against_file = compared.against;
    // Without --frame or --frames, request.frames holds just the default frame. For saved figures
    // this flag says that the user picked no frames, so that default is not taken for a choice.
    request.every_saved_frame = !comparison.against_scene && !given.frame.Given() && !given.frames.Given();
    // against_scene is set by now, as the pixel rules ask for it. The `false` returns each
    // parser's reason as it stands, without the option's name in front.
    if (std::optional<std::string> refusal = ReadComparisonRules(compared.RuleTexts(), false, &comparison))
        return refusal;
    std::string reason;
    const char* const no_pixels = " needs a scene to compare with: saved figures have no pixels";
    if (given.diff.Given()) {
        if (given.diff.text.empty()) return "the --diff file name is empty";
        if (!comparison.against_scene) return std::string("--diff") + no_pixels;
        request.diff = given.diff.text;
    }
    if (given.diff_frame.Given()) {
        const std::optional<int> number = ParseFrameNumber(given.diff_frame.text, "diff frame", &reason);
        if (!number) return reason;
        const FrameRange& range = request.frames;
        // A frame belongs to the range when it lies within its ends and on a step. In 1:10:3,
        // frame 7 is held, as (7 - 1) % 3 is 0; frame 8 is not, as 7 % 3 is 1.
        const bool held =
            *number >= range.first && *number <= range.last && (*number - range.first) % range.step == 0;
        if (!held && !request.every_saved_frame)
            return "--diff-frame " + given.diff_frame.text + " is not among the frames compared";
        request.diff_frame = *number;
    }
    if (given.html.Given()) {
        // The comparison's page goes to compare_page, not to `output`, where ConvertPage puts an
        // ordinary report page.
        if (given.html.text.empty()) return "the --html file name is empty";
        request.compare_page = given.html.text;
    }
    return std::nullopt;
}

Refusal ConvertSteps(const GivenOptions& given, SnapRequest& request) {
    if (given.steps.text.empty()) return "the --steps file name is empty";
    request.output = given.steps.text;
    if (given.solid.Given()) {
        std::string reason;
        // A solid's number follows the same grammar as a frame number, digits from 1 up, so that
        // parser serves here; "solid" only changes the reason's wording.
        const std::optional<int> number = ParseFrameNumber(given.solid.text, "solid", &reason);
        if (!number) return reason;
        request.solid = *number;
    }
    if (given.reading.Given() && given.reading.text != "local" && given.reading.text != "world")
        return "--reading " + given.reading.text + " is neither local nor world";
    // When --reading is left out its text is empty, which compares unequal to "world" and so gives
    // the local reading.
    request.world_reading = given.reading.text == "world";
    // Filled only when --why came with --steps: on its own, --why has ended the parse before any
    // conversion runs.
    if (given.why.Given()) request.corrected_mistake = given.why.text;
    return std::nullopt;
}

// One row of the table that ties a mode to its conversion. All conversions share this signature,
// which lets Converted call them without knowing the mode.
struct ModeConversion {
    SnapMode mode;
    Refusal (*convert)(const GivenOptions&, SnapRequest&);
};

// Each mode ModeOf can return needs a row here, because Converted uses the search result without
// testing for the end. The order of the rows does not matter.
constexpr ModeConversion kConversions[] = {
    {SnapMode::kPicture, ConvertPicture}, {SnapMode::kGif, ConvertGif},
    {SnapMode::kExplain, ConvertExplain}, {SnapMode::kExplainRange, ConvertExplainRange},
    {SnapMode::kCompare, ConvertCompare}, {SnapMode::kPage, ConvertPage},
    {SnapMode::kSteps, ConvertSteps},
};

// The request the options make, in its one mode.
CommandLine Converted(const GivenOptions& given) {
    SnapRequest request;
    request.mode = ModeOf(given);
    request.test_number = TestNumberFromArgument(given.test.c_str());
    request.quiet = given.quiet.set;
    // Runs before the mode's conversion, which builds on its results: ConvertPicture names its
    // file by the frame, and ConvertPage and ConvertCompare read the range. A bad frame is thus
    // reported ahead of the mode's own refusals.
    Refusal refusal = ConvertFrames(given, request);
    if (!refusal) {
        const auto* conversion =
            std::find_if(std::begin(kConversions), std::end(kConversions),
                         [&](const ModeConversion& entry) { return entry.mode == request.mode; });
        refusal = conversion->convert(given, request);
    }
    // A partly filled request is dropped here; Refused starts from a fresh CommandLine.
    if (refusal) return Refused(std::move(*refusal));
    CommandLine accepted;
    accepted.request = request;
    return accepted;
}

}  // namespace

std::optional<double> ParseScale(std::string_view text, std::string* reason) {
    const std::string copy(text);
    const std::optional<DecimalText> number = ReadDecimal(text);
    if (!number) {
        *reason = "scale " + QuotedInput(copy) +
                  " is not a number: digits with at most one point, then e and an " +
                  "exponent if wanted (0.5, .25, 5e-1)";
        return std::nullopt;
    }
    // Decided on the exact digits, before any rounding: 1.00000000000000000001 would become 1.0 as
    // a double, yet it is refused, while 1.0 reduces to the digit 1 and passes.
    if (number->IsZero() || number->IsAboveOne()) {
        *reason = "scale " + ShownInput(copy) + " is outside (0, 1]: a GIF can be made smaller, not larger";
        return std::nullopt;
    }
    // The text is a number strtod reads whole; one too small for a double still shrinks to 1 pixel.
    const double scale = std::strtod(copy.c_str(), nullptr);
    // 1e-400 comes out of strtod as 0; the lower bound lifts it to the smallest positive double,
    // so an accepted scale stays above 0.
    return std::clamp(scale, std::numeric_limits<double>::denorm_min(), 1.0);
}

CommandLine ParseCommandLine(int argc, const char* const* argv, std::size_t help_width) {
    CLI::App app{kDescription, "tovrel-snap"};
    GivenOptions given;
    // Fills in the handles that DeclareRules dereferences, so it has to come first.
    DeclareOptions(app, given, AsksForSteps(argc, argv));
    constexpr std::size_t kNameColumn = 22;
    app.formatter(std::make_shared<HelpFormatter>(help_width, kNameColumn));
    DeclareRules(given);
    // Checked ahead of the parse, so this refusal comes even when the same line also asks for
    // --help or --version.
    if (std::optional<std::string> refused = OutputWithEquals(argc, argv))
        return Refused(std::move(*refused));
    try {
        // CLI11 reports help and version by exceptions derived from ParseError, so their handlers
        // must stay above the general one, or both would be taken for bad input. WhyAsked is no
        // ParseError and needs a handler of its own.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        CommandLine help;
        help.out = app.help();
        return help;
    } catch (const WhyAsked& asked) {
        CommandLine explanation;
        explanation.why = asked.code;
        return explanation;
    } catch (const CLI::CallForVersion&) {
        CommandLine version;
        version.out = app.version() + "\n";
        return version;
    } catch (const CLI::ParseError& error) {
        return Refused(error.what());
    }
    // The either-or rules come after a parse that succeeded, as they depend on which options were
    // counted, and before Converted, which assumes they hold.
    if (std::optional<std::string> unread = UnreadOption(given)) return Refused(std::move(*unread));
    return Converted(given);
}
