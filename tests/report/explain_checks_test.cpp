// The checks of tovrel-snap --explain catch the faults they name: the test's own scenes in the open
// slots (explain_scenes.cpp) push without popping, pop too often, nest glBegin, skip the clear and
// swap twice, and each is reported failed, with exit status 3 and a complete report; every built-in
// scene passes every check at frames 1 and 200; a frame without gluLookAt says once that it is in
// eye space; a solid behind the eye is off screen and one across the edge is clipped; the open slot
// ends with status 1 and its message; a command line that misuses --explain or --json, status 2.
// Catches a check that never fails, one that fails well-formed scenes, errors lost or misplaced, and
// an exit status that ignores the checks.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <vector>

#include "case_name.h"
#include "program.h"

namespace {

struct ExplainRun {
    // No exit status is negative, so the -1 of a run that gave no ending fails whatever status a
    // test expects.
    int status = -1;
    std::string out;
    std::string error;
};

// Builds the command line, waits for the tool and only then collects both streams. Without json
// the tool is left to write its text report. A run that does not end by itself is recorded as a
// failure here, but the caller still gets whatever was read.
ExplainRun Explain(const char* tool, int scene, int frame, bool json = true) {
    std::vector<std::string> arguments{tool, std::to_string(scene), "--frame", std::to_string(frame),
                                       "--explain"};
    if (json) arguments.emplace_back("--json");
    Program program(arguments);
    const auto ending = program.WaitForEnd();
    // EXPECT, since gtest's ASSERT macros return without a value and so cannot stand in a function
    // that returns one.
    EXPECT_TRUE(ending && ending->exited) << "tovrel-snap did not end by itself; " << program.Stall();
    return {ending ? ending->status : -1, program.Stdout(), program.Stderr()};
}

// Gives a pointer into the report, not a copy, so the report must outlive it and must not be a
// temporary. The first check of that name wins, and nullptr means there is none, which callers
// test before they dereference. A report without "checks", or a check without "name", makes at()
// throw, which fails the test.
const nlohmann::json* CheckNamed(const nlohmann::json& report, const std::string& name) {
    for (const nlohmann::json& check : report.at("checks")) {
        if (check.at("name") == name) return &check;
    }
    return nullptr;
}

// Compared letter for letter with the names in the report. The built-in scenes must show each of
// these, and the JSON test compares their number with the report's, so a check added to the tool
// or renamed there has to be changed here too.
const char* const kCheckNames[] = {"stacks balanced",           "no GL error",
                                   "cleared before drawing",    "swapped once",
                                   "chain explains the matrix", "modelview calls in modelview mode",
                                   "animated or still"};

// One row expects one check to fail. A scene that breaks two rules takes two rows: slot 11 is run
// once for its stack and once for its GL error. Other failed checks in the same report are not
// looked at.
struct FaultCase {
    const char* name;
    int slot;  // In explain_scenes.cpp.
    const char* failed_check;
    // A part of the detail, found anywhere in it, so the words around it may change without
    // breaking the row.
    const char* detail_holds;
};
TOVREL_PRINT_CASE_AS_NAME(FaultCase)

const FaultCase kFaultCases[] = {
    {"PushWithoutPop", 10, "stacks balanced", "modelview depth 1 at start, 2 at end"},
    {"PopTooOften", 11, "stacks balanced", "modelview stack underflow at glPopMatrix"},
    {"PopTooOftenRaisesAnError", 11, "no GL error", "GL_STACK_UNDERFLOW at glPopMatrix"},
    {"BeginInsideBegin", 12, "no GL error", "GL_INVALID_OPERATION in glBegin(GL_LINES) ... glEnd"},
    {"NoClear", 13, "cleared before drawing", "no glClear"},
    {"SwapTwice", 14, "swapped once", "2 times"},
};

class ExplainFaultTest : public testing::TestWithParam<FaultCase> {};

TEST_P(ExplainFaultTest, NamedCheckFailsWithStatusThree) {
    const FaultCase& row = GetParam();
    const ExplainRun run = Explain(TOVREL_EXPLAIN_SCENES, row.slot, 1);
    EXPECT_EQ(run.status, 3) << run.error;
    // Output cut short makes parse throw, so an incomplete report fails the test even when the
    // status is right.
    const nlohmann::json report = nlohmann::json::parse(run.out);
    const nlohmann::json* check = CheckNamed(report, row.failed_check);
    ASSERT_NE(check, nullptr) << "no check \"" << row.failed_check << "\"";
    EXPECT_FALSE(check->at("ok").get<bool>());
    EXPECT_NE(check->at("detail").get<std::string>().find(row.detail_holds), std::string::npos)
        << "detail: " << check->at("detail");
    // Fails only when both lists are empty: a scene may draw with solids alone or with glBegin
    // blocks alone, and either shows that the fault did not cost the report its drawing.
    EXPECT_FALSE(report.at("solids").empty() && report.at("primitives").empty())
        << "the report lost the drawing";
}

INSTANTIATE_TEST_SUITE_P(Faults, ExplainFaultTest, testing::ValuesIn(kFaultCases), CaseName());

// Frame 1 and frame 200 of a scene are separate rows, so a failure names the frame as well. Scene
// 8 has no row because it is an open slot.
struct BuiltInCase {
    const char* name;
    int scene;
    int frame;
};
TOVREL_PRINT_CASE_AS_NAME(BuiltInCase)

const BuiltInCase kBuiltInCases[] = {
    {"DefaultFrame1", 0, 1}, {"DefaultFrame200", 0, 200}, {"Scene1Frame1", 1, 1}, {"Scene1Frame200", 1, 200},
    {"Scene2Frame1", 2, 1},  {"Scene2Frame200", 2, 200},  {"Scene3Frame1", 3, 1}, {"Scene3Frame200", 3, 200},
    {"Scene4Frame1", 4, 1},  {"Scene4Frame200", 4, 200},  {"Scene5Frame1", 5, 1}, {"Scene5Frame200", 5, 200},
    {"Scene6Frame1", 6, 1},  {"Scene6Frame200", 6, 200},  {"Scene7Frame1", 7, 1}, {"Scene7Frame200", 7, 200},
    {"Scene9Frame1", 9, 1},  {"Scene9Frame200", 9, 200},
};

class ExplainBuiltInTest : public testing::TestWithParam<BuiltInCase> {};

TEST_P(ExplainBuiltInTest, PassesEveryCheck) {
    const BuiltInCase& row = GetParam();
    const ExplainRun run = Explain(TOVREL_SNAP, row.scene, row.frame);
    // Standard output is printed too, because the failed check and its detail stand in the report,
    // not on standard error.
    EXPECT_EQ(run.status, 0) << run.out << run.error;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    for (const char* name : kCheckNames) {
        const nlohmann::json* check = CheckNamed(report, name);
        // ASSERT, because the next line dereferences the pointer; the check's own result is an
        // EXPECT, so one run can show several failed checks.
        ASSERT_NE(check, nullptr) << "no check \"" << name << "\"";
        EXPECT_TRUE(check->at("ok").get<bool>()) << name << ": " << check->at("detail");
    }
    // The check passes for both kinds of scene, so its ok says nothing about the verdict; that is
    // read from the first word of the detail.
    const bool still = row.scene == 1 || row.scene == 2;
    // rfind with position 0 looks only at the start of the text: it gives 0 when the detail begins
    // with the word and npos otherwise, even if the word comes later. The pointer needs no test
    // here, as the loop above has already ended the test if this name was missing.
    EXPECT_EQ(CheckNamed(report, "animated or still")
                  ->at("detail")
                  .get<std::string>()
                  .rfind(still ? "still" : "animated", 0),
              0U);
}

INSTANTIATE_TEST_SUITE_P(Scenes, ExplainBuiltInTest, testing::ValuesIn(kBuiltInCases), CaseName());

TEST(ExplainReportTest, JsonHoldsTheDocumentedNames) {
    const ExplainRun run = Explain(TOVREL_SNAP, 9, 1);
    EXPECT_EQ(run.status, 0) << run.error;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    for (const char* key : {"scene", "frame", "camera", "solids", "primitives", "checks"}) {
        EXPECT_TRUE(report.contains(key)) << key;
    }
    // With no solids the loop below would pass without looking at anything.
    ASSERT_FALSE(report.at("solids").empty());
    for (const nlohmann::json& solid : report.at("solids")) {
        for (const char* key : {"kind", "size", "depth", "model", "centre", "bounds", "screen"}) {
            EXPECT_TRUE(solid.contains(key)) << key << " in " << solid.dump();
        }
        // A 4 by 4 matrix written as one flat list.
        EXPECT_EQ(solid.at("model").size(), 16U);
        EXPECT_EQ(solid.at("bounds").size(), 2U);
    }
    // Scene 9 therefore has to set a camera: without one the value is null, whose size is 0.
    EXPECT_EQ(report.at("camera").size(), 16U);
    for (const nlohmann::json& check : report.at("checks")) {
        for (const char* key : {"name", "ok", "detail"}) EXPECT_TRUE(check.contains(key)) << key;
    }
    EXPECT_EQ(report.at("checks").size(), std::size(kCheckNames));
}

TEST(ExplainReportTest, FrameWithoutCameraIsInEyeSpaceAndSaysSoOnce) {
    const ExplainRun json = Explain(TOVREL_EXPLAIN_SCENES, 15, 1);
    EXPECT_EQ(json.status, 0) << json.error;
    const nlohmann::json report = nlohmann::json::parse(json.out);
    // The key must be present and null; at() throws if it is left out.
    EXPECT_TRUE(report.at("camera").is_null());
    ASSERT_EQ(report.at("solids").size(), 1U);
    // The sphere's centre, 2 to the right and 30 in front of the eye, in eye coordinates.
    const nlohmann::json& centre = report.at("solids").at(0).at("centre");
    EXPECT_NEAR(centre.at(0).get<double>(), 2.0, 1e-4);
    EXPECT_NEAR(centre.at(1).get<double>(), 0.0, 1e-4);
    // The eye looks down the negative z axis, so 30 in front of it is -30.
    EXPECT_NEAR(centre.at(2).get<double>(), -30.0, 1e-4);

    const ExplainRun text = Explain(TOVREL_EXPLAIN_SCENES, 15, 1, false);
    EXPECT_EQ(text.status, 0);
    // Counted rather than just searched for, so that both a missing note and a repeated one fail.
    std::size_t mentions = 0;
    for (std::size_t at = text.out.find("eye space"); at != std::string::npos;
         at = text.out.find("eye space", at + 1)) {
        ++mentions;
    }
    EXPECT_EQ(mentions, 1U) << text.out;
}

TEST(ExplainReportTest, BehindTheEyeIsOffScreenAndTheEdgeClips) {
    const ExplainRun run = Explain(TOVREL_EXPLAIN_SCENES, 16, 1);
    EXPECT_EQ(run.status, 0) << run.error;
    const nlohmann::json report = nlohmann::json::parse(run.out);
    // The solids are told apart by their place in the list, so the three indices below depend on
    // the order in the scene.
    ASSERT_EQ(report.at("solids").size(), 3U);
    EXPECT_TRUE(report.at("solids").at(0).at("screen").is_null()) << "a cube 10 behind the eye";
    const nlohmann::json& across = report.at("solids").at(1).at("screen");
    ASSERT_TRUE(across.is_array()) << "a cube across the window's left edge";
    // The cube reaches past the left edge, so without clipping this number would be below 0.
    EXPECT_EQ(across.at(0), 0) << "clipped to the window";
    // Keeps out a rectangle that was clipped away to nothing.
    EXPECT_GT(across.at(2).get<int>(), 0);
    EXPECT_TRUE(report.at("solids").at(2).at("screen").is_array());
}

// Slot 17 of the test build is empty, whatever a learner wrote in it.
TEST(ExplainReportTest, OpenSlotDrawsNothingWithStatusOne) {
    const ExplainRun run = Explain(TOVREL_EXPLAIN_SCENES, 17, 1);
    EXPECT_EQ(run.status, 1);
    // As JSON, a whole document that says so.
    const nlohmann::json document = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_FALSE(document.is_discarded()) << run.out;
    // The defaults turn a missing "ended" or "how" into an empty string, so the comparison fails
    // and prints the output instead of throwing.
    EXPECT_EQ(document.value("ended", nlohmann::json::object()).value("how", ""), "draws nothing") << run.out;
    EXPECT_FALSE(document.contains("solids")) << run.out;
    // Compared whole, so any further line on standard error fails.
    EXPECT_EQ(run.error, "tovrel-snap: scene 17 draws nothing\n");
}

struct BadInputCase {
    const char* name;
    // What follows the program name, given in full because these command lines do not fit the
    // fixed form that Explain builds.
    std::vector<std::string> arguments;
};
TOVREL_PRINT_CASE_AS_NAME(BadInputCase)

const BadInputCase kBadInputCases[] = {
    {"JsonWithoutExplain", {"6", "--json"}},
    {"ExplainWithGif", {"6", "--explain", "--frames", "1:3", "--gif", "x.gif"}},
    {"FrameZero", {"6", "--frame", "0", "--explain"}},
    {"EmptyPicture", {"6", "--explain", "-o", ""}},
};

class ExplainBadInputTest : public testing::TestWithParam<BadInputCase> {};

TEST_P(ExplainBadInputTest, RefusedWithStatusTwoAndNoReport) {
    std::vector<std::string> arguments{TOVREL_SNAP};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    Program program(arguments);
    const auto ending = program.WaitForEnd();
    // ASSERT, because ending is dereferenced next and may be empty.
    ASSERT_TRUE(ending && ending->exited);
    EXPECT_EQ(ending->status, 2);
    // A refused command line must leave standard output empty, so that a reader of the JSON does
    // not take a message for a report.
    EXPECT_EQ(program.Stdout(), "");
    EXPECT_EQ(program.Stderr().rfind("tovrel-snap: ", 0), 0U) << program.Stderr();
}

INSTANTIATE_TEST_SUITE_P(CommandLines, ExplainBadInputTest, testing::ValuesIn(kBadInputCases), CaseName());

TEST(ExplainReportTest, TextReportListsSolidsAndChecks) {
    const ExplainRun run = Explain(TOVREL_SNAP, 6, 1, false);
    EXPECT_EQ(run.status, 0) << run.error;
    // Each piece is looked for by itself, so their order is not tested, but the spaces in the
    // matrix row are, and with them the column widths.
    for (const char* line : {"Scene 6, frame 1: 2 solids, 1 glBegin/glEnd block.",
                             "     0.0000    3.0000    0.0000    3.0000",  // The base's model matrix, row 2.
                             "glBegin(GL_LINES): 6 vertices", "passed  stacks balanced"}) {
        EXPECT_NE(run.out.find(line), std::string::npos) << "no \"" << line << "\" in\n" << run.out;
    }
}

}  // namespace
