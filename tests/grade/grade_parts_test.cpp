// The grader's pure parts: the build's command lines split and rewritten for one learner, frames
// kept from a cut-off run, submissions found by their shape, the tables' quoting, the command line's
// refusals and the sandbox's command line, the learners' folder names, the class page's escaping and
// the fingerprint of a grading.
// Catches a learner's object linked after the libraries (the build's own display.cpp pulled in), a
// frame half written counted as whole, a folder of another shape taken for a submission or a link
// followed, a CSV a spreadsheet splits wrongly, a sandbox that shows /etc or hides nothing, two learners
// in one folder or one in a class output's, a learner's words read as markup, and a grade kept though
// what it was made from changed.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "case_name.h"
#include "exit_status.h"
#include "grade/isolation/build_recipe.h"
#include "grade/outputs/class_page.h"
#include "grade/outputs/class_tables.h"
#include "grade/learner/figure_stream.h"
#include "grade/outputs/fingerprint.h"
#include "grade/command_line/grade_options.h"
#include "grade/learner/grading_fingerprint.h"
#include "grade/class/class_selection.h"
#include "grade/class/learner_folders.h"
#include "grade/isolation/sandbox.h"
#include "grade/isolation/shell_words.h"
#include "grade/class/submission.h"
#include "grade/outputs/grade_row.h"
#include "grade/outputs/grade_score.h"
#include "grade/learner/grader_paths.h"
#include "snap_helpers.h"

namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

// Gives the place of the first word equal to `word` as a whole, or -1 when there is none. "/etc"
// is therefore not found in "/etc/shadow", which lets the tests below ask for a path itself and
// not for what lies under it.
std::ptrdiff_t IndexOf(const Words& words, const std::string& word) {
    const auto found = std::find(words.begin(), words.end(), word);
    return found == words.end() ? -1 : found - words.begin();
}

TEST(ShellWordsTest, SplitsAtBlanksAndKeepsQuotedWordsWhole) {
    // Two blanks in a row and the blank at the end make no empty words. Plain quotes group and
    // disappear, while an escaped quote stays as a character: -DX=\"y\" comes out as -DX="y", the
    // form a compiler has to be given.
    EXPECT_EQ(ShellWords(R"(/usr/bin/c++  -O3 "CMakeFiles/a b.o" -DX=\"y\" )"),
              (Words{"/usr/bin/c++", "-O3", "CMakeFiles/a b.o", "-DX=\"y\""}));
    // An empty line gives no words at all, not one empty word.
    EXPECT_EQ(ShellWords(""), Words{});
}

TEST(BuildRecipeTest, LearnersObjectComesBeforeTheLibrariesAndReplacesTheProgram) {
    BuildRecipe recipe;
    recipe.compiler = "/usr/bin/c++";
    // Two spellings of warnings as errors are mixed with flags that must survive, so dropping only
    // the bare -Werror or dropping too much both show in the compile command below.
    recipe.compile_flags = {"-I/src", "-O2", "-Werror", "-g", "-Werror=unused-function"};
    // The shape of a build's own link line: an object, the program after -o, then the libraries,
    // with paths relative to the folder the build links in.
    recipe.link_words = ShellWords(
        "/usr/bin/c++ -O2 -Wl,--wrap=exit main.o -o ../../tovrel-snap libtovrel_snap.a "
        "../../libtovrel_core.a -lGL");
    const Words link = LinkCommand(recipe, "/scratch/display.o", "/scratch/snap");
    EXPECT_EQ(IndexOf(link, "../../tovrel-snap"), -1) << "the build's own program would be overwritten";
    // The next line reads the word before this one, so the place must be at least 1. The assertion
    // stops the test before a -1 becomes a huge index.
    ASSERT_GE(IndexOf(link, "/scratch/snap"), 1);
    EXPECT_EQ(link[static_cast<std::size_t>(IndexOf(link, "/scratch/snap") - 1)], "-o");
    // A linker takes a member out of a static library only for a symbol still undefined when it
    // gets there. With the learner's object first, its functions are already defined and the
    // library's own copy is not pulled in.
    EXPECT_LT(IndexOf(link, "/scratch/display.o"), IndexOf(link, "../../libtovrel_core.a"));
    // Options of the build's link line are carried over. Without the wrap of exit, calls to it
    // would link to the plain function.
    EXPECT_GE(IndexOf(link, "-Wl,--wrap=exit"), 0);
    EXPECT_EQ(CompileCommand(recipe, "/src/scenes/display.cpp", "/scratch/display.o"),
              (Words{"/usr/bin/c++", "-I/src", "-O2", "-g", "-c", "/src/scenes/display.cpp", "-o",
                     "/scratch/display.o"}))
        << "the build's flags, without its warnings as errors";
}

struct StreamCase {
    const char* name;
    const char* output;
    // The frame numbers that should be kept, in order. A frame counts once its closing brace is
    // there, with or without the newline: `{"frame":2}` at the end is kept, `{"frame":2` is
    // dropped.
    std::vector<int> frames;
};
TOVREL_PRINT_CASE_AS_NAME(StreamCase)

const StreamCase kStreamCases[] = {
    {"Whole", "{\"scene\":10,\"frames\":[\n{\"frame\":1},\n{\"frame\":2}\n]}\n", {1, 2}},
    {"CutAfterAFrame", "{\"scene\":10,\"frames\":[\n{\"frame\":1},\n{\"frame\":2},\n", {1, 2}},
    {"CutInsideAFrame", "{\"scene\":10,\"frames\":[\n{\"frame\":1},\n{\"frame\":2,\"sol", {1}},
    {"LastFrameWithoutNewline", "{\"scene\":10,\"frames\":[\n{\"frame\":1},\n{\"frame\":2}", {1, 2}},
    {"LastFrameCutShort", "{\"scene\":10,\"frames\":[\n{\"frame\":1},\n{\"frame\":2", {1}},
    {"NothingButTheHead", "{\"scene\":10,\"frames\":[\n", {}},
    {"Empty", "", {}},
    {"PrintedNoise", "{\"scene\":10,\"frames\":[\n{\"frame\":1},\nhello\n{\"frame\":2}\n]}\n", {1}},
    {"FramesNotRising", "{\"scene\":10,\"frames\":[\n{\"frame\":2},\n{\"frame\":2}\n]}\n", {2}},
};

class FigureStreamTest : public testing::TestWithParam<StreamCase> {};

// Reading stops at the first line that is not the next frame. In PrintedNoise the whole frame 2
// after "hello" is not kept, so the result is {1}; in FramesNotRising the second frame 2 does not
// rise above the first and is dropped.
TEST_P(FigureStreamTest, KeepsWholeFramesAndMakesOneDocument) {
    const StreamedFigures figures = WholeFrames(GetParam().output);
    EXPECT_EQ(figures.frames, GetParam().frames);
    // With exceptions turned off, a text that does not parse gives a discarded value, which is no
    // object, so the assertion below fails with the document printed instead of the test ending in
    // a throw.
    const nlohmann::json document = nlohmann::json::parse(figures.document, nullptr, false);
    ASSERT_TRUE(document.is_object()) << figures.document;
    // The document is closed again after a cut, so it holds as many frames as the list. For
    // CutInsideAFrame that is one frame in valid JSON, though the output broke off in the middle
    // of the second.
    EXPECT_EQ(document["frames"].size(), GetParam().frames.size());
}

INSTANTIATE_TEST_SUITE_P(Outputs, FigureStreamTest, testing::ValuesIn(kStreamCases), CaseName());

struct SubmissionCase {
    const char* name;
    std::vector<const char*> files;  // Made under the folder; "link:" makes a link to /etc/hostname.
    // Relative to the temporary folder, as a teacher would type it, so a slash at the end is
    // allowed and must change neither the learner's name nor the path found.
    const char* handed_in;
    // Expected even when no scene file is found: a missing frank.cpp still belongs to "frank".
    // Only .cpp is taken off, so erin.txt keeps its whole name.
    const char* learner;
    const char* scene_file;  // Relative to the folder; empty for none.
};
TOVREL_PRINT_CASE_AS_NAME(SubmissionCase)

const SubmissionCase kSubmissionCases[] = {
    {"FileNamedAfterTheLearner", {"alice.cpp"}, "alice.cpp", "alice", "alice.cpp"},
    {"FolderWithDisplayCpp", {"bob/display.cpp"}, "bob", "bob", "bob/display.cpp"},
    {"FolderWithTrailingSlash", {"bob/display.cpp"}, "bob/", "bob", "bob/display.cpp"},
    {"CopyOfTheRepository",
     {"carol/src/scenes/display.cpp", "carol/README.md"},
     "carol",
     "carol",
     "carol/src/scenes/display.cpp"},
    {"FolderWithOtherFiles", {"dave/scene.cpp"}, "dave", "dave", ""},
    {"NotACppFile", {"erin.txt"}, "erin.txt", "erin.txt", ""},
    {"Missing", {}, "frank.cpp", "frank", ""},
    {"LinkToATeachersFile", {"link:gina.cpp"}, "gina.cpp", "gina", ""},
    // A scene file that is a link is refused, not passed over for another.
    {"DisplayCppALinkBesideACopyOfTheRepository",
     {"ivan/src/scenes/display.cpp", "link:ivan/display.cpp"},
     "ivan",
     "ivan",
     ""},
    {"DisplayCppBesideACopyOfTheRepository",
     {"hana/display.cpp", "hana/src/scenes/display.cpp"},
     "hana",
     "hana",
     "hana/display.cpp"},
};

class SubmissionTest : public testing::TestWithParam<SubmissionCase> {};

TEST_P(SubmissionTest, FindsTheSceneFileOrNone) {
    const SubmissionCase& row = GetParam();
    const TemporaryFolder folder;
    // The rows hold C strings. Each is turned into a std::string here, because rfind and substr
    // are needed on it.
    for (const std::string file : row.files) {
        // Asks only whether the name starts with the five characters "link:", which substr(5) then
        // takes off. No parent folder is made for a link, so a row must list a file in the same
        // folder first, as ivan's does.
        if (file.rfind("link:", 0) == 0) {
            fs::create_symlink("/etc/hostname", folder.File(file.substr(5)));
            continue;
        }
        // For a file directly in the temporary folder the parent is that folder, which exists
        // already, and the call then does nothing.
        fs::create_directories(fs::path(folder.File(file)).parent_path());
        // The stream is a temporary, closed at the end of the statement, so the text is on disk
        // before the submission is looked for.
        std::ofstream(folder.File(file)) << "void Display10() {}\n";
    }
    const Submission submission = FindSubmission(folder.File(row.handed_in));
    EXPECT_EQ(submission.learner, row.learner);
    if (std::string(row.scene_file).empty()) {
        // The value is read only when the expectation fails, which is exactly when there is one to
        // print.
        EXPECT_FALSE(submission.scene_file.has_value()) << *submission.scene_file;
    } else {
        // No scene file becomes an empty path, which fails the comparison with a message instead
        // of reading an optional that holds nothing.
        EXPECT_EQ(submission.scene_file.value_or(""), folder.File(row.scene_file));
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, SubmissionTest, testing::ValuesIn(kSubmissionCases), CaseName());

struct ShownCase {
    const char* name;
    // A std::string and not a C string, because the ControlCharacters row has a zero byte in the
    // middle, where a C string would end.
    std::string bytes;
    std::string shown;
};
TOVREL_PRINT_CASE_AS_NAME(ShownCase)

const std::string kReplacement = "\xEF\xBF\xBD";

const ShownCase kShownCases[] = {
    {"Utf8StaysItself", "zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x99\x82",
     "zo\xC3\xAB \xE2\x82\xAC \xF0\x9F\x99\x82"},
    // "/" written in three bytes, as a name could hide a path in it: each byte stands alone.
    {"OverlongFormIsNoCharacter", "a\xE0\x80\xAF", "a" + kReplacement + kReplacement + kReplacement},
    {"SurrogateIsNoCharacter", "\xED\xA0\x80", kReplacement + kReplacement + kReplacement},
    {"CutShort", "b\xC3", "b" + kReplacement},
    {"ControlCharacters", std::string("\x1F\x7F\t") + '\0' + " ",
     kReplacement + kReplacement + kReplacement + kReplacement + " "},
};

class ShownTextTest : public testing::TestWithParam<ShownCase> {};

// Each byte that belongs to no valid character gets a replacement of its own: the three bytes E0
// 80 AF give three. A tab, a zero byte and 7F are replaced as well, while a space stays.
TEST_P(ShownTextTest, ShowsUtf8AndReplacesWhatIsNot) {
    EXPECT_EQ(ShownText(GetParam().bytes), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Bytes, ShownTextTest, testing::ValuesIn(kShownCases), CaseName());

TEST(ClassTablesTest, CsvQuotesWhatWouldSplitAFieldAndJunitCountsFailuresAndErrors) {
    // The values are given by position in the order GradeRow declares its fields, so a field added
    // in the middle of the struct shifts everything after it in this file.
    GradeRow passed{"alice",
                    true,
                    "",
                    "agrees",
                    3,
                    3,
                    3,
                    0,
                    "all 3 frames agree",
                    "alice/page.html",
                    "",
                    "alice/compare.html"};
    // The finding holds both a comma and double quotes, the two characters that would end or break
    // a CSV field. One of three frames agrees, which makes the share 0.333.
    GradeRow differs{"bob", true, "", "differs", 3, 3, 1, 2, "frame 2: 2.50 here, \"0.00\" there",
                     "",    "",   ""};
    // Not built, so the JUnit table counts it as an error, while bob, who built but differs,
    // counts as a failure. The "<" in the message is there for the XML escaping.
    GradeRow broken{"carol", false, "display.cpp:1: error: x < y", "does not compile", 3, 0, 0, 0, "", "",
                    "",      ""};
    const std::string csv = GradesCsv({passed, differs, broken});
    // Records end in CR LF. The whole heading is compared, so a column added, renamed or moved
    // shows here before a grade book that reads the columns does.
    EXPECT_EQ(
        csv.substr(0, csv.find("\r\n")),
        "learner,handed_in,built,build_error,status,frames,compared,agree,first_difference,finding,page,"
        "comparison,picture,passed,first_solid,share,findings,finding_kinds");
    // The field is put in quotes and each quote inside is doubled. After it come the empty page,
    // comparison and picture, then passed as false, an empty first_solid, share 0.333, 0 findings
    // and an empty list of kinds before the line end.
    EXPECT_NE(
        csv.find(
            "bob,,true,,differs,3,3,1,2,\"frame 2: 2.50 here, \"\"0.00\"\" there\",,,,false,,0.333,0,\r\n"),
        std::string::npos)
        << csv;
    const nlohmann::json json = nlohmann::json::parse(GradesJson({passed, differs, broken}));
    ASSERT_EQ(json.size(), 3U);
    EXPECT_EQ(json[0]["passed"], true);
    EXPECT_EQ(json[2]["build_error"], "display.cpp:1: error: x < y");
    const std::string junit = GradesJunit({passed, differs, broken}, "class");
    // Of three rows alice passes and is in neither count, bob is the one failure and carol the one
    // error, so no row is counted twice.
    EXPECT_NE(junit.find("tests=\"3\" failures=\"1\" errors=\"1\""), std::string::npos) << junit;
    EXPECT_NE(junit.find("x &lt; y"), std::string::npos) << junit;
}

struct ShareCase {
    const char* name;
    const char* status;
    // The frames asked for, not those that were drawn: a run that ends after 99 of 360 is still
    // measured against 360, and 99 / 360 gives 0.275.
    int frames;
    int agree;
    // Always three decimals and rounded down: 1999 of 2000 is 0.9995, which ordinary rounding
    // would show as 1.000, the mark of a full pass. No frames asked gives 0.000 instead of a
    // division by zero.
    const char* share;
};
TOVREL_PRINT_CASE_AS_NAME(ShareCase)

const ShareCase kShareCases[] = {
    {"EveryFrame", "agrees", 360, 360, "1.000"},
    {"AllButOneRoundsDown", "differs", 360, 359, "0.997"},
    {"NeverOneUnlessAll", "differs", 2000, 1999, "0.999"},
    {"CrashedEarly", "ended the run", 360, 99, "0.275"},
    {"NoFramesAsked", "not graded", 0, 0, "0.000"},
    {"AnotherScenesLines", "draws another scene", 360, 360, "0.000"},
    {"PicturesNotShown", "pictures not on screen", 360, 360, "0.000"},
};

class ShareTest : public testing::TestWithParam<ShareCase> {};

// The share a grade book takes, the same in every table.
TEST_P(ShareTest, IsTheFramesAskedForThatAgreeInThousandthsRoundedDown) {
    // The status matters as much as the counts. With "draws another scene" or "pictures not on
    // screen" all 360 frames agree and the share is still 0.000.
    GradeRow row;
    row.learner = "alice";
    row.built = true;
    row.status = GetParam().status;
    row.frames = GetParam().frames;
    row.compared = GetParam().agree;
    row.agree = GetParam().agree;
    const std::string share = GetParam().share;
    EXPECT_EQ(ShareText(row), share);
    // The text searched for is the end of the record: the comma after passed, an empty
    // first_solid, the share, 0 findings and no kinds. The commas around it keep the share from
    // matching inside another number.
    EXPECT_NE(GradesCsv({row}).find(",," + share + ",0,\r\n"), std::string::npos) << GradesCsv({row});
    // In the JSON table the share is a string with the same three decimals, not a number, so
    // "1.000" does not turn into 1.0.
    EXPECT_EQ(nlohmann::json::parse(GradesJson({row}))[0]["share"], share);
    EXPECT_NE(GradesJunit({row}, "class").find("<property name=\"share\" value=\"" + share + "\"/>"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Rows, ShareTest, testing::ValuesIn(kShareCases), CaseName());

// A learner who crashed at frame 100 with every frame so far agreeing has no first difference: an
// empty field, never frame 0; one who differs has it, with the findings by kind and the time taken.
TEST(ClassTablesTest, FirstDifferenceIsEmptyForNoneAndFindingsAndTimeAreGiven) {
    // In a row, 0 as the first difference means there is none. Each table has to turn that into
    // its own empty value, as frame 0 would read as a real frame.
    GradeRow crashed{"carol", true, "", "ended the run", 360, 99, 99, 0, "scene 10 ended during frame 100",
                     "",      "",   ""};
    crashed.seconds = 2.5;
    GradeRow differs{
        "dave", true, "", "differs", 4, 4, 1, 2, "frame 2: ...", "dave/page.html", "", "dave/compare.html"};
    differs.first_solid = 3;
    // The kinds carry their counts, and the number of findings is their sum: 2 + 1 = 3.
    differs.finding_kinds = {{"leaked-calls", 2}, {"model matrix", 1}};
    differs.seconds = 0.25;
    const std::string csv = GradesCsv({crashed, differs});
    // Nothing stands between the two commas after 99,99: that is the empty first difference.
    EXPECT_NE(csv.find("\r\ncarol,,true,,ended the run,360,99,99,,"), std::string::npos) << csv;
    // The end of dave's record: not passed, first solid 3, share 1 / 4 = 0.250, 3 findings, then
    // the kinds joined with "; " so that no comma splits the field.
    EXPECT_NE(csv.find(",false,3,0.250,3,leaked-calls 2; model matrix 1\r\n"), std::string::npos) << csv;
    const nlohmann::json json = nlohmann::json::parse(GradesJson({crashed, differs}));
    // JSON has a value for "none", so both fields are null here and not an empty string or 0.
    EXPECT_TRUE(json[0]["first_difference"].is_null()) << json[0];
    EXPECT_TRUE(json[0]["first_solid"].is_null()) << json[0];
    EXPECT_EQ(json[1]["first_difference"], 2);
    EXPECT_EQ(json[1]["findings"], 3);
    EXPECT_EQ(json[1]["finding_kinds"], (nlohmann::json{{"leaked-calls", 2}, {"model matrix", 1}}));
    const std::string junit = GradesJunit({crashed, differs}, "class");
    // The suite's time is the sum of its rows, 2.5 + 0.25 = 2.750. Carol crashed but did build, so
    // there are no errors.
    EXPECT_NE(junit.find("errors=\"0\" time=\"2.750\">"), std::string::npos) << junit;
    EXPECT_NE(junit.find("name=\"carol\" time=\"2.500\">"), std::string::npos) << junit;
    EXPECT_NE(junit.find("<property name=\"first_difference\" value=\"\"/>"), std::string::npos) << junit;
    EXPECT_NE(junit.find("<property name=\"finding_kinds\" value=\"leaked-calls 2; model matrix 1\"/>"),
              std::string::npos)
        << junit;
    // The class page links both of dave's pages at the frame and the solid; carol's at no frame.
    const std::string page = ClassPage({crashed, differs}, {"", ""}, "Grades");
    // The "&" between frame and solid is written as &amp; because it stands in an attribute; a
    // browser turns it back when the link is followed.
    EXPECT_NE(page.find("href=\"dave/page.html#frame=2&amp;solid=3\""), std::string::npos) << page;
    EXPECT_NE(page.find("href=\"dave/compare.html#frame=2&amp;solid=3\""), std::string::npos) << page;
    EXPECT_EQ(page.find("#frame=0"), std::string::npos) << page;
    // grade.json keeps all of it, the seconds beside the row, for --collect.
    const std::optional<GradeRow> kept =
        RowFromGradeFile(nlohmann::json::parse(GradeFileText("print", differs)));
    ASSERT_TRUE(kept.has_value());
    // RowJson is what the tables share and leaves out the time, so the seconds are compared on
    // their own in the next line.
    EXPECT_EQ(RowJson(*kept), RowJson(differs));
    EXPECT_EQ(kept->seconds, 0.25);
    const std::optional<GradeRow> none =
        RowFromGradeFile(nlohmann::json::parse(GradeFileText("print", crashed)));
    ASSERT_TRUE(none.has_value());
    // The way back: the null written for a row without a difference is read as 0 again, so a
    // collected row gives the same tables as a fresh one.
    EXPECT_EQ(none->first_difference, 0);
}

// What a learner wrote or caused, in every table and the class page, read as text and never as markup
// or as a field's or attribute's end.
TEST(ClassTablesTest, LearnersWordsStayInTheirFieldInEveryTable) {
    // Both of the learner's texts hold markup and double quotes, and the finding a newline too, so
    // each table meets the characters that could end its field or attribute.
    GradeRow row{"erin",
                 false,
                 "display.cpp:2: error: \"<script>alert(1)</script>\"",
                 "does not compile",
                 3,
                 0,
                 0,
                 0,
                 "line one\nline two <img src=x onerror=alert(2)> \"quoted\"",
                 "",
                 "",
                 ""};
    const std::string csv = GradesCsv({row});
    EXPECT_NE(csv.find(",\"line one\nline two <img src=x onerror=alert(2)> \"\"quoted\"\"\","),
              std::string::npos)
        << csv;
    // The finding above has quotes as well, which alone would get it quoted. This copy has only
    // the newline, and so shows that a newline is enough.
    GradeRow two_lines = row;
    two_lines.finding = "line one\nline two";
    EXPECT_NE(GradesCsv({two_lines}).find(",\"line one\nline two\","), std::string::npos)
        << "a field with a newline alone, unquoted";
    const std::string junit = GradesJunit({row}, "class");
    // For a row that did not build, the build error is the message attribute, so its quotes have
    // to be escaped along with the angle brackets or the attribute would end early.
    EXPECT_NE(junit.find("message=\"display.cpp:2: error: &quot;&lt;script&gt;"), std::string::npos) << junit;
    EXPECT_EQ(junit.find("\"<script>"), std::string::npos) << junit;
    // Marked as built, the same row becomes a failure, whose message is the finding instead of the
    // build error. That way both texts are checked in the attribute.
    row.built = true;
    const std::string failed = GradesJunit({row}, "class");
    // The last `"` searched for is the attribute's own end, directly after the finding's last
    // escaped quote.
    EXPECT_NE(failed.find("&quot;quoted&quot;\">"), std::string::npos) << failed;
    // Set back so that the class page below shows the build error again.
    row.built = false;
    const std::string page = ClassPage({row}, {""}, "Grades");
    EXPECT_EQ(page.find("<script>alert(1)"), std::string::npos) << "a build error read as markup";
    EXPECT_EQ(page.find("<img src=x"), std::string::npos) << "a finding read as markup";
    // The two checks above would also pass if the page dropped the text. This one shows that the
    // learner's words are there, escaped.
    EXPECT_NE(page.find("&lt;script&gt;alert(1)"), std::string::npos) << page;
}

struct PathCase {
    const char* name;
    const char* text;
    const char* shown;
};
TOVREL_PRINT_CASE_AS_NAME(PathCase)

const PathCase kPathCases[] = {
    {"SourcesRelative", "/home/t/tovrel/src/scenes/display.cpp:3: error", "src/scenes/display.cpp:3: error"},
    {"SourcesThemselves", "cd /home/t/tovrel && make", "cd <source> && make"},
    {"BuildInsideTheSources", "/home/t/tovrel/build/libtovrel_core.a", "<build>/libtovrel_core.a"},
    {"ScratchInsideTheGradersFolder", "wrote /tmp/tovrel-grade.ab12/alice/page.html",
     "wrote <scratch>/page.html"},
    {"GradersFolderItself", "/tmp/tovrel-grade.ab12/reference.json", "<grader>/reference.json"},
    {"OnlyWholeNames", "/tmp/tovrel-grade.ab12x/alice and /home/t/tovrel-old/",
     "/tmp/tovrel-grade.ab12x/alice and /home/t/tovrel-old/"},
    {"EveryTime", "/home/t/tovrel/build /home/t/tovrel/build: /home/t/tovrel/build",
     "<build> <build>: <build>"},
};

class GraderPathsTest : public testing::TestWithParam<PathCase> {};

TEST_P(GraderPathsTest, EachFolderTakesItsOwnNameAndOnlyWhole) {
    // The sources stand before the build inside them, and the build's path has a slash at the end,
    // so neither the order nor that slash may decide the result. /home/t/tovrel/build/x becomes
    // <build>/x and not build/x. The empty name makes paths in the sources relative, while the
    // sources' folder itself is shown as <source>.
    const FolderNames names{{"/home/t/tovrel", ""},
                            {"/home/t/tovrel/build/", "<build>"},
                            {"/tmp/tovrel-grade.ab12/alice", "<scratch>"},
                            {"/tmp/tovrel-grade.ab12", "<grader>"}};
    EXPECT_EQ(WithoutGraderPaths(GetParam().text, names), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Texts, GraderPathsTest, testing::ValuesIn(kPathCases), CaseName());

struct FolderCase {
    const char* name;
    Words learners;
    // What each learner's name becomes, in the same order. Each byte a folder name may not hold
    // becomes "_", so "è", two bytes in UTF-8, gives two: "ève" is "__ve". Names are cut at 100
    // characters.
    Words folders;
    std::optional<std::pair<std::size_t, std::size_t>> shared;  // The first two that share a folder.
};
TOVREL_PRINT_CASE_AS_NAME(FolderCase)

const std::string kLongName(255, 'a');
using Shared = std::pair<std::size_t, std::size_t>;

const FolderCase kFolderCases[] = {
    {"EachOwnName", {"alice", "bob", "alice-2"}, {"alice", "bob", "alice-2"}, std::nullopt},
    {"SameNameTwice", {"bob", "alice", "carol", "alice"}, {"bob", "alice", "carol", "alice"}, Shared{1, 3}},
    {"SameNameButForCase", {"Alice", "alice"}, {"Alice", "alice"}, Shared{0, 1}},
    {"ClassOutputs",
     {"grades.csv", "index.html.new", "Junit.xml", "grades.json.tmp", "grades"},
     {"_grades.csv", "_index.html.new", "_Junit.xml", "_grades.json.tmp", "grades"},
     std::nullopt},
    {"StartsWithADot", {".hidden", ".", ".."}, {"_.hidden", "_.", "_.."}, std::nullopt},
    {"ClassOutputNamesInsideOthers",
     {"my-grades.csv", "old_index.html"},
     {"my-grades.csv", "old_index.html"},
     std::nullopt},
    {"CharactersNoFolderTakes", {"bob smith", "ève"}, {"bob_smith", "__ve"}, std::nullopt},
    {"AccentsThatMakeOneFolder", {"zoë", "zoé"}, {"zo__", "zo__"}, Shared{0, 1}},
    {"TakenByAFolderLearnersSee", {"build", "_build"}, {"_build", "_build"}, Shared{0, 1}},
    {"TooLong", {kLongName, kLongName + "b"}, {std::string(100, 'a'), std::string(100, 'a')}, Shared{0, 1}},
};

class LearnerFoldersTest : public testing::TestWithParam<FolderCase> {};

// Making a folder name and finding a clash are separate steps: LearnerFolder looks at one name
// alone and may give the same folder twice, and FirstSharedFolder then has to be asked about the
// whole list.
TEST_P(LearnerFoldersTest, EachNameHasOneFolderAndTwoThatShareOneAreFound) {
    // Names the learner may not have because something else uses them, here the class outputs and
    // a folder "build". Such a name gets "_" in front, which is how "build" meets a learner really
    // called "_build".
    const auto taken = [](const std::string& name) { return IsClassOutputName(name) || name == "build"; };
    Words folders;
    for (const std::string& learner : GetParam().learners) folders.push_back(LearnerFolder(learner, taken));
    EXPECT_EQ(folders, GetParam().folders);
    // Whatever the name was, the folder made from it must itself be a usable name: not empty, no
    // dot in front and at most 100 characters.
    for (const std::string& folder : folders) EXPECT_TRUE(IsUsableLearnerName(folder)) << folder;
    // Folders that differ only in case count as shared, since some file systems keep them as one:
    // "Alice" and "alice" give the pair 0 and 1, though both strings stay as they are.
    EXPECT_EQ(FirstSharedFolder(folders), GetParam().shared);
}

INSTANTIATE_TEST_SUITE_P(Names, LearnerFoldersTest, testing::ValuesIn(kFolderCases), CaseName());

TEST(LearnerNameTest, IsUpToAHundredLettersDigitsDotsDashesAndUnderscores) {
    EXPECT_TRUE(IsUsableLearnerName("Ann-2_b.c"));
    EXPECT_TRUE(IsUsableLearnerName(std::string(100, 'a')));
    // One over the limit, the same 100 that LearnerFolder cuts a longer name to.
    EXPECT_FALSE(IsUsableLearnerName(std::string(101, 'a')));
    // Dots are allowed inside a name but not in front, which also rules out "." and "..".
    EXPECT_FALSE(IsUsableLearnerName(".ann"));
    EXPECT_FALSE(IsUsableLearnerName("ann smith"));
    EXPECT_FALSE(IsUsableLearnerName(""));
}

// Handed in as `path`, named `name`, in the folder `learner`.
Submission HandedIn(const std::string& path, const std::string& name, const std::string& learner) {
    // The three are kept apart because they can differ: class/zoë.cpp is handed in, "zoë" is the
    // name and "zo__" the folder. No scene file is set.
    Submission submission;
    submission.handed_in = path;
    submission.name = name;
    submission.learner = learner;
    return submission;
}

// Makes names l0, l1 and so on, each its own folder, to reach the limit of a refusal's list: ten
// names are all written out, an eleventh becomes "and 1 more".
std::vector<Submission> ClassOf(int learners) {
    std::vector<Submission> submissions;
    for (int i = 0; i < learners; ++i) {
        const std::string name = "l" + std::to_string(i);
        submissions.push_back(HandedIn("class/" + name + ".cpp", name, name));
    }
    return submissions;
}

struct OnlyCase {
    const char* name;
    std::vector<Submission> submissions;
    const char* only;
    const char* refusal;  // Empty: one is kept, and it is the first whose name starts as `only` does.
};
TOVREL_PRINT_CASE_AS_NAME(OnlyCase)

const std::vector<Submission> kZoeAndBob = {HandedIn("class/zoë.cpp", "zoë", "zo__"),
                                            HandedIn("class/bob", "bob", "bob")};

const OnlyCase kOnlyCases[] = {
    {"ByItsFolder", kZoeAndBob, "zo__", ""},
    {"ByTheFileHandedIn", kZoeAndBob, "zoë.cpp", ""},
    // Another accent, as a folder would take it: the one meant is named.
    {"MeantByTheFolderItWouldHave", kZoeAndBob, "zoè",
     "--only zoè: no such submission; \"class/zoë.cpp\" is --only zoë"},
    {"MeantByTwoNamesButForCase",
     {HandedIn("a/Ann.cpp", "Ann", "Ann"), HandedIn("b/ann.cpp", "ann", "ann")},
     "ANN",
     "--only ANN: no such submission; the class's names: Ann, ann"},
    {"NamesQuotedAsAShellTakesThemBack",
     {HandedIn("class/o'neil.cpp", "o'neil", "o_neil"), kZoeAndBob[1]},
     "nobody",
     "--only nobody: no such submission; the class's names: 'o'\\''neil', bob"},
    {"TenNamesAreAllSaid", ClassOf(10), "nobody",
     "--only nobody: no such submission; the class's names: l0, l1, l2, l3, l4, l5, l6, l7, l8, l9"},
    {"TheEleventhIsCounted", ClassOf(11), "nobody",
     "--only nobody: no such submission; the class's names: l0, l1, l2, l3, l4, l5, l6, l7, l8, l9 and 1 "
     "more"},
};

class KeepOnlyTest : public testing::TestWithParam<OnlyCase> {};

TEST_P(KeepOnlyTest, KeepsTheOneNamedOrSaysWhichWasMeant) {
    const OnlyCase& row = GetParam();
    // KeepOnly changes the list it is given, so it works on a copy and the row stays whole to
    // compare with.
    std::vector<Submission> submissions = row.submissions;
    const std::optional<std::string> refusal = KeepOnly(submissions, row.only);
    if (*row.refusal != '\0') {
        // The whole line is compared. A name with a quote in it has to be written so that a shell
        // gives it back: o'neil becomes 'o'\''neil', while plain names and zoë are left bare.
        EXPECT_EQ(refusal, std::optional<std::string>(row.refusal));
        // A refusal leaves the list as it was; nothing is taken out before the name is found.
        EXPECT_EQ(submissions.size(), row.submissions.size());
        return;
    }
    EXPECT_EQ(refusal, std::nullopt);
    ASSERT_EQ(submissions.size(), 1U);
    EXPECT_EQ(submissions[0].handed_in, row.submissions[0].handed_in);
}

INSTANTIATE_TEST_SUITE_P(Names, KeepOnlyTest, testing::ValuesIn(kOnlyCases), CaseName());

// A list written on Windows: its line ends and blank lines are no part of any path.
TEST(ClassListTest, ReadsEachLineAPathBesideThoseNamedAndSortsThem) {
    const std::string list = testing::TempDir() + "/class-list-crlf.txt";
    // The blank line holds just a carriage return once it is split at the newline. Kept, it would
    // be taken for a submission of that name.
    std::ofstream(list) << "b/bob.cpp\r\n\r\na/ann\r\n";
    GradeSettings settings;
    settings.submissions = {"c/cy.cpp"};
    settings.list_file = list;
    // No value means no refusal, the same convention as KeepOnly.
    EXPECT_EQ(ReadClassList(settings), std::nullopt);
    // The list's two paths are added to the one already given, and then all are sorted: b, a from
    // the file and c from before come out as a, b, c.
    EXPECT_EQ(settings.submissions, (Words{"a/ann", "b/bob.cpp", "c/cy.cpp"}));
    std::filesystem::remove(list);
}

// Each part of what a grade is made from changes its fingerprint, so that a grade kept from before the
// change is made again.
TEST(GradingFingerprintTest, ChangesWithEachPartOfTheGrading) {
    const TemporaryFolder folder;
    const std::string reference = folder.File("arm.json");
    // The fingerprint depends on what these files hold and not only on their names, so they must
    // be written before it is first taken.
    std::ofstream(reference) << "{\"frames\":[{\"frame\":1}]}";
    std::ofstream(folder.File("tovrel-grade-build.json")) << "{\"compiler\":\"/usr/bin/c++\"}";
    GradeContext base;
    base.settings.test_number = 10;
    base.reference_figures = reference;
    base.reference_name = "arm.json";
    base.frames = {1};
    base.learner_frames = FrameRange{1, 1, 1};
    const std::string before = GradingFingerprint(base, folder.Path());
    // Taken twice from the same parts it must be the same, or no grade could ever be kept.
    EXPECT_EQ(GradingFingerprint(base, folder.Path()), before);
    // Each entry changes a single field. A setting that can alter a grade but is left out of the
    // fingerprint would let an old grade stand, so a new one needs its own entry here.
    const std::vector<std::pair<const char*, std::function<void(GradeContext&)>>> changes = {
        {"slot", [](GradeContext& c) { c.settings.test_number = 11; }},
        {"reference name", [](GradeContext& c) { c.reference_name = "arm2.json"; }},
        {"frames",
         [](GradeContext& c) {
             c.learner_frames = FrameRange{1, 2, 1};
         }},
        {"tolerance", [](GradeContext& c) { c.settings.comparison.tolerance = 1e-3; }},
        {"timeout", [](GradeContext& c) { c.settings.timeout = 5; }},
        {"pixel tolerance", [](GradeContext& c) { c.settings.comparison.pixel_tolerance = 8; }},
        {"pixel specks", [](GradeContext& c) { c.settings.comparison.pixel_specks = 0; }},
        {"any order", [](GradeContext& c) { c.settings.comparison.any_order = true; }},
        {"every frame", [](GradeContext& c) { c.settings.comparison.every_frame = true; }},
        {"sandbox", [](GradeContext& c) { c.settings.sandbox = false; }},
        {"scratch bound", [](GradeContext& c) { c.scratch_bytes = 1; }},
        {"tmp bound", [](GradeContext& c) { c.tmp_bytes = 1; }},
    };
    for (const auto& [what, change] : changes) {
        // A fresh copy for each change, so that a difference comes from this one alone and not
        // from those before it.
        GradeContext changed = base;
        change(changed);
        EXPECT_NE(GradingFingerprint(changed, folder.Path()), before) << what;
    }
    // The reference's name and path stay the same and only its figures change.
    std::ofstream(reference) << "{\"frames\":[{\"frame\":1,\"solids\":[]}]}";
    EXPECT_NE(GradingFingerprint(base, folder.Path()), before) << "the reference's figures";
    std::ofstream(reference) << "{\"frames\":[{\"frame\":1}]}";
    // The old text brings back the old fingerprint, although the file was written again: what
    // counts is its contents, not when it was written. It also makes the recipe the only change in
    // the check that follows.
    ASSERT_EQ(GradingFingerprint(base, folder.Path()), before);
    std::ofstream(folder.File("tovrel-grade-build.json")) << "{\"compiler\":\"/usr/bin/clang++\"}";
    EXPECT_NE(GradingFingerprint(base, folder.Path()), before) << "the build's recipe";
}

TEST(FingerprintTest, TellsPartsApart) {
    // Both sides add up to the same letters, "abc". Without a mark of where each part ends, text
    // moved from one part to the next would go unnoticed.
    EXPECT_NE(Fingerprint().Add("ab").Add("c").Hex(), Fingerprint().Add("a").Add("bc").Hex());
    EXPECT_EQ(Fingerprint().Add("x").Hex(), Fingerprint().Add("x").Hex());
    // Sixteen hexadecimal digits, which is 64 bits.
    EXPECT_EQ(Fingerprint().Add("x").Hex().size(), 16U);
}

struct RefusalCase {
    const char* name;
    // The arguments without the program's name. An empty string among them is a value given as "",
    // which has to be refused and not read as 0.
    Words arguments;
    const char* line;  // The start of the line said.
};
TOVREL_PRINT_CASE_AS_NAME(RefusalCase)

const RefusalCase kRefusalCases[] = {
    {"NoSlot", {"--against", "6", "--out", "g", "a.cpp"}, "--slot is required"},
    {"NoReference", {"--slot", "10", "--out", "g", "a.cpp"}, "--against is required"},
    {"NoSubmissions", {"--slot", "10", "--against", "6", "--out", "g"}, "no submissions given"},
    {"ReferenceIsTheSlot",
     {"--slot", "10", "--against", "10", "--out", "g", "a.cpp"},
     "--against 10 is the learners'"},
    {"BadFrames",
     {"--slot", "10", "--against", "6", "--frames", "5:1", "--out", "g", "a.cpp"},
     "--frames 5:1:"},
    {"BadTolerance",
     {"--slot", "10", "--against", "6", "--tolerance", "-1", "--out", "g", "a.cpp"},
     "--tolerance -1:"},
    {"EmptyTolerance",
     {"--slot", "10", "--against", "6", "--tolerance", "", "--out", "g", "a.cpp"},
     "--tolerance: tolerance \"\" is not a number"},
    {"EmptyPixelSpecks",
     {"--slot", "10", "--against", "6", "--pixel-specks", "", "--out", "g", "a.cpp"},
     "--pixel-specks: pixel specks \"\" is not a number"},
    {"CollectWithSubmissions", {"--collect", "--out", "g", "a.cpp"}, "--collect grades nothing"},
    {"UnknownOption",
     {"--slot", "10", "--against", "6", "--in-any-colour", "--out", "g", "a.cpp"},
     "The following"},
    {"PixelToleranceAgainstSavedFigures",
     {"--slot", "10", "--against", "arm.json", "--pixel-tolerance", "8", "--out", "g", "a.cpp"},
     "--pixel-tolerance needs a scene to compare with"},
    {"NoTimeToRun", {"--slot", "10", "--against", "6", "--timeout", "0", "--out", "g", "a.cpp"}, "--timeout"},
    {"NoJobs", {"--slot", "10", "--against", "6", "-j", "0", "--out", "g", "a.cpp"}, "--jobs"},
    {"BadPixelTolerance",
     {"--slot", "10", "--against", "6", "--pixel-tolerance", "256", "--out", "g", "a.cpp"},
     "--pixel-tolerance 256:"},
};

class GradeCommandLineTest : public testing::TestWithParam<RefusalCase> {};

TEST_P(GradeCommandLineTest, RefusesWithOneLineAndStatus2) {
    // The 4 stands for the machine's cores, the default for the jobs; no refusal here depends on
    // it.
    const GradeCommandLine command_line = ParseGradeCommandLine(GetParam().arguments, 4);
    EXPECT_FALSE(command_line.settings.has_value());
    EXPECT_EQ(command_line.status, kBadInputStatus);
    // rfind from place 0 looks for the text at the very start only, so this asks whether the line
    // begins as the row says, and the rest of the wording is left free.
    EXPECT_EQ(command_line.error.rfind(GetParam().line, 0), 0U) << command_line.error;
    // The error is one line without a newline of its own, also where the option parser's message
    // is passed on, as for an unknown option.
    EXPECT_EQ(command_line.error.find('\n'), std::string::npos) << command_line.error;
}

INSTANTIATE_TEST_SUITE_P(Refusals, GradeCommandLineTest, testing::ValuesIn(kRefusalCases), CaseName());

TEST(GradeCommandLineTest, ReadsTheReferenceAndDefaultsJobsToTheCores) {
    const GradeCommandLine scene =
        ParseGradeCommandLine({"--slot", "10", "--against", "6", "--out", "g", "a.cpp"}, 7);
    ASSERT_TRUE(scene.settings.has_value()) << scene.error;
    // A number after --against is a scene to draw; anything else, such as arm.json below, is a
    // file of saved figures.
    EXPECT_EQ(scene.settings->comparison.against_scene, 6);
    EXPECT_EQ(scene.settings->jobs, 7);
    EXPECT_TRUE(scene.settings->sandbox);
    // The defaults that apply when no option names them. They are part of how a grade is made, so
    // changing one changes the grades of a class that never gave the option.
    EXPECT_EQ(scene.settings->comparison.pixel_tolerance, 0);
    EXPECT_EQ(scene.settings->comparison.pixel_specks, 10);
    EXPECT_FALSE(scene.settings->comparison.any_order);
    EXPECT_FALSE(scene.settings->comparison.every_frame);
    const GradeCommandLine compared =
        ParseGradeCommandLine({"--slot", "10", "--against", "6", "--any-order", "--every-frame",
                               "--pixel-tolerance", "30", "--pixel-specks", "0", "--out", "g", "a.cpp"},
                              7);
    ASSERT_TRUE(compared.settings.has_value()) << compared.error;
    // Each value differs from its default, so an option read but not stored would show. For the
    // specks 0 is a real value, not "not given".
    EXPECT_EQ(compared.settings->comparison.pixel_tolerance, 30);
    EXPECT_EQ(compared.settings->comparison.pixel_specks, 0);
    EXPECT_TRUE(compared.settings->comparison.any_order);
    EXPECT_TRUE(compared.settings->comparison.every_frame);
    const GradeCommandLine file = ParseGradeCommandLine(
        {"--slot", "10", "--against", "arm.json", "--out", "g", "--no-sandbox", "-j", "2", "a.cpp", "b"}, 7);
    ASSERT_TRUE(file.settings.has_value()) << file.error;
    // Exactly one kind of reference is set: with a file the scene is left empty, which the code
    // after it can rely on to tell the two apart.
    EXPECT_FALSE(file.settings->comparison.against_scene.has_value());
    EXPECT_EQ(file.settings->comparison.against_file, "arm.json");
    EXPECT_EQ(file.settings->submissions, (Words{"a.cpp", "b"}));
    EXPECT_FALSE(file.settings->sandbox);
    // A given -j wins over the 7 cores passed in.
    EXPECT_EQ(file.settings->jobs, 2);
}

TEST(SandboxCommandTest, ShowsNoNetworkNoEtcAndHidesAfterBinding) {
    SandboxPlan plan;
    plan.writable = "/tmp/scratch";
    plan.read_only = {"/work/src", "/work/build"};
    // Lies inside a folder that is bound for reading, so it would be visible unless something is
    // put over it.
    plan.hidden = {"/work/build/arm.json"};
    // The learner's file in the scratch folder is to be seen in the place of the source tree's own
    // display.cpp.
    plan.file_over = {{"/tmp/scratch/display.cpp", "/work/src/scenes/display.cpp"}};
    plan.directory = "/tmp/scratch";
    const Words words = SandboxCommand(plan, {"c++", "-c", "x.cpp"});
    EXPECT_EQ(words.front(), "bwrap");
    EXPECT_GE(IndexOf(words, "--unshare-all"), 0) << "the network and the other processes would be seen";
    EXPECT_GE(IndexOf(words, "--die-with-parent"), 0);
    // Only the folder as a whole is ruled out, since IndexOf compares whole words; single files
    // from it would not fail this line.
    EXPECT_EQ(IndexOf(words, "/etc"), -1) << "all of /etc would be seen";
    EXPECT_EQ(IndexOf(words, "/etc/shadow"), -1);
    EXPECT_EQ(IndexOf(words, "/home"), -1);
    // bwrap carries out its mounts in the order they are given, and a later one covers an earlier
    // one.
    EXPECT_LT(IndexOf(words, "/work/build"), IndexOf(words, "/work/build/arm.json"))
        << "a file hidden before its folder is bound is seen again";
    // The hidden file is covered with /dev/null, so its path still exists but reads as empty.
    EXPECT_EQ(words[static_cast<std::size_t>(IndexOf(words, "/work/build/arm.json") - 1)], "/dev/null");
    // The command comes last and unchanged, after all of the sandbox's own options, so its -c is
    // the compiler's and not bwrap's.
    EXPECT_EQ(Words(words.end() - 3, words.end()), (Words{"c++", "-c", "x.cpp"}));
    const std::ptrdiff_t writable = IndexOf(words, "/tmp/scratch");
    ASSERT_GE(writable, 1);
    // The scratch folder appears more than once in the plan. Its first place must follow --bind,
    // the option that allows writing, as a read-only bind would leave the compiler nowhere to put
    // its object.
    EXPECT_EQ(words[static_cast<std::size_t>(writable - 1)], "--bind");
}

// The folders on the way to a build, as a user who owns none of them meets them.
struct ClosedCase {
    const char* name;
    // Passing through needs only the execute bit for others, so 0711 is open here and 0700 is
    // closed.
    unsigned above;      // The mode of the folder above the build.
    // The build folder must be readable as well as passable, so the same 0711 that is fine above
    // it counts as closed here.
    unsigned build;      // The build folder's own mode.
    const char* closed;  // Which is closed ("above", "build"), or "" when the way is open.
};
TOVREL_PRINT_CASE_AS_NAME(ClosedCase)

const ClosedCase kClosed[] = {
    {"OpenAllTheWay", 0755, 0755, ""},
    {"FolderAboveClosed", 0700, 0755, "above"},
    {"FolderAbovePassableButUnreadable", 0711, 0755, ""},
    {"BuildPassableButUnreadable", 0755, 0711, "build"},
    {"BuildClosed", 0755, 0700, "build"},
};

class ClosedToOthersTest : public testing::TestWithParam<ClosedCase> {};

TEST_P(ClosedToOthersTest, NamesTheFirstFolderOthersCannotPass) {
    const ClosedCase& row = GetParam();
    const TemporaryFolder folder("/tmp");  // Open to all above it, whatever $TMPDIR is.
    // Others can pass the temporary folder whatever mode it was made with, which leaves the two
    // folders below it to decide the result.
    ASSERT_EQ(chmod(folder.Path().c_str(), 0755), 0);
    const std::string above = folder.File("above");
    const std::string build = above + "/build";
    std::filesystem::create_directories(build);
    // The modes are set with chmod after the folders exist, because the mode given while making
    // one is cut down by the umask.
    ASSERT_EQ(chmod(build.c_str(), row.build), 0);
    ASSERT_EQ(chmod(above.c_str(), row.above), 0);
    const std::optional<std::string> closed = ClosedToOthers(build);
    // The full path of the folder that should be named, or empty for an open way. The row's C
    // string is compared through std::string, as == on two C strings would compare their
    // addresses.
    const std::string expected =
        std::string(row.closed).empty()
            ? ""
            : folder.File(row.closed == std::string("above") ? "above" : "above/build");
    EXPECT_EQ(closed.value_or(""), expected);
    // Both are opened again before the temporary folder goes, the outer one first because the way
    // to the build leads through it.
    chmod(above.c_str(), 0755);
    chmod(build.c_str(), 0755);
}

INSTANTIATE_TEST_SUITE_P(Folders, ClosedToOthersTest, testing::ValuesIn(kClosed), CaseName());

}  // namespace
