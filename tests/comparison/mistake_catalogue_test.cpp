// The classic mistakes of modelling transformations, as learners write them into a solar system and a
// two-joint arm: each named in the first line of a comparison with the right scene and with its saved
// figures, with the learner's lines and the reason, one finding however often its angle happens to
// agree; chains written another way that make the same matrices get no diagnosis. The catalogue that
// --why explains is the one the README and the manual page list.

// GCC 12 takes the std::function members inside std::regex for uninitialized in the sanitizer build,
// where nothing is: a known false positive.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "case_name.h"
#include "snap/comparison/chain_mistakes.h"
#include "page_text.h"
#include "snap_helpers.h"

namespace {

using Json = nlohmann::json;

// Passed to each comparison and to the run that saves the figures, so both sides cover the same
// six frames. Having a zero angle inside the range matters: a mistake in a turn can agree there,
// and the finding must still run from the frames before it to those after.
constexpr const char* kFrames = "1:6";  // The angles are 0 at frame 3.

// Without a newline, find gives npos and substr returns the whole text, so a one-line or empty
// output needs no special case.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// One row is one learner's scene: the program and slot to run, the code expected in the JSON, and
// the wording expected in the text. A slot number means something only together with its program:
// 18 is the projection mistake in the solar program and the scale mistake in the arm.
struct MistakeCase {
    const char* name;
    const char* program;
    int slot;
    const char* code;
    const char* words;  // A regular expression the line matches after "frames 1 to 6 (N frames): ".
};
TOVREL_PRINT_CASE_AS_NAME(MistakeCase)

const char* const kSolar = TOVREL_SOLAR_MISTAKES;
// SavedFigures tells the programs apart by comparing pointers, not text, so rows and tests have to
// pass kSolar or kArm themselves rather than another string with the same path.
const char* const kArm = TOVREL_ARM_MISTAKES;

// Each pattern is matched against two references, the scene in slot 10 and its saved figures, so
// the place after "in" is left as .* where the wording names the reference. Literal brackets need
// a backslash. Worked numbers: -20 degrees times pi/180 is -0.3491, the radians rows; a move of 2
// under a scale of 4 becomes 8, the scale row; -40 about the axis (0, 0, -1) is reported as 40
// about z, the elbow row.
const MistakeCase kMistakes[] = {
    {"SolarMoveThenTurn", kSolar, 12, "move-then-turn",
     R"(solid 2 \(sphere, radius 1\): the solid turns about its own origin, not about the origin it was )"
     R"(moved from: glTranslatef\(10, 0, 0\) at tests/scenes/solar_mistake_scenes.cpp:[0-9]+ comes before )"
     R"(glRotatef\(-20, 0, 1, 0\) at tests/scenes/solar_mistake_scenes.cpp:[0-9]+, so the turn happens )"
     R"(after the move; rotate first to orbit \[move-then-turn\])"},
    {"ArmTurnThenMove", kArm, 12, "turn-then-move",
     R"(solid 2 \(cube, edge 1\): the solid swings around the origin instead of turning in place: )"
     R"(glRotatef\(-20, 0, 0, 1\) at .*:[0-9]+ comes before glTranslatef\(0, 2, 0\) at .*, so the move is )"
     R"(made along the turned axes; translate first to turn it in place \[turn-then-move\])"},
    {"SolarMoonNotNested", kSolar, 13, "not-nested",
     R"(solid 3 \(sphere, radius 0.5\): the calls of its parent, solid 2, are missing: glRotatef\(-20, 0, )"
     R"(1, 0\) at .*:[0-9]+ and glTranslatef\(10, 0, 0\) at .*:[0-9]+ in .* move this solid with solid 2, )"
     R"(but this chain lacks them; draw it before the glPopMatrix that ends solid 2 \[not-nested\])"},
    {"ArmForearmNotNested", kArm, 13, "not-nested",
     R"(solid 3 \(cube, edge 1\): the calls of its parent, solid 2, are missing: glTranslatef\(0, 2, 0\) )"
     R"(at .*:[0-9]+ and glRotatef\(-20, 0, 0, 1\) at .*:[0-9]+ in .* move this solid with solid 2, but )"
     R"(this chain lacks them; draw it before the glPopMatrix that ends solid 2 \[not-nested\])"},
    {"SolarSpinNotPopped", kSolar, 14, "leaked-calls",
     R"(solid 2 \(sphere, radius 1\): the calls of solid 1 leak into this one: glRotatef\(-30, 0, 1, 0\) at )"
     R"(.*:[0-9]+ is still in effect, as no glPopMatrix undid it after solid 1; pop the matrix after )"
     R"(drawing solid 1 \[leaked-calls\]$)"},
    {"ArmBaseNotPopped", kArm, 14, "leaked-calls",
     R"(solid 2 \(cube, edge 1\): the calls of solid 1 leak into this one: glTranslatef\(0, 1, 0\) at )"
     R"(.*:[0-9]+ and glScalef\(4, 2, 4\) at .*:[0-9]+ are still in effect, as no glPopMatrix undid them )"
     R"(after solid 1; pop the matrix after drawing solid 1 \[leaked-calls\])"},
    {"SolarYearAboutZ", kSolar, 15, "wrong-axis",
     R"(solid 2 \(sphere, radius 1\): the solid turns about the wrong axis: glRotatef\(-20, 0, 0, 1\) at )"
     R"(.*:[0-9]+ turns about z, the turn in .* is about y \[wrong-axis\])"},
    {"ArmShoulderAboutY", kArm, 15, "wrong-axis",
     R"(solid 2 \(cube, edge 1\): the solid turns about the wrong axis: glRotatef\(-20, 0, 1, 0\) at )"
     R"(.*:[0-9]+ turns about y, the turn in .* is about z \[wrong-axis\])"},
    {"SolarYearBackwards", kSolar, 16, "wrong-sign",
     R"(solid 2 \(sphere, radius 1\): the solid turns the other way: glRotatef\(20, 0, 1, 0\) at .*:[0-9]+ )"
     R"(turns by 20 degrees about y, -20 in .* \[wrong-sign\])"},
    {"ArmElbowBackwards", kArm, 16, "wrong-sign",
     R"(solid 3 \(cube, edge 1\): the solid turns the other way: glRotatef\(-40, 0, 0, -1\) at )"
     R"(.*:[0-9]+ turns by 40 degrees about z, -40 in .* \[wrong-sign\])"},
    {"SolarYearInRadians", kSolar, 17, "radians",
     R"(solid 2 \(sphere, radius 1\): the angle is in radians: glRotatef\(-0.3491, 0, 1, 0\) at .*:[0-9]+ )"
     R"(turns by -0.3491 degrees, and glRotatef takes degrees: -0.3491 radians is the -20 degrees in .* )"
     R"(\[radians\])"},
    {"ArmShoulderInRadians", kArm, 17, "radians",
     R"(solid 2 \(cube, edge 1\): the angle is in radians: glRotatef\(-0.3491, 0, 0, 1\) at .*:[0-9]+ turns )"
     R"(by -0.3491 degrees, and glRotatef takes degrees: -0.3491 radians is the -20 degrees in .* )"
     R"(\[radians\])"},
    {"ArmUpperArmScaledFirst", kArm, 18, "scale-then-move",
     R"(solid 2 \(cube, edge 1\): the translation is multiplied by the scale: glScalef\(1, 4, 1\) at )"
     R"(.*:[0-9]+ comes before glTranslatef\(0, 2, 0\) at .*:[0-9]+, so the solid is moved 8, not 2; )"
     R"(translate first \[scale-then-move\])"},
    {"SolarOrbitInProjection", kSolar, 18, "projection-mode",
     R"(modelling calls made with the projection current: glRotatef\(-20, 0, 1, 0\) at .*:[0-9]+ with )"
     R"(GL_PROJECTION current; glTranslatef\(10, 0, 0\) at .*:[0-9]+ with GL_PROJECTION current, so they )"
     R"(move the whole picture, not the solid; call )"
     R"(glMatrixMode\(GL_MODELVIEW\) after setting the projection \[projection-mode\]; solid 2 )"},
    {"ArmLiftInProjection", kArm, 19, "projection-mode",
     R"(modelling calls made with the projection current: glTranslatef\(0, 2, 0\) at .*:[0-9]+ with )"
     R"(GL_PROJECTION current, so it moves the whole picture, not the solid; call )"
     R"(glMatrixMode\(GL_MODELVIEW\) after setting the projection \[projection-mode\]; solid 2 )"},
    {"SolarMoonFirst", kSolar, 19, "drawing-order",
     R"(solid 2 \(sphere, radius 0.5\) here is solid 3 in .*: the same solids, drawn in another order; )"
     R"(draw them in the order they are drawn in .*, or compare with --any-order \[drawing-order\])"},
    {"ArmForearmFirst", kArm, 20, "drawing-order",
     R"(solid 2 \(cube, edge 1\) here is solid 3 in .*: the same solids, drawn in another order; )"
     R"(draw them in the order they are drawn in .*, or compare with --any-order \[drawing-order\])"},
    {"SolarMonthLeftOut", kSolar, 20, "missing-calls",
     R"(solid 3 \(sphere, radius 0.5\): calls missing here: glRotatef\(-60, 0, 1, 0\) at .*:[0-9]+ in .* )"
     R"(is not in this chain \[missing-calls\])"},
    {"ArmElbowLeftOut", kArm, 21, "missing-calls",
     R"(solid 3 \(cube, edge 1\): calls missing here: glRotatef\(-40, 0, 0, 1\) at .*:[0-9]+ in .* is not )"
     R"(in this chain \[missing-calls\])"},
    {"SolarMoonLifted", kSolar, 21, "extra-calls",
     R"(solid 3 \(sphere, radius 0.5\): extra calls here: glTranslatef\(0, 1, 0\) at .*:[0-9]+ is not in )"
     R"(the chain in .* \[extra-calls\])"},
};

// The right scene's figures, saved once for each program.
std::string SavedFigures(const TemporaryFolder& folder, const char* program) {
    // The file name depends on the program alone, so one folder holds one set of figures for each
    // program. That suffices because the slot and the frames are the same for each call.
    std::string path = folder.File(std::string(program == kSolar ? "solar" : "arm") + ".json");
    // A stream that opens converts to true, so a file that is already there is reused and the tool
    // isn't run again for the next case with that folder.
    if (std::ifstream(path)) return path;
    const ToolRun saved = RunTool(program, {"10", "--frames", kFrames, "--explain", "--json"});
    EXPECT_EQ(saved.status, 0) << saved.error;
    // The temporary stream is flushed and closed at the end of this statement, so the figures are
    // on disk before another run of the tool is given the path.
    std::ofstream(path) << saved.out;
    return path;
}

// Only the TEST_P cases use this fixture, and they are registered under the Learners prefix. The
// plain TESTs that share the name MistakeTest derive from testing::Test and take no row.
class MistakeTest : public testing::TestWithParam<MistakeCase> {};

// The folder of the saved figures, shared by the cases a process runs.
const TemporaryFolder& SharedFolder() {
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid between cases. Cases run in separate processes each get their own folder and save the
    // figures again.
    static const TemporaryFolder folder;
    return folder;
}

// Runs the learner's scene twice for each reference, once for text and once for JSON, and holds
// the two reports to each other as well as to the row.
TEST_P(MistakeTest, IsNamedWithItsLinesAndWhyAsOneFinding) {
    const MistakeCase& row = GetParam();
    const std::string slot = std::to_string(row.slot);
    // The scene itself and its saved figures must lead to the same diagnosis, so everything in the
    // body holds for a live reference and for one read from a file.
    for (const std::string& reference : {std::string("10"), SavedFigures(SharedFolder(), row.program)}) {
        SCOPED_TRACE("against " + reference);
        const ToolRun text = RunTool(row.program, {slot, "--frames", kFrames, "--against", reference});
        // The tool exits with 3 here, where differences are found; the rewritten scenes compared
        // with saved figures below exit with 0.
        EXPECT_EQ(text.status, 3) << text.out << text.error;
        // The first frame and the count stay open because a mistake may agree in some frames,
        // while the last is fixed at 6. The end is not anchored, since some lines go on after the
        // code, as the projection rows do with "; solid 2 "; a row that must end at its code
        // carries its own $.
        const std::regex expected(std::string(R"(^frames [0-9]+ to 6 \([0-9]+ frames\): )") + row.words);
        EXPECT_TRUE(std::regex_search(FirstLine(text.out), expected)) << FirstLine(text.out);

        const ToolRun json =
            RunTool(row.program, {slot, "--frames", kFrames, "--against", reference, "--json"});
        // With false as the last argument, malformed JSON gives a discarded value instead of an
        // exception. That value is not an object, so the next check stops the test and prints the
        // output.
        const Json document = Json::parse(json.out, nullptr, false);
        ASSERT_TRUE(document.is_object()) << json.out;
        const Json& findings = document["findings"];
        // This has to be an ASSERT, because the checks after it index findings[0].
        ASSERT_EQ(findings.size(), 1U) << "one mistake, one finding: " << findings.dump();
        EXPECT_EQ(findings[0].value("mistake", ""), row.code);
        EXPECT_EQ(findings[0].value("last", 0), 6);
        // The text report and the JSON must carry the same sentence, which extends the pattern
        // check above to the JSON.
        EXPECT_EQ(findings[0].value("detail", ""), FirstLine(text.out));
        // A frame where the mistake's figures agree may still have its pixels rounded apart.
        for (const Json& difference : document["differences"]) {
            if (difference.value("what", "") == "pixels") continue;
            // The single finding must account for each difference in the figures: one left without
            // a code, or given another, fails here even if the summary looks right.
            EXPECT_EQ(difference.value("mistake", ""), row.code);
        }
    }
}

// The suite is generated from the table, so a new row in kMistakes becomes a test of its own
// without further code.
INSTANTIATE_TEST_SUITE_P(Learners, MistakeTest, testing::ValuesIn(kMistakes), CaseName());

// Slot 11 holds the right scene with its chains written differently. It guards against false
// alarms: a diagnosis must rest on the resulting matrices, not on the calls being spelled the
// same.
TEST(MistakeTest, RightScenesWrittenAnotherWayGetNoDiagnosis) {
    const TemporaryFolder folder;
    for (const char* program : {kSolar, kArm}) {
        const ToolRun saved =
            RunTool(program, {"11", "--frames", kFrames, "--against", SavedFigures(folder, program)});
        // Against the saved figures full agreement is required, so the exit status can be checked
        // here, which the run against the scene below leaves out.
        EXPECT_EQ(saved.status, 0) << program << ": " << saved.out << saved.error;
        // Against the scene its pixels may round an edge apart, but no mistake is named.
        const ToolRun scene = RunTool(program, {"11", "--frames", kFrames, "--against", "10"});
        // Mistake codes are printed in square brackets, as in [wrong-axis], so a report without an
        // opening bracket names none.
        EXPECT_EQ(scene.out.find('['), std::string::npos) << program << ": " << scene.out;
        // Findings about a solid start with "solid " and its number, so this also rules out one
        // that carries no code.
        EXPECT_EQ(scene.out.find("solid "), std::string::npos) << program << ": " << scene.out;
    }
}

// At frame 3 the shoulder's angle is 0, and a turn by 0 about y or z is the same identity matrix.
// So 5 of the 6 frames differ, yet the report must give one span from 1 to 6 instead of splitting
// into 1 to 2 and 4 to 6.
TEST(MistakeTest, TheWrongAxisIsOneFindingThroughTheFrameWhereItAgrees) {
    const ToolRun run = RunTool(kArm, {"15", "--frames", kFrames, "--against", "10"});
    // rfind with position 0 can match only at the start, so a result of 0 means the line begins
    // with this text.
    EXPECT_EQ(FirstLine(run.out).rfind("frames 1 to 6 (5 frames): ", 0), 0U) << run.out;
    EXPECT_NE(run.out.find("6 frames compared, 1 agree; the first that differs is frame 1."),
              std::string::npos)
        << run.out;
}

TEST(MistakeTest, TheComparisonPageListsTheMistakeAsTheReportDoes) {
    const TemporaryFolder folder;
    const ToolRun run =
        RunTool(kArm, {"15", "--frames", kFrames, "--against", "10", "--html", folder.File("page.html")});
    ASSERT_EQ(run.status, 3) << run.error;
    const std::string page = ReadText(folder.File("page.html"));
    // The page holds the sentence in escaped form, so the report's line has to be escaped the same
    // way before it is searched for.
    EXPECT_NE(page.find(HtmlEscaped(FirstLine(run.out))), std::string::npos) << "the report's finding";
    // Frame 4 is the first to differ again after the agreeing frame 3, so an entry starting there
    // would mean the page had split the one mistake in two.
    EXPECT_EQ(page.find("frame 4: solid 2"), std::string::npos) << "the mistake after its agreeing frame";
}

// Checks that the catalogue can be searched both by mistake and by code, and that the two ways
// lead to the same entry.
TEST(MistakeCatalogueTest, EveryMistakeHasOneEntryAndCode) {
    std::set<std::string> codes;
    for (const MistakeEntry& entry : MistakeCatalogue()) {
        // insert reports false in second when the code is already in the set, which is how a
        // duplicate shows up.
        EXPECT_TRUE(codes.insert(entry.code).second) << entry.code << " twice";
        // Addresses are compared, not contents: both lookups must hand out the catalogue's own
        // entry, so returning a copy would fail.
        EXPECT_EQ(&MistakeOf(entry.mistake), &entry) << entry.code;
        EXPECT_EQ(MistakeCoded(entry.code), &entry);
        // An explanation needs at least two lines, the reason and then its example; a line break
        // is all that is tested.
        EXPECT_NE(std::string(entry.explanation).find('\n'), std::string::npos)
            << entry.code << " has no example";
    }
    EXPECT_EQ(MistakeCoded("no-such-mistake"), nullptr);
}

// The README is checked in both directions, the manual page only for entries it lacks.
TEST(MistakeCatalogueTest, TheReadmeAndTheManualPageListTheCatalogue) {
    const std::string readme = ReadText(std::string(TOVREL_SOURCE_DIR) + "/README.md");
    // If the heading is gone, find gives npos and substr throws, which fails the test. The section
    // runs on to the end of the README, so a later table with rows of the same form would be
    // counted too.
    const std::string section = readme.substr(readme.find("### The classic mistakes"));
    std::set<std::string> listed;
    // Matches a table row whose first cell is a code in backquotes, which leaves out the header
    // and the separator. The match stops at the bar after the second cell, so the newline that the
    // next row's match needs is not used up.
    const std::regex row(R"(\n\| `([a-z-]+)` \| ([^|]+) \|)");
    for (auto match = std::sregex_iterator(section.begin(), section.end(), row);
         match != std::sregex_iterator(); ++match) {
        listed.insert((*match)[1]);
    }
    std::set<std::string> codes;
    for (const MistakeEntry& entry : MistakeCatalogue()) {
        codes.insert(entry.code);
        std::string name = entry.name;
        // The README starts the name with a capital, the catalogue does not. The cast to unsigned
        // char is needed because toupper is undefined for negative char values.
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        EXPECT_NE(section.find("| `" + std::string(entry.code) + "` | " + name), std::string::npos)
            << entry.code << ": the README names it otherwise";
    }
    // Comparing whole sets also catches a README row whose code has left the catalogue, which the
    // loop above cannot see.
    EXPECT_EQ(listed, codes);

    std::string page = ReadText(TOVREL_MAN_SOURCE);
    // Manual page source writes a hyphen as \-, so "not\-nested" has to become "not-nested" before
    // the codes can be found.
    page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
    for (const MistakeEntry& entry : MistakeCatalogue()) {
        // The newline in the search text makes the code end its line, so a longer code that merely
        // starts with this one does not count.
        EXPECT_NE(page.find(".B " + std::string(entry.code) + "\n"), std::string::npos)
            << entry.code << " is not in the manual page";
    }
}

// For a known code the whole output is fixed, taken from the catalogue entry; an unknown one must
// leave standard output empty and exit with 2.
TEST(MistakeCatalogueTest, WhyExplainsACodeAndRefusesAnother) {
    for (const MistakeEntry& entry : MistakeCatalogue()) {
        const ToolRun run = RunTool(kSolar, {"--why", entry.code});
        EXPECT_EQ(run.status, 0) << run.error;
        EXPECT_EQ(run.out, std::string(entry.code) + ": " + entry.name + "\n" + entry.explanation + "\n");
    }
    const ToolRun unknown = RunTool(kSolar, {"--why", "orbit"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_EQ(unknown.out, "");
    // Only the start of the message is compared, so codes can be added at the end of the list, but
    // move-then-turn has to stay first.
    EXPECT_EQ(unknown.error.rfind("tovrel-snap: --why \"orbit\": no mistake has that code; the codes are "
                                  "move-then-turn, ",
                                  0),
              0U)
        << unknown.error;
}

TEST(MistakeCatalogueTest, TheReadmeShowsWhatThePlanetGets) {
    std::string shown = ReadmeBlockAfter(std::string(TOVREL_SOURCE_DIR) + "/README.md",
                                         "tovrel-snap-solar-mistakes 12 --frames 1:6 --against 10");
    ASSERT_FALSE(shown.empty());
    // The README may break the sentence anywhere, so each line break becomes one space; the loop
    // below drops those left at the end.
    std::replace(shown.begin(), shown.end(), '\n', ' ');  // Wrapped to the README's width.
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    const ToolRun run = RunTool(kSolar, {"12", "--frames", kFrames, "--against", "10"});
    // Joins the tool's two output lines with a space, as the README text was joined, and leaves
    // out the final newline. For "ab\ncd\n" the size is 6 and the first newline is at 2, so the
    // second part starts at 3 and takes 6 - 2 - 2 = 2 characters, "cd".
    EXPECT_EQ(shown, run.out.substr(0, run.out.find('\n')) + " " +
                         run.out.substr(run.out.find('\n') + 1, run.out.size() - run.out.find('\n') - 2));
}

}  // namespace
