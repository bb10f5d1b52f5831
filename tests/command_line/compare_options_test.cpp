// The comparison's command line without running it: what --against names (a scene when it is digits,
// a file otherwise), the frames compared (--frame, --frames, or all a file holds), the tolerances and
// --diff; and the combinations refused with one line and status 2 (a tolerance below 0 or not a
// number, a pixel tolerance beyond 255, pixel specks beyond 999, --diff, --pixel-tolerance or
// --pixel-specks against saved figures, which have no pixels, --json or --frames with nothing to
// report). Catches a file name read as the default
// scene, a silently accepted bad tolerance and --explain --frames refused as before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "case_name.h"
#include "snap/command_line/compare_options.h"
#include "snap/command_line/options.h"
#include "snap_command_line.h"

namespace {

// One accepted command line and the request it must become. The scene and the file are both
// checked for every row, so a row that names one expects the other empty: std::nullopt beside
// "expected.json", or "" beside scene 6.
struct CompareCase {
    const char* name;
    std::vector<std::string> arguments;
    std::optional<int> scene;  // Nothing: against the file.
    const char* file;
    // First, last and step. Compared only when every_saved_frame is false; in the rows that take
    // all of a file's frames, {1, 1, 1} merely fills the place.
    FrameRange frames;
    bool every_saved_frame;
    // Rows that give no --tolerance expect 1e-4 here, and those without --pixel-tolerance expect 0
    // below, so the table pins the defaults as well as the values read.
    double tolerance;
    int pixel_tolerance;
    const char* diff;
};
TOVREL_PRINT_CASE_AS_NAME(CompareCase)

const CompareCase kCompareCases[] = {
    {"SceneFrameOne", {"10", "--against", "6"}, 6, "", {1, 1, 1}, false, 1e-4, 0, ""},
    {"SceneAsConverted", {"10", "--against", "007"}, 7, "", {1, 1, 1}, false, 1e-4, 0, ""},
    {"SceneBeyondTheSlotsAsNumbered", {"10", "--against", "99"}, 99, "", {1, 1, 1}, false, 1e-4, 0, ""},
    {"SceneOverARange",
     {"10", "--frames", "1:360:3", "--against", "6", "--tolerance", "0.01", "--pixel-tolerance", "12",
      "--diff", "d.png", "--json"},
     6,
     "",
     {1, 360, 3},
     false,
     0.01,
     12,
     "d.png"},
    {"SceneOneFrame", {"10", "--frame", "45", "--against", "6"}, 6, "", {45, 45, 1}, false, 1e-4, 0, ""},
    {"FileEveryFrame",
     {"10", "--against", "expected.json"},
     std::nullopt,
     "expected.json",
     {1, 1, 1},
     true,
     1e-4,
     0,
     ""},
    {"FileNamedByDigitsInAFolder",
     {"10", "--against", "./6"},
     std::nullopt,
     "./6",
     {1, 1, 1},
     true,
     1e-4,
     0,
     ""},
    {"FileSomeFrames",
     {"10", "--frames", "5:9", "--against", "e.json", "--tolerance", "0"},
     std::nullopt,
     "e.json",
     {5, 9, 1},
     false,
     0.0,
     0,
     ""},
    {"ToleranceInExponentForm",
     {"1", "--against", "1", "--tolerance", "2.5e-3"},
     1,
     "",
     {1, 1, 1},
     false,
     2.5e-3,
     0,
     ""},
};

// Gives each row of kCompareCases its own test, so one wrong row fails alone and the rest still
// run.
class CompareCommandLineTest : public testing::TestWithParam<CompareCase> {};

// Parses the row's arguments and compares the resulting request field by field; nothing is drawn
// and no file has to exist.
TEST_P(CompareCommandLineTest, BecomesTheRequest) {
    const CompareCase& row = GetParam();
    const CommandLine parsed = Parse(row.arguments);
    // Must be an ASSERT: the next line dereferences the optional, which is empty when the command
    // line was refused.
    ASSERT_TRUE(parsed.request) << "refused: " << parsed.error;
    const SnapRequest& request = *parsed.request;
    EXPECT_EQ(request.mode, SnapMode::kCompare);
    // Compares two optionals, so an empty one equals only another empty one. A file name wrongly
    // read as scene 0 would therefore fail a row that expects std::nullopt.
    EXPECT_EQ(request.comparison.against_scene, row.scene);
    EXPECT_EQ(request.comparison.against_file, row.file);
    EXPECT_EQ(request.every_saved_frame, row.every_saved_frame);
    // With every saved frame asked for, the range means nothing yet: which frames there are
    // depends on the file, and parsing alone is tested here.
    if (!row.every_saved_frame) {
        EXPECT_EQ(request.frames.first, row.frames.first);
        EXPECT_EQ(request.frames.last, row.frames.last);
        EXPECT_EQ(request.frames.step, row.frames.step);
    }
    // Exact equality on purpose: "0.01" and "2.5e-3" must give the same double as the literals in
    // the table. A detour through float would already fail here.
    EXPECT_EQ(request.comparison.tolerance, row.tolerance);
    EXPECT_EQ(request.comparison.pixel_tolerance, row.pixel_tolerance);
    EXPECT_EQ(request.diff, row.diff);
}

// Covers the default and both ends of the accepted range; 1000, the first value past it, is
// refused in kRefusalCases. "007" must give 7, so leading zeros are allowed.
TEST(CompareCommandLineTest, PixelSpecksDefaultToTenAndTakeZeroToNineHundredNinetyNine) {
    const CommandLine plain = Parse({"10", "--against", "6"});
    ASSERT_TRUE(plain.request) << plain.error;
    EXPECT_EQ(plain.request->comparison.pixel_specks, 10);
    // std::pair deduces const char* and int for each entry although the literals differ in length,
    // which gives the braced list the single element type it needs.
    for (const auto& [text, value] : {std::pair{"0", 0}, std::pair{"999", 999}, std::pair{"007", 7}}) {
        const CommandLine set = Parse({"10", "--against", "6", "--pixel-specks", text});
        ASSERT_TRUE(set.request) << set.error;
        EXPECT_EQ(set.request->comparison.pixel_specks, value);
    }
}

// The prefix makes the suite "Arguments/CompareCommandLineTest", which keeps these parameterized
// tests apart from the plain TESTs registered under "CompareCommandLineTest".
INSTANTIATE_TEST_SUITE_P(Arguments, CompareCommandLineTest, testing::ValuesIn(kCompareCases), CaseName());

// A range with --explain has a mode of its own, kExplainRange, while a single --frame stays
// kExplain. Adding -o to the range is refused, and the message must mention --frames.
TEST(ExplainRangeCommandLineTest, FramesGoWithExplainButOutputDoesNot) {
    const CommandLine range = Parse({"9", "--frames", "1:12:2", "--explain", "--json"});
    ASSERT_TRUE(range.request) << range.error;
    EXPECT_TRUE(range.request->mode == SnapMode::kExplainRange && range.request->json);
    // 1:12:2 stands for frames 1, 3, 5, 7, 9 and 11. LAST is a limit that the steps need not land
    // on.
    EXPECT_EQ(range.request->frames.Count(), 6);
    const CommandLine one = Parse({"9", "--frame", "3", "--explain"});
    ASSERT_TRUE(one.request);
    EXPECT_EQ(one.request->mode, SnapMode::kExplain);
    const CommandLine with_picture = Parse({"9", "--frames", "1:3", "--explain", "-o", "a.png"});
    EXPECT_EQ(with_picture.status, 2);
    EXPECT_NE(with_picture.error.find("--frames"), std::string::npos) << with_picture.error;
}

// One refused command line. The unnamed namespace keeps this type apart from the different
// RefusalCase in snap_cli_test.cpp.
struct RefusalCase {
    const char* name;
    std::vector<std::string> arguments;
    // A part of the message, found anywhere in it. It must not be empty, since an empty string is
    // found in every text and the row would then check no wording. A short one such as "--gif"
    // pins only that the option is mentioned.
    const char* error_holds;
};
TOVREL_PRINT_CASE_AS_NAME(RefusalCase)

const RefusalCase kRefusalCases[] = {
    {"ToleranceBelowZero", {"10", "--against", "6", "--tolerance", "-0.1"}, "tolerance -0.1 is below 0"},
    {"ToleranceNotANumber",
     {"10", "--against", "6", "--tolerance", "tight"},
     "tolerance \"tight\" is not a number"},
    {"ToleranceWithUnit", {"10", "--against", "6", "--tolerance", "1e-4mm"}, "is not a number"},
    {"ToleranceInfinite", {"10", "--against", "6", "--tolerance", "inf"}, "is not a number"},
    {"ToleranceEmpty", {"10", "--against", "6", "--tolerance", ""}, "is not a number"},
    {"PixelToleranceBeyond",
     {"10", "--against", "6", "--pixel-tolerance", "256"},
     "pixel tolerance 256 is beyond 255"},
    {"PixelToleranceLong", {"10", "--against", "6", "--pixel-tolerance", "00001000"}, "is beyond 255"},
    {"PixelSpecksTooMany",
     {"10", "--against", "6", "--pixel-specks", "1000"},
     "pixel specks 1000 is beyond 999"},
    {"PixelSpecksNegative",
     {"10", "--against", "6", "--pixel-specks", "-1"},
     "is not a number: digits 0-9 only"},
    {"PixelSpecksAgainstAFile",
     {"10", "--against", "e.json", "--pixel-specks", "3"},
     "--pixel-specks needs a scene to compare with"},
    {"PixelToleranceSigned", {"10", "--against", "6", "--pixel-tolerance", "+3"}, "digits 0-9 only"},
    {"PixelToleranceAgainstFile",
     {"10", "--against", "e.json", "--pixel-tolerance", "3"},
     "saved figures have no pixels"},
    {"DiffAgainstFile", {"10", "--against", "e.json", "--diff", "d.png"}, "saved figures have no pixels"},
    {"DiffNamedEmpty", {"10", "--against", "6", "--diff", ""}, "empty"},
    {"AgainstNothing", {"10", "--against", ""}, "neither a scene nor a file"},
    {"ToleranceAlone", {"10", "--tolerance", "0.1"}, "--against"},
    {"DiffAlone", {"10", "--diff", "d.png"}, "--against"},
    {"AgainstWithGif", {"10", "--against", "6", "--frames", "1:3", "--gif", "a.gif"}, "--gif"},
    {"AgainstWithExplain", {"10", "--against", "6", "--explain"}, "--explain"},
    {"AgainstWithOutput", {"10", "--against", "6", "-o", "a.png"}, "--output"},
    {"FrameAndFrames", {"10", "--against", "6", "--frame", "2", "--frames", "1:3"}, "--frame"},
    {"BadRange", {"10", "--against", "6", "--frames", "3:1"}, "FIRST 3 is after LAST 1"},
    {"JsonAlone", {"10", "--json"}, "--json requires --explain or --against"},
    {"DiffFrameWithoutDiff", {"10", "--against", "6", "--diff-frame", "2"}, "--diff"},
    {"DiffFrameNotCompared",
     {"10", "--against", "6", "--frames", "1:9:2", "--diff", "d.png", "--diff-frame", "4"},
     "--diff-frame 4 is not among the frames compared"},
    {"DiffFrameZero", {"10", "--against", "6", "--diff", "d.png", "--diff-frame", "0"}, "diff frame"},
    {"AnyOrderAlone", {"10", "--any-order"}, "--against"},
    {"EveryFrameAlone", {"10", "--every-frame"}, "--against"},
    {"ComparePageNamedEmpty", {"10", "--against", "6", "--html", ""}, "the --html file name is empty"},
};

// Checks first that the switches are off and no diff frame is set by default, then that each
// option reaches its own field. Frame 7 is accepted because 1:9:2 compares 1, 3, 5, 7 and 9; the
// table above has 4 refused for the same range.
TEST(CompareCommandLineTest, OrderFindingsAndDiffFrameBecomeTheRequest) {
    const CommandLine plain = Parse({"10", "--against", "6"});
    ASSERT_TRUE(plain.request) << plain.error;
    EXPECT_FALSE(plain.request->comparison.any_order);
    EXPECT_FALSE(plain.request->comparison.every_frame);
    EXPECT_FALSE(plain.request->comparison.hide_reference);
    EXPECT_FALSE(plain.request->diff_frame);
    const CommandLine all =
        Parse({"10", "--against", "6", "--frames", "1:9:2", "--any-order", "--every-frame",
               "--hide-reference", "--diff", "d.png", "--diff-frame", "7"});
    ASSERT_TRUE(all.request) << all.error;
    EXPECT_TRUE(all.request->comparison.any_order);
    EXPECT_TRUE(all.request->comparison.every_frame);
    EXPECT_TRUE(all.request->comparison.hide_reference);
    EXPECT_EQ(all.request->diff_frame, 7);
    // With --against, --html fills compare_page and the mode stays kCompare, so the same option
    // leads to a different page than it does without a comparison.
    const CommandLine page = Parse({"10", "--against", "6", "--html", "c.html"});
    ASSERT_TRUE(page.request) << page.error;
    EXPECT_EQ(page.request->compare_page, "c.html");
    EXPECT_EQ(page.request->mode, SnapMode::kCompare) << "the comparison's page, not the report page";
    // --any-order also works against saved figures, unlike the pixel options and --diff, which the
    // table refuses there.
    const CommandLine file = Parse({"10", "--against", "e.json", "--any-order"});
    ASSERT_TRUE(file.request) << file.error;
    EXPECT_TRUE(file.request->comparison.any_order);
}

class CompareRefusedCommandLineTest : public testing::TestWithParam<RefusalCase> {};

// A refusal leaves the request empty, sets status 2 and puts the reason in error. All three are
// checked, since a caller may look at any one of them.
TEST_P(CompareRefusedCommandLineTest, GetsOneLineAndStatusTwo) {
    const CommandLine parsed = Parse(GetParam().arguments);
    EXPECT_FALSE(parsed.request);
    EXPECT_EQ(parsed.status, 2);
    EXPECT_NE(parsed.error.find(GetParam().error_holds), std::string::npos) << "error: " << parsed.error;
    // The text must not even end in a newline: the one that closes the line on standard error is
    // no part of the parsed error.
    EXPECT_EQ(parsed.error.find('\n'), std::string::npos) << "error: " << parsed.error;
}

INSTANTIATE_TEST_SUITE_P(Arguments, CompareRefusedCommandLineTest, testing::ValuesIn(kRefusalCases),
                         CaseName());

// Given alone, --hide-reference is refused like --any-order and --every-frame in the table, with a
// message that points to the option it depends on.
TEST(CompareRefusedCommandLineTest, HidingTheReferenceNeedsAgainst) {
    const CommandLine parsed = Parse({"10", "--hide-reference"});
    EXPECT_FALSE(parsed.request);
    EXPECT_EQ(parsed.status, 2);
    EXPECT_NE(parsed.error.find("--against"), std::string::npos) << "error: " << parsed.error;
}

// The rules both tools read alike: the reason alone for tovrel-snap, after the option and its text
// for tovrel-grade.
struct RulesCase {
    const char* name;
    // Tolerance, pixel tolerance and pixel specks, in that order. {} means the option was not
    // given, which differs from "": NoneGiven is accepted, while EmptyTolerance is refused as not
    // a number.
    ComparisonRuleTexts texts;
    // False stands for a comparison with saved figures, where giving either pixel option is itself
    // the error.
    bool against_scene;
    const char* reason;  // Empty: accepted.
    // The same as reason where the reason already starts with the option, as in
    // PixelsAgainstSavedFigures. An empty text leaves nothing between name and colon:
    // "--tolerance: ...".
    const char* named;   // With the option named.
};
TOVREL_PRINT_CASE_AS_NAME(RulesCase)

const RulesCase kRulesCases[] = {
    {"AllGiven", {"0.5", "12", "0"}, true, "", ""},
    {"NoneGiven", {}, false, "", ""},
    {"ToleranceBelowZero",
     {"-1", {}, {}},
     true,
     "tolerance -1 is below 0",
     "--tolerance -1: tolerance -1 is below 0"},
    {"PixelToleranceBeyond",
     {{}, "256", {}},
     true,
     "pixel tolerance 256 is beyond 255",
     "--pixel-tolerance 256: pixel tolerance 256 is beyond 255"},
    {"PixelSpecksNotANumber",
     {{}, {}, "x"},
     true,
     "pixel specks \"x\" is not a number: digits 0-9 only",
     "--pixel-specks x: pixel specks \"x\" is not a number: digits 0-9 only"},
    {"PixelsAgainstSavedFigures",
     {{}, "3", {}},
     false,
     "--pixel-tolerance needs a scene to compare with: saved figures have no pixels",
     "--pixel-tolerance needs a scene to compare with: saved figures have no pixels"},
    {"SpecksAgainstSavedFigures",
     {{}, {}, "3"},
     false,
     "--pixel-specks needs a scene to compare with: saved figures have no pixels",
     "--pixel-specks needs a scene to compare with: saved figures have no pixels"},
    {"EmptyTolerance",
     {"", {}, {}},
     true,
     "tolerance \"\" is not a number",
     "--tolerance: tolerance \"\" is not a number"},
    {"ToleranceRefusedBeforePixels",
     {"abc", "3", {}},
     false,
     "tolerance \"abc\" is not a number",
     "--tolerance abc: tolerance \"abc\" is not a number"},
};

class ComparisonRulesTest : public testing::TestWithParam<RulesCase> {};

// Runs every row twice, without and with the option named, so both forms of a message are held to
// the same verdict.
TEST_P(ComparisonRulesTest, BothToolsReadAndRefuseAlike) {
    const RulesCase& row = GetParam();
    for (const bool named : {false, true}) {
        // Fresh for each pass, so values read in the first cannot carry over into the second.
        ComparisonOptions options;
        if (row.against_scene) options.against_scene = 6;
        const std::optional<std::string> refusal = ReadComparisonRules(row.texts, named, &options);
        const std::string expected = named ? row.named : row.reason;
        if (expected.empty()) {
            // The streamed *refusal is evaluated only when the check fails, which is exactly when
            // there is a refusal to print.
            EXPECT_FALSE(refusal) << *refusal;
            // An accepted row ends its pass here; the ASSERT below would fail it for having no
            // refusal.
            continue;
        }
        ASSERT_TRUE(refusal) << expected;
        // rfind from position 0 can match only at the very start, so this is a prefix test: the
        // message must begin with the expected text but may go on after it.
        EXPECT_EQ(refusal->rfind(expected, 0), 0U) << *refusal;
    }
}

// Complements the table, which looks only at refusals: here the values must arrive in the options.
// Specks of 0 must replace the default of 10, not be taken for "not given".
TEST(ComparisonRulesTest, AcceptedRulesAreRead) {
    ComparisonOptions options;
    options.against_scene = 6;
    ASSERT_FALSE(ReadComparisonRules({"0.5", "12", "0"}, false, &options));
    EXPECT_EQ(options.tolerance, 0.5);
    EXPECT_EQ(options.pixel_tolerance, 12);
    EXPECT_EQ(options.pixel_specks, 0);
    // With no texts given, the call succeeds and leaves the defaults in place, the same 1e-4 and
    // 10 that the command line yields.
    ComparisonOptions untouched;
    ASSERT_FALSE(ReadComparisonRules({}, true, &untouched));
    EXPECT_EQ(untouched.tolerance, 1e-4);
    EXPECT_EQ(untouched.pixel_specks, 10);
}

INSTANTIATE_TEST_SUITE_P(Texts, ComparisonRulesTest, testing::ValuesIn(kRulesCases), CaseName());

}  // namespace
