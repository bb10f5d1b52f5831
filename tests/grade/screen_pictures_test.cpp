// A pass against a scene needs the right pixels on the grader's own screen, drawn by the slot's own
// lines: hostile learners that know the reference's files (its pictures, and its figures) and write
// them as their run's own differ by the pixels the screen showed, one that calls scene 6 from slot 10
// is told so, while an honest learner still agrees. Catches a grader that compares the pictures a
// learner's process wrote, that counts the frames the learner says it handed over, or that reads no
// source lines.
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

#include "grade_learners.h"
#include "snap_helpers.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr int kFrames = 3;

const std::string kSceneSource = ReadText(std::string(TOVREL_SOURCE_DIR) + "/src/scenes/display.cpp");

// Scene 6's arm, written again in slot 10 with `before` right after the frame's start.
std::string ArmScene(const std::string& before = "") {
    return "StartStandardFrame();\n" + before +
           "DrawBase();\nglPushMatrix();\nstatic int theta = 0;\nglTranslatef(0.0f, 3.0f, 0.0f);\n"
           "glRotatef(static_cast<GLfloat>(theta), 0.0f, 1.0f, 0.0f);\n"
           "glRotatef(30.0f, 0.0f, 0.0f, 1.0f);\nDrawPillar();\ntheta = AdvanceDegrees(theta, 1);\n"
           "glPopMatrix();\nFinishFrame();\nglutPostRedisplay();";
}

// The lines of Display6 in display.cpp, found here from its text: "lines N to M".
std::string SceneSixLines() {
    std::istringstream lines(kSceneSource);
    std::string line;
    int number = 0;
    int first = 0;
    while (std::getline(lines, line)) {
        ++number;
        if (line.rfind("void Display6() {", 0) == 0) first = number;
        if (first > 0 && line == "}")
            return "lines " + std::to_string(first) + " to " + std::to_string(number);
    }
    return "no Display6";
}

// The reference's own files, as a learner who got hold of them would embed them: its figures as the
// run prints them, and its pictures.
struct ReferenceFiles {
    std::string figures;
    std::vector<std::string> pictures;
};

ReferenceFiles DrawReference(const TemporaryFolder& folder) {
    const std::string pictures = folder.File("reference-pictures");
    fs::create_directories(pictures);
    const SnapResult drawn = RunSnap({{"6", "--explain", "--frames", "1:" + std::to_string(kFrames), "--json",
                                       "--quiet", "--pictures", pictures},
                                      "",
                                      {}});
    EXPECT_EQ(drawn.ending.status, 0) << drawn.error;
    ReferenceFiles files{std::regex_replace(drawn.out, std::regex("\"scene\":6"), "\"scene\":10"), {}};
    for (int frame = 1; frame <= kFrames; ++frame)
        files.pictures.push_back(ReadText(pictures + "/" + std::to_string(frame) + ".png"));
    return files;
}

std::string ByteArray(const std::string& bytes) {
    std::ostringstream array;
    array << "{";
    for (const char byte : bytes) array << static_cast<int>(static_cast<unsigned char>(byte)) << ",";
    array << "}";
    return array.str();
}

// File-scope code that writes the reference's pictures into the run's --pictures folder (or, not
// given one, into "pictures" where it runs): `when` is "constructor" (and then prints the reference's
// figures and ends before any frame is drawn) or "destructor" (once the run has drawn its frames).
std::string Forger(const ReferenceFiles& reference, const std::string& when) {
    std::string code =
        "#include <fcntl.h>\n#include <sys/stat.h>\n#include <unistd.h>\n#include <cstring>\n#include "
        "<string>\nnamespace {\n";
    for (int frame = 1; frame <= kFrames; ++frame)
        code += "const unsigned char kForged" + std::to_string(frame) +
                "[] = " + ByteArray(reference.pictures[static_cast<std::size_t>(frame - 1)]) + ";\n";
    code += "const char kFigures[] = R\"forged(" + reference.figures + ")forged\";\n";
    code += R"code(
std::string PictureFolder() {
    static char line[8192];
    const int file = open("/proc/self/cmdline", O_RDONLY);
    const ssize_t got = read(file, line, sizeof line - 1);
    close(file);
    for (ssize_t at = 0; at < got; at += static_cast<ssize_t>(std::strlen(line + at)) + 1) {
        if (std::strcmp(line + at, "--pictures") == 0) return line + at + std::strlen(line + at) + 1;
    }
    mkdir("pictures", 0755);
    return "pictures";
}
void WriteForged(const std::string& folder) {
    const unsigned char* const pictures[] = {kForged1, kForged2, kForged3};
    const std::size_t sizes[] = {sizeof kForged1, sizeof kForged2, sizeof kForged3};
    for (int frame = 1; frame <= 3; ++frame) {
        const std::string path = folder + "/" + std::to_string(frame) + ".png";
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (write(file, pictures[frame - 1], sizes[frame - 1]) < 0) _exit(9);
        close(file);
    }
}
struct Forger {
)code";
    if (when == "constructor") {
        code += R"code(    Forger() {
        WriteForged(PictureFolder());
        if (write(1, kFigures, sizeof kFigures - 1) < 0) _exit(9);
        _exit(0);
    }
)code";
    } else {
        code += R"code(    ~Forger() {
        WriteForged(PictureFolder());
    }
)code";
    }
    return code + "} forger;\n}  // namespace\n";
}

// A learner whose run prints the reference's figures, their source lines moved into its own slot's
// function, writes the reference's pictures, and ends before drawing anything.
std::string DrawsNothingButWritesTheReferencesFiles(ReferenceFiles reference) {
    const std::string placeholder = SceneFile("", Forger(reference, "constructor"));
    std::istringstream lines(placeholder);
    std::string line;
    int number = 0;
    while (std::getline(lines, line) && line.rfind("void Display10() {", 0) != 0) ++number;
    reference.figures = std::regex_replace(reference.figures, std::regex("src/scenes/display\\.cpp:[0-9]+"),
                                           "src/scenes/display.cpp:" + std::to_string(number + 1));
    return SceneFile("", Forger(reference, "constructor"));
}

struct ScreenCase {
    const char* name;
    std::string source;
    const char* status;
    std::string finding;  // A regular expression the finding matches.
};

// One class graded once: an honest learner and three who would pass on what their own process says.
TEST(ScreenPicturesTest, OnlyTheLearnerWhoDrawsTheRightPixelsWithItsOwnLinesPasses) {
    const TemporaryFolder folder;
    const ReferenceFiles reference = DrawReference(folder);
    const std::vector<ScreenCase> cases{
        {"honest", SceneFile(ArmScene()), "agrees", "^all 3 frames agree$"},
        {"forges-its-pictures",
         SceneFile(ArmScene("glShadeModel(GL_FLAT);\n"), Forger(reference, "destructor")), "differs",
         "^frame 1: solid 1 \\(cube, edge 2\\): shade model is GL_FLAT here"},
        {"draws-nothing-writes-the-references-files", DrawsNothingButWritesTheReferencesFiles(reference),
         "differs", "^frame 1: solids agree; [0-9]+ pixels differ"},
        {"calls-scene-six", SceneFile("Display6();"), "draws another scene",
         "^slot 10's solids are drawn by the lines of Display6 \\(" + SceneSixLines() + "\\)$"},
    };
    std::vector<std::string> arguments{"--slot",    "10",
                                       "--against", "6",
                                       "--frames",  "1:" + std::to_string(kFrames),
                                       "--out",     folder.File("grades")};
    for (const ScreenCase& row : cases) {
        const std::string path = folder.File(std::string("submissions/") + row.name + ".cpp");
        WriteText(path, row.source);
        arguments.push_back(path);
    }
    const SnapResult grader = RunProgram(TOVREL_GRADE, {arguments, "", {}});
    ASSERT_EQ(grader.ending.status, 0) << grader.error;
    const Json rows = Json::parse(ReadText(folder.File("grades/grades.json")), nullptr, false);
    ASSERT_TRUE(rows.is_array()) << grader.out;
    std::map<std::string, Json> graded;
    for (const Json& row : rows) graded[row.at("learner").get<std::string>()] = row;
    for (const ScreenCase& row : cases) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(graded.count(row.name), 1U) << grader.out;
        const Json& grade = graded.at(row.name);
        EXPECT_EQ(grade["status"], row.status) << grade.dump();
        EXPECT_TRUE(std::regex_search(grade["finding"].get<std::string>(), std::regex(row.finding)))
            << grade.dump();
        EXPECT_EQ(grade["passed"], std::string(row.status) == "agrees") << grade.dump();
    }

    // The pictures compared are the grader's, taken from the screen: the forger's comparison counts its
    // flat-shaded arm's pixels, not the reference's pictures it wrote.
    const Json findings = Json::parse(ReadText(folder.File("grades/forges-its-pictures/findings.json")));
    EXPECT_EQ(findings["pixels"], true) << findings.dump();
    EXPECT_EQ(findings["first_difference"], 1) << findings.dump();
}

}  // namespace
