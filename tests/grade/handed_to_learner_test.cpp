// What a learner is handed: nothing in their folder names a path of the teacher's machine (the
// folder the class was handed in from, the sources, the build) or of the grader's temporary folder,
// and with --hide-reference no source line of the reference's calls that their own scene did not
// make. Catches a build.log naming the teacher's checkout, a run.log naming the grader's scratch
// folders, a finding naming where the submission was read, and a finding or comparison page that
// shows the reference's chain: the solution.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "grade_learners.h"
#include "snap_helpers.h"

namespace {

namespace fs = std::filesystem;

constexpr char kHiddenCallText[] = "the expected call differs";

// Scene 6 written again in slot 10, its arm raised to `height`.
std::string ArmScene(const std::string& height) {
    return "static int theta = 0;\nStartStandardFrame();\nDrawBase();\nglPushMatrix();\nglTranslatef(0.0f, " +
           height +
           ", 0.0f);\nglRotatef(static_cast<GLfloat>(theta), 0.0f, 1.0f, 0.0f);\nglRotatef(30.0f, 0.0f, "
           "0.0f, 1.0f);\nDrawPillar();\ntheta = AdvanceDegrees(theta, 1);\nglPopMatrix();\nFinishFrame();\n"
           "glutPostRedisplay();";
}

// A class of five handed in from a folder of a distinctive name, graded once: one agrees, one
// differs, one does not compile, one crashes at frame 3 and one handed in no display.cpp.
struct HandedInClass {
    TemporaryFolder folder;
    std::string classroom;  // Where the class was handed in from.
    std::string out;
    SnapResult result;

    static const HandedInClass& Get() {
        static const HandedInClass graded;
        return graded;
    }

private:
    HandedInClass() : classroom(folder.File("Teacher Qz7 classroom")), out(folder.File("grades Qz7")) {
        WriteText(classroom + "/agrees.cpp", SceneFile(ArmScene("3.0f")));
        WriteText(classroom + "/differs.cpp", SceneFile(ArmScene("6.0f")));
        WriteText(classroom + "/broken/src/scenes/display.cpp", SceneFile("undeclared_thing();"));
        WriteText(
            classroom + "/crashes.cpp",
            SceneFile(
                "Display6();\nstatic int n = 0;\nif (++n == 3) { volatile int* p = nullptr; *p = 1; }"));
        fs::create_directories(folder.File("tmp"));
        std::vector<std::string> arguments{"--slot",           "10",    "--against", "6", "--frames", "1:4",
                                           "--hide-reference", "--out", out};
        for (const char* learner : {"agrees.cpp", "differs.cpp", "broken", "crashes.cpp", "empty"})
            arguments.push_back(classroom + "/" + learner);
        result = RunProgram(TOVREL_GRADE, SnapRun{arguments, "", {{"TMPDIR", folder.File("tmp")}}});
    }
};

// Every file of every learner's folder, by path.
std::vector<fs::path> HandedOut(const std::string& out) {
    std::vector<fs::path> files;
    for (const fs::directory_entry& learner : fs::directory_iterator(out)) {
        if (!learner.is_directory()) continue;
        for (const fs::directory_entry& file : fs::recursive_directory_iterator(learner.path()))
            if (file.is_regular_file()) files.push_back(file.path());
    }
    return files;
}

TEST(HandedToLearnerTest, NoFileNamesAPathOfTheTeachersOrTheGraders) {
    SKIP_WHERE_LEARNERS_CANNOT_REACH_THE_BUILD();
    const HandedInClass& graded = HandedInClass::Get();
    ASSERT_EQ(graded.result.ending.status, 0) << graded.result.error;
    const std::vector<std::string> forbidden{"Qz7", TOVREL_SOURCE_DIR, TOVREL_BUILD_DIR, "tovrel-grade.",
                                             graded.folder.Path()};
    const std::vector<fs::path> files = HandedOut(graded.out);
    EXPECT_GE(files.size(), 20U) << "the class's folders are not all there";
    for (const fs::path& file : files) {
        const std::string text = ReadText(file.string());
        for (const std::string& path : forbidden)
            EXPECT_EQ(text.find(path), std::string::npos) << file << " names " << path;
    }
    // What the logs and the row say, in terms the learner knows.
    EXPECT_NE(ReadText(graded.out + "/broken/build.log").find("src/scenes/display.cpp:"), std::string::npos);
    EXPECT_NE(ReadText(graded.out + "/broken/grade.json").find("src/scenes/display.cpp:"), std::string::npos);
    EXPECT_NE(ReadText(graded.out + "/crashes/run.log").find("crashed during frame 3"), std::string::npos);
}

// The source lines a document of figures names ("src/scenes/display.cpp:137").
std::set<std::string> SourceLines(const std::string& text) {
    static const std::regex source_line("src/scenes/display\\.cpp:[0-9]+");
    std::set<std::string> lines;
    for (auto line = std::sregex_iterator(text.begin(), text.end(), source_line);
         line != std::sregex_iterator(); ++line)
        lines.insert(line->str());
    return lines;
}

// No learner reads a line of the reference's calls that their own figures do not hold, and the one
// who differs is told where in their own chain.
TEST(HandedToLearnerTest, HidingTheReferenceShowsNoneOfItsLines) {
    SKIP_WHERE_LEARNERS_CANNOT_REACH_THE_BUILD();
    const HandedInClass& graded = HandedInClass::Get();
    ASSERT_EQ(graded.result.ending.status, 0) << graded.result.error;
    const SnapResult reference = RunSnap({{"6", "--explain", "--json", "--frames", "1:4"}, "", {}});
    const std::set<std::string> reference_lines = SourceLines(reference.out);
    ASSERT_FALSE(reference_lines.empty()) << reference.out;
    for (const char* learner : {"agrees", "differs", "broken", "crashes", "empty"}) {
        const std::string folder = graded.out + "/" + learner;
        const std::set<std::string> own = fs::exists(folder + "/figures.json")
                                              ? SourceLines(ReadText(folder + "/figures.json"))
                                              : std::set<std::string>{};
        for (const fs::directory_entry& file : fs::directory_iterator(folder)) {
            if (!file.is_regular_file() || file.path().filename() == "figures.json") continue;
            for (const std::string& line : SourceLines(ReadText(file.path().string()))) {
                EXPECT_TRUE(own.count(line) > 0 || reference_lines.count(line) == 0)
                    << file.path() << " shows the reference's " << line;
            }
        }
    }
    const std::string findings = ReadText(graded.out + "/differs/findings.txt");
    EXPECT_NE(findings.find("here glTranslatef(0, 6, 0) at src/scenes/display.cpp:"), std::string::npos)
        << findings;
    EXPECT_NE(findings.find(kHiddenCallText), std::string::npos) << findings;
    EXPECT_EQ(findings.find("glTranslatef(0, 3, 0)"), std::string::npos) << findings;
    const nlohmann::json document = nlohmann::json::parse(ReadText(graded.out + "/differs/findings.json"));
    ASSERT_FALSE(document["differences"].empty()) << document.dump();
    EXPECT_TRUE(document["differences"][0]["chain"]["there"].is_null()) << document.dump();
}

}  // namespace
