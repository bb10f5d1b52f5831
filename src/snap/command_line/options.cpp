#include "snap/command_line/options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>

#include "exit_status.h"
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
    std::string code;
};

// Whether the command line asks for a steps GIF, with which --why is no question of its own but says
// which mistake's correction to draw.
bool AsksForSteps(int argc, const char* const* argv) {
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--steps" || argument.rfind("--steps=", 0) == 0) return true;
    }
    return false;
}

CommandLine Refused(std::string reason) {
    CommandLine refused;
    refused.status = kBadInputStatus;
    refused.error = std::move(reason);
    return refused;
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
    if (number->IsZero() || number->IsAboveOne()) {
        *reason = "scale " + ShownInput(copy) + " is outside (0, 1]: a GIF can be made smaller, not larger";
        return std::nullopt;
    }
    // The text is a number strtod reads whole; one too small for a double still shrinks to 1 pixel.
    const double scale = std::strtod(copy.c_str(), nullptr);
    return std::clamp(scale, std::numeric_limits<double>::denorm_min(), 1.0);
}

CommandLine ParseCommandLine(int argc, const char* const* argv, std::size_t help_width) {
    CLI::App app{kDescription, "tovrel-snap"};
    std::string test_text;
    std::string frame_text;
    std::string png_path;
    std::string frames_text;
    std::string gif_path;
    std::string scale_text;
    bool explain_flag = false;
    bool json_flag = false;
    bool annotate_flag = false;
    std::string html_path;
    std::string against_text;
    std::string tolerance_text;
    std::string pixel_tolerance_text;
    std::string pixel_specks_text;
    std::string diff_path;
    std::string diff_frame_text;
    bool any_order_flag = false;
    bool accept_frame_shift_flag = false;
    bool every_frame_flag = false;
    bool hide_reference_flag = false;
    bool quiet_flag = false;
    std::string pictures_path;
    std::string hand_over_path;
    std::string steps_path;
    std::string solid_text;
    std::string reading_text;
    app.add_option("test_num", test_text, "The scene, read as tovrel reads its argument")->required();
    CLI::Option* frame = app.add_option("--frame", frame_text, "The frame to write as a PNG (default 1)");
    CLI::Option* output =
        app.add_option("-o,--output", png_path, "The PNG to write (default tovrel-<test_num>-<N>.png)");
    CLI::Option* frames = app.add_option(
        "--frames", frames_text,
        "The frames of the GIF or of the page, or the frames to explain or compare: FIRST:LAST[:STEP]");
    CLI::Option* gif = app.add_option("--gif", gif_path, "The animated GIF to write");
    CLI::Option* scale = app.add_option("--scale", scale_text, "The GIF's size as a fraction, 0 < S <= 1");
    CLI::Option* explain = app.add_flag(
        "--explain", explain_flag,
        "Report what frame N drew, with each solid's model matrix and pixels, and check the frame");
    CLI::Option* json =
        app.add_flag("--json", json_flag, "With --explain or --against: the report as one JSON document");
    CLI::Option* annotate = app.add_flag("--annotate", annotate_flag,
                                         "Draw each solid's rectangle, number and own axes over the PNG");
    CLI::Option* html =
        app.add_option("--html", html_path,
                       "Write the report page of --frame N or --frames as one file; with --against, the "
                       "comparison's page");
    CLI::Option* against = app.add_option(
        "--against", against_text,
        "Compare the frames, every figure of the report and pixel by pixel, with scene M or with the "
        "figures saved in FILE.json by --explain --json");
    CLI::Option* tolerance = app.add_option(
        "--tolerance", tolerance_text,
        "With --against: the largest difference of a matrix element, size or colour that agrees "
        "(default 1e-4)");
    CLI::Option* pixel_tolerance =
        app.add_option("--pixel-tolerance", pixel_tolerance_text,
                       "With --against M: the largest difference per colour channel, 0 to 255, of pixels "
                       "that agree (default 0)");
    CLI::Option* pixel_specks =
        app.add_option("--pixel-specks", pixel_specks_text,
                       "With --against M: how many differing pixels may stand alone, or two together, "
                       "without counting, as two drawings of one edge round apart: a frame differs when 3 "
                       "or more touching pixels differ or more than N stand alone (default 10; 0 counts "
                       "every one)");
    CLI::Option* diff = app.add_option(
        "--diff", diff_path,
        "With --against M: the frame where the most pixels differ, its differing pixels marked");
    CLI::Option* diff_frame = app.add_option("--diff-frame", diff_frame_text,
                                             "With --diff: the frame to mark instead, one of those compared");
    CLI::Option* any_order = app.add_flag("--any-order", any_order_flag,
                                          "With --against: match each frame's solids as a set, in any order");
    CLI::Option* accept_frame_shift =
        app.add_flag("--accept-frame-shift", accept_frame_shift_flag,
                     "With --against: a frame that matches the next one there agrees (an animation "
                     "one frame ahead)");
    CLI::Option* every_frame =
        app.add_flag("--every-frame", every_frame_flag,
                     "With --against: a line for each differing frame rather than one for each finding");
    CLI::Option* hide_reference =
        app.add_flag("--hide-reference", hide_reference_flag,
                     "With --against: leave the calls, source lines and checks' details of what is compared "
                     "with out of the report and the page: a finding names this scene's call only");
    CLI::Option* pictures = app.add_option(
        "--pictures", pictures_path,
        "With --explain --frames: also write each frame's picture as DIR/N.png, in a folder that exists");
    CLI::Option* hand_over = app.add_option("--hand-over", hand_over_path,
                                            "With --explain --frames: show each frame on the screen and hand "
                                            "it over through the fifos DIR/frames "
                                            "and DIR/answers, for a grader that reads the screen");
    CLI::Option* steps =
        app.add_option("--steps", steps_path,
                       "Write a looping GIF of one solid of frame N moved by its chain, one call at a time");
    CLI::Option* solid =
        app.add_option("--solid", solid_text, "With --steps: the solid, by its number (default 1)");
    CLI::Option* reading = app.add_option(
        "--reading", reading_text,
        "With --steps: local (each call moves the solid's own axes, first call first; the default) or world "
        "(last call first, each in the world's fixed axes)");
    app.add_flag("--quiet", quiet_flag, "No progress line on standard error, even on a terminal");
    // Like --version, it needs no scene: answered as soon as it is read; but with --steps it is part of
    // the request.
    constexpr char kWhyHelp[] =
        "Explain a mistake a finding names by its code in brackets, with an example; with --steps, show "
        "the solid's chain as written and then corrected (projection-mode)";
    std::string why_code;
    CLI::Option* why = AsksForSteps(argc, argv)
                           ? app.add_option("--why", why_code, kWhyHelp)
                           : app.add_option_function<std::string>(
                                 "--why", [](const std::string& code) { throw WhyAsked{code}; }, kWhyHelp);
    why->option_text("CODE");
    app.set_version_flag("--version", std::string("tovrel-snap ") + TOVREL_VERSION);
    constexpr std::size_t kNameColumn = 22;
    app.formatter(std::make_shared<HelpFormatter>(help_width, kNameColumn));
    frames->option_text("FIRST:LAST[:STEP]");
    frame->option_text("N");
    output->option_text("FILE.png");
    gif->option_text("FILE.gif");
    html->option_text("FILE.html");
    scale->option_text("S");
    against->option_text("M|FILE.json");
    tolerance->option_text("T");
    pixel_tolerance->option_text("P");
    pixel_specks->option_text("N");
    diff->option_text("FILE.png");
    pictures->option_text("DIR");
    pictures->needs(explain);
    pictures->needs(frames);
    hand_over->option_text("DIR");
    hand_over->needs(explain);
    hand_over->needs(frames);
    steps->option_text("FILE.gif");
    solid->option_text("K");
    reading->option_text("local|world");
    solid->needs(steps);
    reading->needs(steps);
    for (CLI::Option* other : {gif, frames, output, explain, json, annotate, html, against})
        steps->excludes(other);
    diff_frame->option_text("F");
    gif->needs(frames);
    scale->needs(gif);
    frame->excludes(gif);
    frame->excludes(frames);
    output->excludes(gif);
    explain->excludes(gif);
    html->excludes(gif);
    html->excludes(output);
    html->excludes(explain);
    annotate->excludes(gif);
    annotate->excludes(explain);
    annotate->excludes(html);
    against->excludes(gif);
    against->excludes(explain);
    against->excludes(output);
    against->excludes(annotate);
    tolerance->needs(against);
    pixel_tolerance->needs(against);
    pixel_specks->needs(against);
    diff->needs(against);
    diff_frame->needs(diff);
    any_order->needs(against);
    accept_frame_shift->needs(against);
    every_frame->needs(against);
    hide_reference->needs(against);

    // CLI11 reads -o=FILE as the file "=FILE", which no one means.
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        const std::string_view argument = argv[i];
        if (argument.rfind("-o=", 0) == 0) {
            const std::string file(argument.substr(3));
            std::string reason = "-o=FILE is refused (it would name the file \"=" + file;
            reason += "\"): write --output=" + file;
            return Refused(std::move(reason));
        }
    }
    try {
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

    const bool compare = against->count() > 0;
    if (frames->count() > 0 && gif->count() == 0 && html->count() == 0 && !explain_flag && !compare) {
        return Refused("--frames requires --gif, --html, --explain or --against");
    }
    if (json->count() > 0 && !explain_flag && !compare)
        return Refused("--json requires --explain or --against");

    SnapRequest request;
    request.test_number = TestNumberFromArgument(test_text.c_str());
    request.quiet = quiet_flag;
    std::string reason;
    if (frame->count() > 0) {
        const std::optional<int> number = ParseFrameNumber(frame_text, "frame", &reason);
        if (!number) return Refused(reason);
        request.frame = *number;
    }
    request.frames = FrameRange{request.frame, request.frame, 1};
    if (frames->count() > 0) {
        const std::optional<FrameRange> range = ParseFrameRange(frames_text, &reason);
        if (!range) return Refused(reason);
        const bool kept_whole = gif->count() > 0 || html->count() > 0;  // Every frame's picture is kept.
        if (kept_whole && range->Count() > kMostGifFrames) {
            return Refused("--frames " + frames_text + " holds " + std::to_string(range->Count()) +
                           " frames; a " + (html->count() > 0 ? "report page" : "GIF") + " takes at most " +
                           std::to_string(kMostGifFrames));
        }
        request.frames = *range;
        request.range = explain_flag || compare;
    }
    if (compare) {
        request.compare = true;
        request.json = json_flag;
        if (against_text.empty()) return Refused("--against names neither a scene nor a file");
        request.comparison.against_scene = AgainstScene(against_text);
        if (!request.comparison.against_scene) request.comparison.against_file = against_text;
        request.every_saved_frame =
            !request.comparison.against_scene && frame->count() == 0 && frames->count() == 0;
        const auto given = [](const CLI::Option* option, const std::string& text) {
            return option->count() > 0 ? std::optional<std::string>(text) : std::nullopt;
        };
        const ComparisonRuleTexts rules{given(tolerance, tolerance_text),
                                        given(pixel_tolerance, pixel_tolerance_text),
                                        given(pixel_specks, pixel_specks_text)};
        if (const std::optional<std::string> refusal = ReadComparisonRules(rules, false, &request.comparison))
            return Refused(*refusal);
        const char* const no_pixels = " needs a scene to compare with: saved figures have no pixels";
        if (diff->count() > 0) {
            if (diff_path.empty()) return Refused("the --diff file name is empty");
            if (!request.comparison.against_scene) return Refused(std::string("--diff") + no_pixels);
            request.diff = diff_path;
        }
        if (diff_frame->count() > 0) {
            const std::optional<int> number = ParseFrameNumber(diff_frame_text, "diff frame", &reason);
            if (!number) return Refused(reason);
            const FrameRange& range = request.frames;
            const bool held =
                *number >= range.first && *number <= range.last && (*number - range.first) % range.step == 0;
            if (!held && !request.every_saved_frame) {
                return Refused("--diff-frame " + diff_frame_text + " is not among the frames compared");
            }
            request.diff_frame = *number;
        }
        request.comparison.any_order = any_order_flag;
        request.comparison.accept_frame_shift = accept_frame_shift_flag;
        request.comparison.every_frame = every_frame_flag;
        request.comparison.hide_reference = hide_reference_flag;
        if (html->count() > 0) {
            if (html_path.empty()) return Refused("the --html file name is empty");
            request.compare_page = html_path;
        }
        CommandLine accepted;
        accepted.request = request;
        return accepted;
    }
    if (steps->count() > 0) {
        if (steps_path.empty()) return Refused("the --steps file name is empty");
        request.steps = true;
        request.output = steps_path;
        if (solid->count() > 0) {
            const std::optional<int> number = ParseFrameNumber(solid_text, "solid", &reason);
            if (!number) return Refused(reason);
            request.solid = *number;
        }
        if (reading->count() > 0 && reading_text != "local" && reading_text != "world") {
            return Refused("--reading " + reading_text + " is neither local nor world");
        }
        request.world_reading = reading_text == "world";
        if (why->count() > 0) request.corrected_mistake = why_code;
        CommandLine accepted;
        accepted.request = request;
        return accepted;
    }
    if (html->count() > 0) {
        request.frame = request.frames.first;
        request.html = true;
        request.output = html_path;
    } else if (gif->count() > 0) {
        if (scale->count() > 0) {
            const std::optional<double> factor = ParseScale(scale_text, &reason);
            if (!factor) return Refused(reason);
            request.scale = *factor;
        }
        request.gif = true;
        request.output = gif_path;
    } else {
        request.explain = explain_flag;
        request.json = json_flag;
        request.annotate = annotate_flag;
        if (pictures->count() > 0) {
            if (pictures_path.empty()) return Refused("the --pictures folder name is empty");
            request.pictures = pictures_path;
        }
        if (hand_over->count() > 0) {
            if (hand_over_path.empty()) return Refused("the --hand-over folder name is empty");
            request.hand_over = hand_over_path;
        }
        if (request.range && output->count() > 0) {
            return Refused("-o writes one frame's picture: it does not go with --frames");
        }
        if (request.explain && output->count() > 0 && png_path.empty()) {
            return Refused("the output file name is empty");
        }
        if (!request.explain) {
            request.output = output->count() > 0 ? png_path
                                                 : "tovrel-" + std::to_string(request.test_number) + "-" +
                                                       std::to_string(request.frame) + ".png";
        } else if (output->count() > 0) {
            request.output = png_path;
        }
    }
    if (request.output.empty() && !request.explain) return Refused("the output file name is empty");
    CommandLine accepted;
    accepted.request = request;
    return accepted;
}
