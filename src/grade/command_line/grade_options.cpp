/*
 * Turns the grader's arguments into settings with CLI11, then applies the rules that span several
 * options. ParseGradeCommandLine binds the options to a local GradeSettings and copies it into the
 * result only once every check on its path has passed. The result therefore holds settings, or a
 * help or version text with status 0, or one line of error with kBadInputStatus. The checks run in
 * order and the first that fails gives the line.
 */
#include "grade/command_line/grade_options.h"

#include <CLI/CLI.hpp>

#include <algorithm>

#include "exit_status.h"
#include "snap/command_line/compare_flags.h"
#include "snap/command_line/compare_options.h"
#include "tovrel_version.h"

namespace {

// The statuses stand here as digits, so a change in exit_status.h has to be made in this text too.
constexpr const char* kDescription =
    "Grades a class's scenes: each submission's src/scenes/display.cpp is built into a copy of "
    "tovrel-snap that reuses one build of Tovrel, run in a sandbox (bubblewrap), and its slot's frames "
    "compared with a reference drawn by that build or saved earlier. Writes grades.csv, grades.json, "
    "junit.xml, index.html and a folder per learner into --out.\n\n"
    "Exit status: 0 every submission was graded (whatever the grades); 2 bad input (the line on "
    "standard error says which); 3 --collect found learners with no whole grade (named on standard "
    "error); 4 the grading could not run (no sandbox and no --no-sandbox, no build "
    "of Tovrel, no mount namespace for the scratch folders, a reference that cannot be drawn or read, an "
    "output folder that cannot be written); 5 --index past the end of the class, nothing graded. "
    "SIGTERM, SIGINT or SIGHUP stop the grading, and the grader ends by that signal.";

}  // namespace

GradeCommandLine ParseGradeCommandLine(const std::vector<std::string>& arguments, int cores) {
    GradeCommandLine result;
    GradeSettings settings;
    // Set before parsing, so that it stands unless --jobs replaces it. A core count of 0 becomes
    // one job.
    settings.jobs = std::max(cores, 1);
    CLI::App app(kDescription, "tovrel-grade");
    app.set_version_flag("--version", std::string("tovrel-grade ") + TOVREL_VERSION);
    GivenComparison compared;
    app.add_option(
        "submissions", settings.submissions,
        "Learners' work: NAME.cpp, or a folder NAME/ holding display.cpp or src/scenes/display.cpp");
    // Not marked as required, because --collect does without it. The range starts at 1, so a
    // test_number still 0 after parsing means that the option was not given.
    app.add_option("--slot", settings.test_number, "The scene number the learners' scene is in")
        ->check(CLI::Range(1, 1000000))
        ->type_name("N");
    DeclareComparisonOptions(app, compared);
    // Kept as text while parsing, so that a bad range can be refused below with its own reason.
    std::string frames;
    app.add_option("--frames", frames,
                   "The frames to compare (default 1:360 against a scene, every frame the file holds)")
        ->type_name("FIRST:LAST[:STEP]");
    app.add_option("--out", settings.out, "The folder of the grades, one folder in it a learner")
        ->type_name("DIR")
        ->required();
    app.add_option("-j,--jobs", settings.jobs,
                   "Submissions graded side by side (default the number of cores)")
        ->check(CLI::Range(1, 1024))
        ->type_name("N");
    app.add_option("--timeout", settings.timeout,
                   "Seconds each build step and each run may take (default 30)")
        ->check(CLI::Range(1.0, 86400.0))
        ->type_name("S");
    // The option itself is kept because its text cannot tell an empty --only from none at all;
    // count() can.
    const CLI::Option* only = app.add_option("--only", settings.only,
                                             "Grade only this learner (the file or folder handed in, its "
                                             "name, or its folder's in --out), writing only their folder")
                                  ->type_name("NAME");
    // -1 means not given. The check below refuses negative numbers, so nobody can type it, and 0
    // stays a valid place.
    int index = -1;
    app.add_option("--index", index,
                   "Grade only the submission at this place of the class sorted by path, from 0 (a job "
                   "array's task number), writing only their folder")
        ->check(CLI::NonNegativeNumber)
        ->type_name("N");
    app.add_option("--list", settings.list_file,
                   "The submissions, one path a line, in FILE: a class frozen when its jobs are submitted")
        ->type_name("FILE");
    app.add_flag(
        "--collect", settings.collect,
        "Write the class page and tables from the learners' folders in --out, grading nothing; names "
        "the learners with no whole grade (and, with --list, those with no folder)");
    bool no_sandbox = false;
    app.add_flag("--no-sandbox", no_sandbox,
                 "Build and run the submissions without a sandbox: for trusted code only");
    app.add_option("--build", settings.build,
                   "The build of Tovrel whose objects each learner's build reuses (default the one "
                   "tovrel-grade belongs to)")
        ->type_name("DIR");
    // CLI11 takes a vector of arguments last one first: "--slot 7" is handed over as "7",
    // "--slot".
    std::vector<std::string> words(arguments.rbegin(), arguments.rend());
    try {
        // CLI11 reports --help and --version by throwing, with types derived from ParseError.
        // Their handlers must come before the general one, or asking for help would end as bad
        // input.
        app.parse(words);
    } catch (const CLI::CallForHelp&) {
        result.out = app.help();
        return result;
    } catch (const CLI::CallForVersion&) {
        result.out = app.version() + "\n";
        return result;
    } catch (const CLI::ParseError& error) {
        result.status = kBadInputStatus;
        result.error = error.what();
        return result;
    }
    // Returns a copy of the result with its settings still unset, so a refused command line never
    // carries any.
    const auto refuse = [&](const std::string& line) {
        result.status = kBadInputStatus;
        result.error = line;
        return result;
    };
    settings.sandbox = !no_sandbox;
    // Replaces the whole comparison, so it has to come before the lines that set the reference and
    // the rules in it.
    settings.comparison = compared.flags;
    if (index >= 0) settings.index = index;
    // Comes first because the checks after it read an empty settings.only as --only not given.
    if (only->count() > 0 && settings.only.empty())
        return refuse("--only is empty: give a learner's name, as handed in or as their folder is named");
    if (settings.index && !settings.only.empty())
        return refuse("--index and --only each pick one learner: give one");
    // Leaves before the checks on --slot, --against and the submissions, which grading needs and
    // collecting does not.
    if (settings.collect) {
        if (settings.index) return refuse("--collect grades nothing: it takes --out and --list only");
        if (!settings.submissions.empty() || !settings.only.empty()) {
            return refuse("--collect grades nothing: it takes --out and --list only");
        }
        result.settings = settings;
        return result;
    }
    const std::string& against = compared.against;
    if (settings.test_number == 0)
        return refuse("--slot is required: the scene number the learners' scene is in");
    if (against.empty()) return refuse("--against is required: a scene number or a file of saved figures");
    // A list file is enough by itself. It is not read here, so a list that turns out empty passes
    // this check.
    if (settings.submissions.empty() && settings.list_file.empty()) return refuse("no submissions given");
    settings.comparison.against_scene = AgainstScene(against);
    // Whatever AgainstScene does not take for a scene number is kept as a file's name. Nothing
    // here looks whether the file exists.
    if (!settings.comparison.against_scene) settings.comparison.against_file = against;
    // A slot compared with itself would agree whatever the learner drew.
    if (settings.comparison.against_scene && *settings.comparison.against_scene == settings.test_number) {
        return refuse("--against " + against + " is the learners' slot: the reference must be another scene");
    }
    std::string reason;
    // Without --frames the setting stays unset rather than taking a default here, since the
    // default depends on the kind of reference.
    if (!frames.empty()) {
        settings.frames = ParseFrameRange(frames, &reason);
        if (!settings.frames) return refuse("--frames " + frames + ": " + reason);
    }
    if (const std::optional<std::string> refusal =
            ReadComparisonRules(compared.RuleTexts(), true, &settings.comparison))
        return refuse(*refusal);
    // The comparison rules were written into settings just above, so the copy must come after
    // them.
    result.settings = settings;
    return result;
}
