// tovrel-grade's class run, for real: whatever one learner's files do to the grader (a picture deleted
// at exit, a folder name no file system takes) is that learner's row alone; learners' folders never take
// a class output's name, a hidden name or another learner's; a run that ends early or hangs after its
// last frame never agrees, in any output; a scene that fails its own check still links its page; the
// teacher's read-only folders and an output folder the sandboxes see are refused; a changed reference
// is graded again.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "case_name.h"
#include "grade_learners.h"
#include "snap_helpers.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Scene 6 written again in slot 10, its arm tilted by `tilt`; `before` right after the frame's start.
std::string ArmScene(const std::string& tilt = "30.0f", const std::string& before = "") {
    return "static int theta = 0;\nStartStandardFrame();\n" + before +
           "DrawBase();\nglPushMatrix();\nglTranslatef(0.0f, 3.0f, 0.0f);\n"
           "glRotatef(static_cast<GLfloat>(theta), 0.0f, 1.0f, 0.0f);\nglRotatef(" +
           tilt + ", 0.0f, 0.0f, 1.0f);\nDrawPillar();\ntheta = AdvanceDegrees(theta, 1);\nglPopMatrix();\n" +
           "FinishFrame();\nglutPostRedisplay();";
}

struct Grader {
    SnapResult result;
    std::map<std::string, Json> rows;  // grades.json by learner.
};

Grader RunGrader(const std::string& out, const std::vector<std::string>& arguments,
                 const std::string& program = TOVREL_GRADE,
                 const std::vector<std::pair<std::string, std::optional<std::string>>>& environment = {}) {
    Grader grader;
    grader.result = RunProgram(program, SnapRun{arguments, "", environment});
    const Json rows = Json::parse(ReadText(out + "/grades.json"), nullptr, false);
    if (rows.is_array()) {
        for (const Json& row : rows) grader.rows[row.at("learner").get<std::string>()] = row;
    }
    return grader;
}

// ---- One class of learners whose files, names and ends each try the class run.

struct LearnerCase {
    const char* name;
    const char* hand_in;  // Where the file goes under submissions/; handed in as its first part.
    std::string scene;
    const char* folder;  // The learner's folder and row.
    const char* status;
    const char* finding;  // A regular expression.
};
TOVREL_PRINT_CASE_AS_NAME(LearnerCase)

const std::string kLongName(255, 'l');

const LearnerCase kLearners[] = {
    // Each named after what they handed in, whatever the others' names look like.
    {"Alice", "alice.cpp", SceneFile(ArmScene()), "alice", "agrees", "^all 5 frames agree$"},
    {"AliceAsAFolder", "alice_/display.cpp", SceneFile(ArmScene("31.0f")), "alice_", "differs", "^frame 1: "},
    {"AliceTwo", "alice-2.cpp", SceneFile(""), "alice-2", "draws nothing", "draws nothing"},
    {"NamedAsTheTable", "grades.csv.cpp", SceneFile(ArmScene()), "_grades.csv", "agrees", "agree"},
    {"NamedAsThePagesTemporary", "index.html.new.cpp", SceneFile(ArmScene()), "_index.html.new", "agrees",
     "agree"},
    {"Hidden", ".hidden.cpp", SceneFile(ArmScene()), "_.hidden", "agrees", "agree"},
    {"Dot", "..cpp", SceneFile(ArmScene()), "_.", "agrees", "agree"},
    {"LongName", "LONG/display.cpp", SceneFile(ArmScene()), "LONG", "agrees", "agree"},
    {"DeletesItsPicture", "DeletesItsPicture.cpp",
     SceneFile(ArmScene(),
               "#include <cstdio>\nnamespace {\nstruct Gone {\n~Gone() { std::remove(\"pictures/1.png\"); }\n"
               "} gone;\n}  // namespace\n"),
     "DeletesItsPicture", "agrees", "^all 5 frames agree$"},
    {"EndsEarly", "EndsEarly.cpp",
     SceneFile("static int frame = 0;\nif (++frame == 3) _exit(0);\n" + ArmScene(), "#include <unistd.h>\n"),
     "EndsEarly", "ended the run", "^scene 10 ended the program during frame 3 \\(exit status 0\\)$"},
    // Past every wrapper of the tool's: the run's status is 0, yet it drew two frames of five.
    {"EndsBySystemCall", "EndsBySystemCall.cpp",
     SceneFile("static int frame = 0;\nif (++frame == 3) syscall(SYS_exit_group, 0);\n" + ArmScene(),
               "#include <sys/syscall.h>\n#include <unistd.h>\n"),
     "EndsBySystemCall", "ended the run", "^scene 10 ended during frame 3, before its last frame"},
    {"HangsOnExit", "HangsOnExit.cpp",
     SceneFile(ArmScene(),
               "#include <unistd.h>\nnamespace {\nstruct Hang {\n~Hang() { for (;;) pause(); }\n"
               "} hang;\n}  // namespace\n"),
     "HangsOnExit", "timed out", "^drew every frame, then did not end within 20 s$"},
    {"FailsACheck", "FailsACheck.cpp", SceneFile(ArmScene("30.0f", "glPushMatrix();\n")), "FailsACheck",
     "differs", "."},
};

std::string Placed(std::string text) {
    const std::size_t at = text.find("LONG");
    if (at != std::string::npos) text.replace(at, 4, kLongName);
    return text;
}

class LearnersClass {
public:
    static const LearnersClass& Get() {
        static const LearnersClass graded;
        return graded;
    }
    const TemporaryFolder folder;
    std::string out;
    Grader grader;

private:
    LearnersClass() {
        out = folder.File("grades");
        std::vector<std::string> arguments{"--slot", "10",        "--against", "6",     "--frames",
                                           "1:5",    "--timeout", "20",        "--out", out};
        for (const LearnerCase& row : kLearners) {
            const std::string place = Placed(row.hand_in);
            WriteText(folder.File("submissions/" + place), row.scene);
            arguments.push_back(folder.File("submissions/" + fs::path(place).begin()->string()));
        }
        grader = RunGrader(out, arguments);
    }
};

// A run that ends before its last frame, whatever its status, has not agreed: not in its row, its
// findings, the class page or JUnit.
void ExpectARunThatEndsEarlyAgreesNowhere(const LearnersClass& graded) {
    ASSERT_EQ(graded.grader.rows.count("EndsEarly"), 1U) << graded.grader.result.error;
    EXPECT_EQ(graded.grader.rows.at("EndsEarly")["compared"], 2);
    const Json findings = Json::parse(ReadText(graded.out + "/EndsEarly/findings.json"), nullptr, false);
    EXPECT_TRUE(findings.contains("ended")) << findings.dump();
    EXPECT_EQ(ReadText(graded.out + "/EndsEarly/findings.txt").find("all 2"), std::string::npos);
    const std::string page = ReadText(graded.out + "/index.html");
    const std::size_t row = page.find("data-learner=\"EndsEarly\"");
    ASSERT_NE(row, std::string::npos) << page;
    const std::string cells = page.substr(row, page.find("</tr>", row) - row);
    EXPECT_NE(cells.find("ended the run"), std::string::npos) << cells;
    EXPECT_EQ(cells.find("agree</td>"), std::string::npos) << cells;
    const std::string junit = ReadText(graded.out + "/junit.xml");
    const std::size_t test_case = junit.find("name=\"EndsEarly\"");
    ASSERT_NE(test_case, std::string::npos) << junit;
    const std::string entry = junit.substr(test_case, junit.find("</testcase>", test_case) - test_case);
    EXPECT_NE(entry.find("<failure message=\"scene 10 ended the program during frame 3"), std::string::npos)
        << entry;
}

// A scene that fails one of its own checks still has its page, and the class page links to it.
void ExpectAFailedCheckStillLinksTheLearnersPage(const LearnersClass& graded) {
    ASSERT_EQ(graded.grader.rows.count("FailsACheck"), 1U) << graded.grader.result.error;
    const Json& grade = graded.grader.rows.at("FailsACheck");
    ASSERT_EQ(grade["page"], "FailsACheck/page.html") << grade.dump();
    EXPECT_NE(ReadText(graded.out + "/FailsACheck/page.html").find("stacks balanced"), std::string::npos);
    EXPECT_NE(ReadText(graded.out + "/index.html").find("href=\"FailsACheck/page.html"), std::string::npos);
}

// One class graded once for all of the above: its hanging learner alone takes the whole time limit.
TEST(ClassRunTest, EachLearnerHasTheirOwnFolderAndRowWhateverTheyDo) {
    SKIP_WHERE_LEARNERS_CANNOT_REACH_THE_BUILD();
    const LearnersClass& graded = LearnersClass::Get();
    ASSERT_EQ(graded.grader.result.ending.status, 0) << graded.grader.result.error;
    EXPECT_EQ(graded.grader.rows.size(), std::size(kLearners)) << graded.grader.result.out;
    for (const LearnerCase& row : kLearners) {
        SCOPED_TRACE(row.name);
        const std::string folder = Placed(row.folder).substr(0, 100);
        ASSERT_EQ(graded.grader.rows.count(folder), 1U);
        const Json& grade = graded.grader.rows.at(folder);
        EXPECT_EQ(grade["status"], row.status) << grade.dump();
        EXPECT_TRUE(std::regex_search(grade["finding"].get<std::string>(), std::regex(row.finding)))
            << grade.dump();
        EXPECT_EQ(grade["passed"], std::string(row.status) == "agrees") << grade.dump();
        // Each folder holds its own learner's grade.
        const Json kept = Json::parse(ReadText(graded.out + "/" + folder + "/grade.json"), nullptr, false);
        ASSERT_TRUE(kept.is_object()) << folder;
        Json kept_row = kept["row"];
        EXPECT_EQ(kept_row["handed_in"], fs::path(grade["handed_in"].get<std::string>()).filename().string())
            << "a learner's folder names the teacher's path to what they handed in";
        kept_row["handed_in"] = grade["handed_in"];
        EXPECT_EQ(kept_row, grade);
    }
    for (const char* table : {"grades.csv", "grades.json", "junit.xml", "index.html"})
        EXPECT_TRUE(fs::is_regular_file(graded.out + "/" + table)) << table;
    for (const fs::directory_entry& entry : fs::directory_iterator(graded.out))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
    ExpectARunThatEndsEarlyAgreesNowhere(graded);
    ExpectAFailedCheckStillLinksTheLearnersPage(graded);
}

// ---- Folders the grader must not write.

// Learners' sandboxes see the sources' src/ and the build: an output folder there is refused in one
// line, before anything is made.
TEST(ClassRunTest, RefusesAnOutputFolderLearnersSee) {
    const TemporaryFolder folder;
    WriteText(folder.File("alice.cpp"), SceneFile(ArmScene()));
    for (const std::string& seen : {std::string(TOVREL_BUILD_DIR), std::string(TOVREL_SOURCE_DIR) + "/src"}) {
        SCOPED_TRACE(seen);
        const std::string out = seen + "/grades-of-a-class-run-test";
        const Grader grader =
            RunGrader(out, {"--slot", "10", "--against", "6", "--out", out, folder.File("alice.cpp")});
        EXPECT_EQ(grader.result.ending.status, 2) << grader.result.error;
        EXPECT_TRUE(
            std::regex_search(grader.result.error,
                              std::regex("^tovrel-grade: --out \".*\" lies in \".*\", which learners' code "
                                         "can read: grade into a folder outside .*\n$")))
            << grader.result.error;
        EXPECT_FALSE(fs::exists(out)) << "made though it refused";
    }
}

// As an unprivileged teacher (a spare user, when the test is root) the grader's own user namespace
// could write where the teacher may not: a read-only --out is refused before anything is graded, and a
// read-only learner's folder is that learner's row, its grade left as it was.
TEST(ClassRunTest, HonoursTheTeachersReadOnlyFolders) {
    constexpr uid_t kSpareUser = 64999;
    const bool as_root = geteuid() == 0;
    if (as_root && std::string(TOVREL_SETPRIV).empty())
        GTEST_SKIP() << "no setpriv to run as an unprivileged teacher: install the Debian package util-linux";
    SKIP_WHERE_LEARNERS_CANNOT_REACH_THE_BUILD();
    const TemporaryFolder folder("/tmp");  // Reached by the spare user, whatever $TMPDIR is.
    const auto teachers = [&](const std::string& path) {
        if (as_root) {
            ASSERT_EQ(chown(path.c_str(), kSpareUser, kSpareUser), 0) << path;
        }
    };
    teachers(folder.Path());
    WriteText(folder.File("alice.cpp"), SceneFile(ArmScene()));
    teachers(folder.File("alice.cpp"));
    for (const char* made : {"closed", "grades", "tmp"}) {
        fs::create_directory(folder.File(made));
        teachers(folder.File(made));
    }
    const auto grade = [&](const std::string& out) {
        std::vector<std::string> arguments{
            "--slot", "10", "--against", "6", "--frames", "1:3", "--out", out, folder.File("alice.cpp")};
        if (!as_root) return RunGrader(out, arguments, TOVREL_GRADE, {{"TMPDIR", folder.File("tmp")}});
        const std::string user = std::to_string(kSpareUser);
        arguments.insert(arguments.begin(),
                         {"--reuid=" + user, "--regid=" + user, "--clear-groups", TOVREL_GRADE});
        return RunGrader(out, arguments, TOVREL_SETPRIV, {{"TMPDIR", folder.File("tmp")}});
    };
    ASSERT_EQ(chmod(folder.File("closed").c_str(), 0555), 0);
    const Grader refused = grade(folder.File("closed"));
    EXPECT_EQ(refused.result.ending.status, 4) << refused.result.error;
    EXPECT_EQ(refused.result.error, "tovrel-grade: cannot write into the output folder \"" +
                                        folder.File("closed") + "\": Permission denied\n");
    EXPECT_TRUE(fs::is_empty(folder.File("closed"))) << "wrote into a read-only --out";

    const Grader first = grade(folder.File("grades"));
    ASSERT_EQ(first.result.ending.status, 0) << first.result.error;
    ASSERT_EQ(first.rows.count("alice"), 1U) << first.result.out;
    const std::string kept = ReadText(folder.File("grades/alice/grade.json"));
    ASSERT_EQ(chmod(folder.File("grades/alice").c_str(), 0555), 0);
    WriteText(folder.File("alice.cpp"), SceneFile(ArmScene("31.0f")));
    const Grader again = grade(folder.File("grades"));
    EXPECT_EQ(again.result.ending.status, 0) << again.result.error;
    ASSERT_EQ(again.rows.count("alice"), 1U) << again.result.out;
    EXPECT_EQ(again.rows.at("alice")["status"], "not graded") << again.rows.at("alice").dump();
    EXPECT_EQ(again.rows.at("alice")["finding"], "cannot write its folder \"" + folder.File("grades/alice") +
                                                     "\": Permission denied; its grade is left as it was");
    EXPECT_EQ(ReadText(folder.File("grades/alice/grade.json")), kept) << "rewrote a read-only folder";
    chmod(folder.File("grades/alice").c_str(), 0755);
    chmod(folder.File("closed").c_str(), 0755);
}

// ---- Regrading.

// Saved figures that change under the same name are another reference: every learner is graded again.
TEST(ClassRunTest, AChangedReferenceIsGradedAgain) {
    SKIP_WHERE_LEARNERS_CANNOT_REACH_THE_BUILD();
    const TemporaryFolder folder;
    const auto save = [&](const char* scene) {
        const SnapResult saved = RunSnap({{scene, "--explain", "--frames", "1:3", "--json"}, "", {}});
        ASSERT_EQ(saved.ending.status, 0) << saved.error;
        WriteText(folder.File("teacher/arm.json"), saved.out);
    };
    save("6");
    WriteText(folder.File("alice.cpp"), SceneFile(ArmScene()));
    const std::vector<std::string> arguments{"--slot",
                                             "10",
                                             "--against",
                                             folder.File("teacher/arm.json"),
                                             "--out",
                                             folder.File("g"),
                                             folder.File("alice.cpp")};
    ASSERT_EQ(RunGrader(folder.File("g"), arguments).rows["alice"]["status"], "agrees");
    save("5");
    EXPECT_EQ(RunGrader(folder.File("g"), arguments).rows["alice"]["status"], "differs")
        << "the grade against the old figures was kept";
}

}  // namespace

namespace {

// Without a sandbox (trusted code) the learner's build still links from the build's own folder.
TEST(ClassRunTest, GradesTrustedCodeWithoutASandbox) {
    const TemporaryFolder folder;
    const SnapResult saved = RunSnap({{"6", "--explain", "--frames", "1:3", "--json"}, "", {}});
    ASSERT_EQ(saved.ending.status, 0) << saved.error;
    WriteText(folder.File("teacher/arm.json"), saved.out);
    WriteText(folder.File("alice.cpp"), SceneFile(ArmScene()));
    const Grader grader =
        RunGrader(folder.File("g"), {"--slot", "10", "--against", folder.File("teacher/arm.json"), "--out",
                                     folder.File("g"), "--no-sandbox", folder.File("alice.cpp")});
    EXPECT_EQ(grader.result.ending.status, 0) << grader.result.error;
    EXPECT_EQ(grader.rows.at("alice").at("status"), "agrees") << grader.rows.at("alice").dump();
}

}  // namespace
