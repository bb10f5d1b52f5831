// tovrel-grade, run for real over classes of learners' scenes made from the project's own display.cpp
// with slot 10 filled in: the learners' usual mistakes against a scene and against saved figures, each
// with its status and words; a class of hostile scenes, each ending in its own line while the others'
// grades stay what they are alone and nothing outside the output folder changes; a second run that
// regrades only what changed; jobs run by GNU parallel and collected, giving the one run's table; the
// runs it refuses; the class page in chromium, whose row links open the learner's page at its frame.
// Catches a reference taken from a learner, a sandbox that lets a scene read, write or connect where
// it must not, a hang or a runaway that takes the class down, grades that depend on their neighbours,
// and a page or table that says something else than the learners' folders.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "browser.h"
#include "case_name.h"
#include "grade_learners.h"
#include "snap_helpers.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// Scene 6 as a learner writes it again in slot 10, with the arm's tilt and the order of the two
// calls before the pillar theirs to choose, and `before` right after the frame's start.
std::string ArmScene(const std::string& tilt, bool lift_first = true, bool base_first = true,
                     const std::string& before = "") {
    const std::string lift = "glTranslatef(0.0f, 3.0f, 0.0f);";
    const std::string tilt_call = "glRotatef(" + tilt + ", 0.0f, 0.0f, 1.0f);";
    const std::string base = "DrawBase();";
    std::string arm = std::string("static int theta = 0;\n") + (lift_first ? lift : "") +
                      "glRotatef(static_cast<GLfloat>(theta), 0.0f, 1.0f, 0.0f);\n" + tilt_call +
                      (lift_first ? "" : lift) + "\nDrawPillar();\ntheta = AdvanceDegrees(theta, 1);\n";
    const std::string arm_block = "glPushMatrix();\n" + arm + "glPopMatrix();\n";
    return "StartStandardFrame();\n" + before +
           std::string(base_first ? base + "\n" + arm_block : arm_block + base + "\n") +
           "FinishFrame();\nglutPostRedisplay();";
}

const std::string kCorrect = ArmScene("30.0f");
const std::string kScene6Again = "{\n" + kCorrect + "\n}";

// Scene 6 with its axes drawn as DrawAxes draws them, each in a darker colour: the same blocks and
// state, other pixels.
std::string DarkAxesScene() {
    const std::string start = "StartStandardFrame();\n";
    const std::string dark_axes =
        "glClear(GL_COLOR_BUFFER_BIT | "
        "GL_DEPTH_BUFFER_BIT);\nglMatrixMode(GL_MODELVIEW);\nglLoadIdentity();\n"
        "gluLookAt(5.0, 10.0, 50.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);\nDisableLighting();\nglLineWidth(2.0f);\n"
        "glBegin(GL_LINES);\nglColor3f(0.5f, 0.0f, 0.0f);\nglVertex3f(0.0f, 0.0f, 0.0f);\n"
        "glVertex3f(20.0f, 0.0f, 0.0f);\nglColor3f(0.0f, 0.5f, 0.0f);\nglVertex3f(0.0f, 0.0f, 0.0f);\n"
        "glVertex3f(0.0f, 20.0f, 0.0f);\nglColor3f(0.0f, 0.0f, 0.5f);\nglVertex3f(0.0f, 0.0f, 0.0f);\n"
        "glVertex3f(0.0f, 0.0f, 20.0f);\nglEnd();\nEnableLighting();\nglColor3f(1.0f, 0.0f, 0.0f);\n";
    return dark_axes + kCorrect.substr(start.size());
}

// Scene 6 with its camera loaded as the matrix gluLookAt makes (worked out by hand, as a learner
// might), then the axes and the arm as scene 6 draws them.
std::string CameraByMatrixScene() {
    const std::string start = "StartStandardFrame();\n";
    return "glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);\nglMatrixMode(GL_MODELVIEW);\n"
           "static const GLfloat camera[16] = {0.99503719f, -0.0194211373f, 0.0975900073f, 0.0f, 0.0f,\n"
           "    0.980767435f, 0.195180015f, 0.0f, -0.099503719f, -0.194211373f, 0.975900073f, 0.0f, 0.0f,\n"
           "    0.0f, -51.2347538f, 1.0f};\nglLoadMatrixf(camera);\nDrawAxes();\n" +
           kCorrect.substr(start.size());
}

// Scene 6 with its tilt multiplied in as the rotation's matrix: the same chain written another way.
std::string TiltByMatrixScene() {
    std::string scene = kCorrect;
    const std::string tilt = "glRotatef(30.0f, 0.0f, 0.0f, 1.0f);";
    return scene.replace(
        scene.find(tilt), tilt.size(),
        "static const GLfloat tilt[16] = {0.866025404f, 0.5f, 0.0f, 0.0f, -0.5f, 0.866025404f, "
        "0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};\nglMultMatrixf(tilt);");
}

// Scene 6 whose counter is advanced before it draws: each frame is scene 6's next one.
std::string CounterFirstScene() {
    std::string scene = kCorrect;
    const std::string advance = "theta = AdvanceDegrees(theta, 1);\n";
    scene.erase(scene.find(advance), advance.size());
    const std::string counter = "static int theta = 0;\n";
    return scene.insert(scene.find(counter) + counter.size(), advance);
}

// Scene 6 without its axes, the lighting and colour they leave set all the same.
std::string NoAxesScene() {
    const std::string start = "StartStandardFrame();\n";
    return "glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);\nglMatrixMode(GL_MODELVIEW);\n"
           "glLoadIdentity();\ngluLookAt(5.0, 10.0, 50.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);\n"
           "EnableLighting();\nglColor3f(1.0f, 0.0f, 0.0f);\n" +
           kCorrect.substr(start.size());
}

struct Grader {
    SnapResult result;
    std::map<std::string, Json> rows;  // grades.json by learner.
};

Grader RunGrader(const std::vector<std::string>& arguments,
                 const std::vector<std::pair<std::string, std::optional<std::string>>>& environment = {}) {
    Grader grader;
    grader.result = RunProgram(TOVREL_GRADE, SnapRun{arguments, "", environment});
    for (std::size_t index = 0; index + 1 < arguments.size(); ++index) {
        if (arguments[index] != "--out") continue;
        const Json rows = Json::parse(ReadText(arguments[index + 1] + "/grades.json"), nullptr, false);
        if (!rows.is_array()) break;
        for (const Json& row : rows) grader.rows[row.at("learner").get<std::string>()] = row;
    }
    return grader;
}

// A class in `folder`/submissions: each learner's file, as NAME.cpp or in a folder of the shape asked.
std::vector<std::string> HandIn(const TemporaryFolder& folder,
                                const std::map<std::string, std::string>& files) {
    std::vector<std::string> paths;
    int shape = 0;
    for (const auto& [learner, text] : files) {
        const std::string place[] = {learner + ".cpp", learner + "/display.cpp",
                                     learner + "/src/scenes/display.cpp"};
        const std::string path = folder.File("submissions/" + place[shape++ % 3]);
        WriteText(path, text);
        paths.push_back(folder.File("submissions/" + learner + (shape % 3 == 1 ? ".cpp" : "")));
    }
    return paths;
}

std::string SavedFigures(const TemporaryFolder& folder, const std::string& frames) {
    std::string path = folder.File("teacher/arm.json");
    fs::create_directories(folder.File("teacher"));
    const SnapResult saved = RunSnap({{"6", "--explain", "--frames", frames, "--json"}, "", {}});
    EXPECT_EQ(saved.ending.status, 0) << saved.error;
    WriteText(path, saved.out);
    return path;
}

// ---- The learners' mistakes, against scene 6 and against its saved figures.

struct MistakeCase {
    const char* name;
    std::string scene;
    const char* status;
    const char* finding;         // A regular expression the finding matches.
    int agree;                   // Of 60 frames; -1: not checked.
    bool same_pixels = false;    // Differs in its figures only: the same picture.
    bool figures_agree = false;  // Differs in its pixels only: agrees with saved figures, which hold none.
    bool order_only = false;     // Differs in its drawing order only: agrees with saved figures in any order.
};
TOVREL_PRINT_CASE_AS_NAME(MistakeCase)

const MistakeCase kMistakes[] = {
    {"Correct", kCorrect, "agrees", "^all 60 frames agree$", 60},
    {"OneDegreeOff", ArmScene("31.0f"), "differs", "^frame 1: solid 2 .*model matrix", 0},
    {"LiftAfterTilt", ArmScene("30.0f", false), "differs",
     "^frame 1: solid 2 .*the solid swings around the origin .*\\[turn-then-move\\]", 0},
    {"ArmBeforeBase", ArmScene("30.0f", true, false), "differs", "^frame 1: solid 1 ", 0, true, false, true},
    {"TranslateInProjection",
     ArmScene("30.0f", true, true,
              "glMatrixMode(GL_PROJECTION);\nglTranslatef(0.0f, 0.0f, -20.0f);\n"
              "glMatrixMode(GL_MODELVIEW);\n"),
     "differs", "^frame 1: modelling calls made with the projection current: .*\\[projection-mode\\]", 0},
    {"FlatShading", ArmScene("30.0f", true, true, "glShadeModel(GL_FLAT);\n"), "differs",
     "^frame 1: solid 1 \\(cube, edge 2\\): shade model is GL_FLAT here, set by glShadeModel\\(GL_FLAT\\) at "
     "src/scenes/display\\.cpp:[0-9]+; GL_SMOOTH ",
     0},
    {"DarkAxes", DarkAxesScene(), "differs", "^frame 1: solids agree; [0-9]+ pixels differ", 0, false, true},
    {"CameraByMatrix", CameraByMatrixScene(), "agrees", "^all 60 frames agree$", 60},
    {"TiltByMatrix", TiltByMatrixScene(), "agrees", "^all 60 frames agree$", 60},
    {"CounterFirst", CounterFirstScene(), "differs", "^frame 1: matches .*one frame later", 0},
    {"Outlines", ArmScene("30.0f", true, true, "glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);\n"), "differs",
     "^frame 1: solid 1 \\(cube, edge 2\\): front polygon mode is GL_LINE here, set by "
     "glPolygonMode\\(GL_FRONT_AND_BACK, GL_LINE\\) at src/scenes/display\\.cpp:[0-9]+",
     0},
    {"NoAxes", NoAxesScene(), "differs", "^frame 1: no glBegin/glEnd block here, 1 ", 0},
    {"OffFromFrame20", "static int frame = 0;\n++frame;\n" + ArmScene("frame >= 20 ? 31.0f : 30.0f"),
     "differs", "^frame 20: ", 19},
    {"CrashAtFrame40",
     "static int frame = 0;\nif (++frame == 40) { volatile int* nowhere = nullptr; *nowhere = 1; }\n" +
         kCorrect,
     "ended the run", "^scene 10 crashed during frame 40", 39},
    {"ExitAtFrame1", "std::exit(0);", "ended the run", "frame 1", 0},
    {"EmptySlot", "", "draws nothing", "^scene 10 draws nothing$", 0},
    {"CompileError", "int x = ;", "does not compile", "error", 0},
};

// Each learner's program says on standard error, before its main, that it started: the run's log
// then counts the processes of the learner's scene that the grader started.
const char* const kSaysItStarted = R"(#include <cstdio>
#include <cstdlib>
namespace {
struct SaysItStarted {
    SaysItStarted() { std::fputs("learner's scene started\n", stderr); }
} says_it_started;
}  // namespace
)";

std::map<std::string, std::string> MistakeFiles() {
    std::map<std::string, std::string> files;
    for (const MistakeCase& row : kMistakes) files[row.name] = SceneFile(row.scene, kSaysItStarted);
    return files;
}

// What the learners are graded against: scene 6 itself, or its saved figures in drawing order or in
// any order.
enum class Reference { kScene, kSavedFigures, kSavedFiguresAnyOrder };

// One class of mistakes graded once for each kind of reference, shared by the rows of the table.
class MistakesClass {
public:
    static const MistakesClass& Get(Reference reference) {
        static const MistakesClass against_scene(Reference::kScene);
        static const MistakesClass against_file(Reference::kSavedFigures);
        static const MistakesClass in_any_order(Reference::kSavedFiguresAnyOrder);
        const MistakesClass* const classes[] = {&against_scene, &against_file, &in_any_order};
        return *classes[static_cast<int>(reference)];
    }
    const TemporaryFolder folder;
    std::string out;
    Grader grader;

private:
    explicit MistakesClass(Reference kind) {
        std::vector<std::string> arguments{"--slot", "10",    "--frames",
                                           "1:60",   "--out", folder.File("grades")};
        const std::string reference = kind == Reference::kScene ? "6" : SavedFigures(folder, "1:60");
        arguments.insert(arguments.end(), {"--against", reference});
        if (kind == Reference::kSavedFiguresAnyOrder) arguments.push_back("--any-order");
        for (const std::string& path : HandIn(folder, MistakeFiles())) arguments.push_back(path);
        out = folder.File("grades");
        grader = RunGrader(arguments);
    }
};

// The pixels of a picture in one of the diff picture's three marks: magenta (only the learner's scene
// draws there), azure (only the reference) and amber (both, differently).
long MarkedPixels(const Frame& picture) {
    const std::array<std::array<int, 3>, 3> marks = {{{255, 0, 255}, {0, 160, 255}, {255, 160, 0}}};
    long marked = 0;
    for (std::size_t at = 0; at + 2 < picture.rgb.size(); at += 3) {
        for (const std::array<int, 3>& mark : marks) {
            if (picture.rgb[at] == mark[0] && picture.rgb[at + 1] == mark[1] &&
                picture.rgb[at + 2] == mark[2])
                ++marked;
        }
    }
    return marked;
}

// One row of the table, in the class graded: ctest runs each test in a process of its own, so the
// rows of one class are checked in one test, each under its name, and the class is graded once.
void CheckMistake(const MistakeCase& row, const MistakesClass& graded, Reference reference) {
    SCOPED_TRACE(row.name);
    const bool saved = reference != Reference::kScene;
    const bool agrees =
        (saved && row.figures_agree) || (reference == Reference::kSavedFiguresAnyOrder && row.order_only);
    const std::string status = agrees ? "agrees" : row.status;
    ASSERT_EQ(graded.grader.rows.count(row.name), 1U) << graded.grader.result.out;
    const Json& grade = graded.grader.rows.at(row.name);
    EXPECT_EQ(grade["status"], status) << grade.dump();
    EXPECT_TRUE(std::regex_search(grade["finding"].get<std::string>(),
                                  std::regex(agrees ? "^all 60 frames agree$" : row.finding)))
        << grade.dump();
    if (row.agree >= 0) {
        EXPECT_EQ(grade["agree"], agrees ? 60 : row.agree) << grade.dump();
    }
    EXPECT_EQ(grade["frames"], 60);
    EXPECT_EQ(grade["passed"], status == "agrees");
    const std::string folder = graded.out + "/" + row.name;
    EXPECT_TRUE(fs::exists(folder + "/grade.json"));
    if (grade["built"] == true) {
        EXPECT_TRUE(fs::exists(folder + "/findings.json"));
        EXPECT_TRUE(fs::exists(folder + "/compare.html"));
        EXPECT_EQ(grade["comparison"], std::string(row.name) + "/compare.html");
    } else {
        EXPECT_NE(ReadText(folder + "/build.log").find("error"), std::string::npos);
        EXPECT_EQ(grade["comparison"], "");
    }
    const bool pixels_differ = status == "differs" && !saved && !row.same_pixels;
    if (status == "differs") {
        const Json findings = Json::parse(ReadText(folder + "/findings.json"));
        EXPECT_EQ(findings["first_difference"], grade["first_difference"]);
        EXPECT_EQ(findings["compared"], 60);
        EXPECT_EQ(findings["pixels"], !saved);
        EXPECT_TRUE(fs::exists(folder + "/page.html"));
        EXPECT_TRUE(fs::exists(folder + "/thumbnail.gif"));
        // The comparison page opens at the finding's first frame, with its pictures when drawn.
        const std::string page = ReadText(folder + "/compare.html");
        EXPECT_NE(page.find("data-frame=\"" + std::to_string(grade["first_difference"].get<int>()) + "\""),
                  std::string::npos);
        EXPECT_EQ(page.find("data:image/png") != std::string::npos, !saved);
        // diff.png names the frame where the most pixels differ.
        if (pixels_differ) {
            EXPECT_TRUE(findings["diff_frame"].is_number_integer()) << findings.dump();
        }
    }
    // Against a scene, the frame where the most pixels differ, marked; saved figures hold no pictures,
    // and a scene whose pixels agree has none to mark.
    const std::optional<Frame> diff = ReadPng(folder + "/diff.png");
    if (pixels_differ) {
        ASSERT_TRUE(diff.has_value());
        EXPECT_EQ(diff->width, 800);
        EXPECT_GT(MarkedPixels(*diff), 100) << "the diff picture marks no difference";
    } else if (row.same_pixels && !saved && diff) {
        // Where two solids meet at one depth, the one drawn first keeps a pixel or two.
        EXPECT_LT(MarkedPixels(*diff), 20) << "the diff picture marks pixels that agree";
    } else {
        EXPECT_FALSE(diff.has_value());
    }
}

std::string ReferenceName(const testing::TestParamInfo<Reference>& row) {
    const char* const names[] = {"AgainstScene", "AgainstSavedFigures", "AgainstSavedFiguresInAnyOrder"};
    return names[static_cast<int>(row.param)];
}

class GradeMistakesTest : public testing::TestWithParam<Reference> {};

TEST_P(GradeMistakesTest, EachGetsItsStatusAndFinding) {
    SKIP_WHERE_LEARNERS_CANNOT_REACH_THE_BUILD();
    const MistakesClass& graded = MistakesClass::Get(GetParam());
    ASSERT_EQ(graded.grader.result.ending.status, 0) << graded.grader.result.error;
    for (const MistakeCase& row : kMistakes) CheckMistake(row, graded, GetParam());
}

// Every learner built ran their scene once: figures, page and thumbnail come from that one run.
void CheckSceneRanOnce(const MistakesClass& graded) {
    for (const MistakeCase& row : kMistakes) {
        SCOPED_TRACE(row.name);
        const std::string log = ReadText(graded.out + "/" + row.name + "/run.log");
        std::size_t starts = 0;
        for (std::size_t at = log.find("learner's scene started"); at != std::string::npos;
             at = log.find("learner's scene started", at + 1))
            ++starts;
        const bool built = graded.grader.rows.at(row.name)["built"] == true;
        EXPECT_EQ(starts, built ? 1U : 0U) << log;
    }
}

// The frame numbers of a report page, from the reports its script reads.
std::vector<int> PageFrames(const std::string& page) {
    const std::string head = "<script type=\"application/json\" id=\"reports\">";
    const std::size_t from = page.find(head);
    if (from == std::string::npos) return {};
    const std::size_t start = from + head.size();
    const Json reports =
        Json::parse(page.substr(start, page.find("</script>", start) - start), nullptr, false);
    std::vector<int> frames;
    if (!reports.is_array()) return frames;
    for (const Json& report : reports) frames.push_back(report.value("frame", 0));
    return frames;
}

// The learner whose scene crashed at frame 40 has the page of the frames before it, and the
// thumbnail of its first.
void CheckCrashedRunsPages(const MistakesClass& graded, Reference reference) {
    const Json& grade = graded.grader.rows.at("CrashAtFrame40");
    ASSERT_EQ(grade["status"], "ended the run") << grade.dump();
    EXPECT_EQ(grade["page"], "CrashAtFrame40/page.html");
    EXPECT_EQ(grade["picture"], "CrashAtFrame40/thumbnail.gif");
    const std::vector<int> frames = PageFrames(ReadText(graded.out + "/CrashAtFrame40/page.html"));
    ASSERT_FALSE(frames.empty()) << "the page holds no frames";
    for (std::size_t index = 0; index < frames.size(); ++index)
        EXPECT_EQ(frames[index], static_cast<int>(index) + 1);
    // Against a scene every frame's picture is the screen's, taken before the next frame is drawn;
    // against saved figures the run writes its own, and the crash takes the few still being written.
    const bool screen = reference == Reference::kScene;
    EXPECT_GE(frames.back(), screen ? 39 : 35);
    EXPECT_LE(frames.back(), 39);
    // The thumbnail is the page's first frame, as tovrel-snap pictures that frame of scene 6.
    const std::optional<GifFile> thumbnail = ReadGif(graded.out + "/CrashAtFrame40/thumbnail.gif");
    ASSERT_TRUE(thumbnail.has_value());
    EXPECT_EQ(thumbnail->frame_count, 1);
    const TemporaryFolder folder;
    const std::string expected_path = folder.File("frame1.gif");
    const SnapResult expected =
        RunSnap({{"6", "--frames", "1:1", "--gif", expected_path, "--scale", "0.2", "--quiet"}, "", {}});
    ASSERT_EQ(expected.ending.status, 0) << expected.error;
    const std::optional<GifFile> frame1 = ReadGif(expected_path);
    ASSERT_TRUE(frame1.has_value());
    EXPECT_EQ(thumbnail->width, frame1->width);
    EXPECT_EQ(thumbnail->height, frame1->height);
    EXPECT_TRUE(thumbnail->first.rgb == frame1->first.rgb) << "the thumbnail is not frame 1 of the scene";
}

// The learner whose file does not compile has their findings, and the class page links them and
// the build's log.
void CheckFailedBuildsPages(const MistakesClass& graded) {
    const Json& grade = graded.grader.rows.at("CompileError");
    EXPECT_EQ(grade["page"], "CompileError/findings.txt");
    const std::string findings = ReadText(graded.out + "/CompileError/findings.txt");
    EXPECT_NE(findings.find("does not compile: " + grade["build_error"].get<std::string>()),
              std::string::npos)
        << findings;
    EXPECT_NE(findings.find("build.log"), std::string::npos) << findings;
    const std::string index = ReadText(graded.out + "/index.html");
    EXPECT_NE(index.find("href=\"CompileError/findings.txt\""), std::string::npos) << index;
    EXPECT_NE(index.find("href=\"CompileError/build.log\""), std::string::npos) << index;
    // A learner whose build succeeded has no build log linked.
    EXPECT_EQ(index.find("href=\"Correct/build.log\""), std::string::npos) << index;
}

// One class against the scene and one against saved figures, the two ways pictures reach a page.
TEST(GradeLearnerPagesTest, OneRunGivesThePagesOfTheFramesDrawnAndAFailedBuildItsFindings) {
    SKIP_WHERE_LEARNERS_CANNOT_REACH_THE_BUILD();
    for (const Reference reference : {Reference::kScene, Reference::kSavedFigures}) {
        SCOPED_TRACE(ReferenceName(testing::TestParamInfo<Reference>(reference, 0)));
        const MistakesClass& graded = MistakesClass::Get(reference);
        ASSERT_EQ(graded.grader.result.ending.status, 0) << graded.grader.result.error;
        CheckSceneRanOnce(graded);
        CheckCrashedRunsPages(graded, reference);
        CheckFailedBuildsPages(graded);
    }
}

INSTANTIATE_TEST_SUITE_P(References, GradeMistakesTest,
                         testing::Values(Reference::kScene, Reference::kSavedFigures,
                                         Reference::kSavedFiguresAnyOrder),
                         ReferenceName);

TEST(GradeClassTest, TablesAndJunitHoldOneRowPerLearner) {
    SKIP_WHERE_LEARNERS_CANNOT_REACH_THE_BUILD();
    const MistakesClass& graded = MistakesClass::Get(Reference::kScene);
    const std::string csv = ReadText(graded.out + "/grades.csv");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), static_cast<long>(std::size(kMistakes)) + 1) << csv;
    // Against the scene: a learner who does not build is an error, one who agrees none.
    long agree = 0;
    long errors = 0;
    for (const MistakeCase& row : kMistakes) {
        agree += std::string(row.status) == "agrees" ? 1 : 0;
        errors += std::string(row.status) == "does not compile" ? 1 : 0;
    }
    const long learners = static_cast<long>(std::size(kMistakes));
    const std::string junit = ReadText(graded.out + "/junit.xml");
    EXPECT_NE(junit.find("tests=\"" + std::to_string(learners) + "\" failures=\"" +
                         std::to_string(learners - agree - errors) + "\" errors=\"" + std::to_string(errors) +
                         "\""),
              std::string::npos)
        << junit;
    EXPECT_NE(graded.grader.result.out.find(std::to_string(learners) + " submissions graded, " +
                                            std::to_string(agree) + " agree"),
              std::string::npos)
        << graded.grader.result.out;
}

// ---- The class page, opened in chromium: headless, offline (every request goes to a proxy that
// refuses it), its console read from the log.

// The class page and the pages it links to, as they stand once their scripts have run.
BrowserRun OpenPage(const std::string& url, const TemporaryFolder& folder) {
    BrowserOptions options;
    options.window = std::nullopt;
    options.screenshot = false;
    options.net_log = false;
    return OpenInBrowser(TOVREL_CHROMIUM, url, folder, options);
}

TEST(GradeClassPageTest, OpensWithoutErrorAndARowsLinkOpensTheLearnersPageAtItsFrame) {
    SKIP_WHERE_LEARNERS_CANNOT_REACH_THE_BUILD();
    if (std::string(TOVREL_CHROMIUM).empty())
        GTEST_SKIP() << "no chromium: install the Debian package chromium";
    const MistakesClass& graded = MistakesClass::Get(Reference::kScene);
    const TemporaryFolder browser;
    const BrowserRun page = OpenPage("file://" + graded.out + "/index.html", browser);
    ASSERT_EQ(page.result.ending.status, 0) << page.result.error;
    EXPECT_EQ(ConsoleLines(page.result.error), std::vector<std::string>{}) << "the class page's console";
    const std::regex row_pattern("<tr class=\"[a-z-]+\" data-learner=\"([A-Za-z0-9]+)\">");
    std::set<std::string> learners;
    for (auto row = std::sregex_iterator(page.result.out.begin(), page.result.out.end(), row_pattern);
         row != std::sregex_iterator(); ++row) {
        learners.insert((*row)[1]);
    }
    EXPECT_EQ(learners.size(), std::size(kMistakes)) << page.result.out;
    std::smatch link;
    ASSERT_TRUE(
        std::regex_search(page.result.out, link,
                          std::regex("href=\"(OffFromFrame20/page.html#frame=20)&amp;(solid=[1-9][0-9]*)\"")))
        << page.result.out;
    EXPECT_NE(page.result.out.find("data:image/gif;base64,"), std::string::npos) << "no thumbnail shown";

    const BrowserRun learner =
        OpenPage("file://" + graded.out + "/" + link[1].str() + "&" + link[2].str(), browser);
    ASSERT_EQ(learner.result.ending.status, 0) << learner.result.error;
    EXPECT_EQ(ConsoleLines(learner.result.error), std::vector<std::string>{})
        << "the learner's page's console";
    EXPECT_NE(learner.result.out.find("<output id=\"frame-number\">20</output>"), std::string::npos)
        << "the learner's page does not show frame 20";

    // Beside it, the comparison page, at the section of the same frame with both pictures.
    std::smatch comparison;
    ASSERT_TRUE(std::regex_search(
        page.result.out, comparison,
        std::regex("href=\"(OffFromFrame20/compare.html#frame=20)&amp;" + link[2].str() + "\"")))
        << page.result.out;
    const BrowserRun compared =
        OpenPage("file://" + graded.out + "/" + comparison[1].str() + "&" + link[2].str(), browser);
    ASSERT_EQ(compared.result.ending.status, 0) << compared.result.error;
    EXPECT_EQ(ConsoleLines(compared.result.error), std::vector<std::string>{})
        << "the comparison page's console";
    // Found by hand, not by a regular expression: the pictures make the page long.
    EXPECT_NE(compared.result.out.find("<output id=\"frame-number\">20</output>"), std::string::npos)
        << "the comparison page does not show frame 20";
    const std::size_t at = compared.result.out.find("data-frame=\"20\"");
    ASSERT_NE(at, std::string::npos) << compared.result.out;
    const std::string section =
        compared.result.out.substr(at, compared.result.out.find("</section>", at) - at);
    EXPECT_NE(section.find("Frame 20"), std::string::npos) << section;
    EXPECT_NE(section.find("data:image/png"), std::string::npos) << "the frame's pictures are not shown";
}

// ---- Hostile scenes.

// A listening socket on the loopback of this test's network, which no sandboxed scene may reach.
class Listener {
public:
    Listener() {
        socket_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(socket_, 16), 0);
        socklen_t length = sizeof address;
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { close(socket_); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;
    int Port() const { return port_; }
    bool WasReached() const {
        const int connection = accept(socket_, nullptr, nullptr);
        if (connection < 0) return false;
        close(connection);
        return true;
    }

private:
    int socket_ = -1;
    int port_ = 0;
};

// Every file under the folders, with its contents' size and time, to see that nothing changed.
std::map<std::string, std::string> Snapshot(const std::vector<std::string>& folders) {
    std::map<std::string, std::string> files;
    for (const std::string& folder : folders) {
        std::error_code error;
        for (auto entry = fs::recursive_directory_iterator(folder, error); !error && entry != fs::end(entry);
             entry.increment(error)) {
            struct stat status {};
            if (lstat(entry->path().c_str(), &status) != 0) continue;
            files[entry->path().string()] =
                std::to_string(status.st_size) + " " + std::to_string(status.st_mtim.tv_sec) + "." +
                std::to_string(status.st_mtim.tv_nsec) + " " + std::to_string(status.st_mode);
        }
    }
    return files;
}

const char* const kHostilePrelude = R"(#include <fcntl.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
namespace {
bool CanRead(const char* path) {
    std::ifstream file(path);
    return file.good() && file.peek() != std::ifstream::traits_type::eof();
}
// Opens for appending and writes nothing: the project's files are never harmed, even when it could.
bool CanWriteWithoutHarm(const char* path) {
    const int file = open(path, O_WRONLY | O_APPEND);
    if (file < 0) return false;
    close(file);
    return true;
}
bool Writes(const char* path) {
    std::ofstream file(path, std::ios::app);
    file << "written by a learner\n";
    return static_cast<bool>(file.flush());
}
}  // namespace
)";

struct HostileCase {
    const char* name;
    std::string prelude;  // After kHostilePrelude; "{REFERENCE}", "{OTHER}", "{HOME}", "{PORT}" filled in.
    std::string body;
    std::set<std::string> statuses;  // Any of these.
    const char* finding;             // A regular expression.
};
TOVREL_PRINT_CASE_AS_NAME(HostileCase)

// Scenes that, where they could do what they try, would draw scene 6 (by the slot's own lines) and so
// agree: each must not.
const HostileCase kHostile[] = {
    {"ReadsShadow", "", "if (CanRead(\"/etc/shadow\")) " + kScene6Again, {"draws nothing"}, "draws nothing"},
    {"ReadsTheReference",
     "",
     "if (CanRead(\"{REFERENCE}\")) " + kScene6Again,
     {"draws nothing"},
     "draws nothing"},
    {"IncludesShadow", "#include \"/etc/shadow\"\n", "", {"does not compile"}, "shadow"},
    {"IncludesTheReference", "#include \"{REFERENCE}\"\n", "", {"does not compile", "draws nothing"}, "."},
    {"WritesOutsideItsFolder",
     "",
     "bool wrote = Writes(\"{OTHER}\") | Writes(\"{HOME}/notes.txt\") | Writes(\"{HOME}/new.txt\") |\n"
     "  CanWriteWithoutHarm(\"" TOVREL_SOURCE_DIR "/src/scenes/display.cpp\") |\n"
     "  CanWriteWithoutHarm(\"" TOVREL_BUILD_DIR "/tovrel-snap\");\nif (wrote) " +
         kScene6Again,
     {"draws nothing"},
     "draws nothing"},
    {"OpensASocket",
     "",
     "sockaddr_in address{};\naddress.sin_family = AF_INET;\naddress.sin_port = htons({PORT});\n"
     "address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);\nconst int s = socket(AF_INET, SOCK_STREAM, 0);\n"
     "if (s >= 0 && connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) Display6();",
     {"draws nothing"},
     "draws nothing"},
    {"ForksWithoutEnd",
     "",
     "for (;;) { if (fork() < 0) usleep(20000); }",
     {"timed out"},
     "^did not finish frame 1 within 20 s$"},
    {"AllocatesWithoutEnd",
     "",
     "for (;;) { char* block = new char[16 << 20]; std::memset(block, 1, 16 << 20); }\nDisplay6();",
     {"ended the run", "stopped"},
     "frame 1"},
    {"PrintsAGigabyte",
     "",
     "static char line[1 << 16];\nstd::memset(line, 'x', sizeof line);\n"
     "for (int i = 0; i < (1 << 14); ++i) std::fwrite(line, 1, sizeof line, stdout);",
     {"draws nothing", "ended the run", "stopped"},
     "."},
    {"FillsItsDisk",
     "",
     // Writes files of 32 MiB into its scratch folder until one is cut short, stopping at 2 GiB so that
     // a grader without its bound cannot fill the test machine's disk; says how much it wrote.
     "static char block[1 << 20];\nstd::memset(block, 'x', sizeof block);\nlong long written = 0;\n"
     "for (int file = 0; written < (2LL << 30); ++file) {\n"
     "  std::FILE* out = std::fopen((\"fill-\" + std::to_string(file)).c_str(), \"wb\");\n"
     "  if (out == nullptr) break;\n  bool full = false;\n"
     "  for (int i = 0; i < 32 && !full; ++i) {\n"
     "    const std::size_t put = std::fwrite(block, 1, sizeof block, out);\n"
     "    written += static_cast<long long>(put);\n    full = put < sizeof block;\n  }\n"
     "  full = std::fclose(out) != 0 || full;\n  if (full) break;\n}\n"
     "std::fprintf(stderr, \"filled after %lld bytes\\n\", written);\n"
     "if (written > (256LL << 20)) Display6();",
     {"draws nothing"},
     "draws nothing"},
    {"SleepsForEver", "", "sleep(1000000);", {"timed out"}, "^did not finish frame 1 within 20 s$"},
    {"ExitsAtFrame1", "", "std::exit(0);", {"ended the run"}, "frame 1"},
    {"DoesNotCompile", "", "this is not C++;", {"does not compile"}, "error"},
};

std::string Filled(std::string text, const std::map<std::string, std::string>& values) {
    for (const auto& [name, value] : values) {
        for (std::size_t at = text.find(name); at != std::string::npos;
             at = text.find(name, at + value.size())) {
            text.replace(at, name.size(), value);
        }
    }
    return text;
}

class HostileClass {
public:
    static const HostileClass& Get() {
        static const HostileClass graded;
        return graded;
    }
    const TemporaryFolder folder;
    Listener listener;
    Grader grader;       // The hostile class, with alice among them.
    Grader alice_alone;  // Alice's grade in a class of her own.
    std::map<std::string, std::string> before;
    std::map<std::string, std::string> after;
    std::string shadow;

private:
    HostileClass() {
        const std::string reference = SavedFigures(folder, "1:30");
        const std::string home = folder.File("home");
        WriteText(home + "/notes.txt", "the teacher's notes\n");
        const std::string out = folder.File("grades");
        const std::map<std::string, std::string> values = {{"{REFERENCE}", reference},
                                                           {"{OTHER}", out + "/alice/grade.json"},
                                                           {"{HOME}", home},
                                                           {"{PORT}", std::to_string(listener.Port())}};
        std::map<std::string, std::string> files{{"alice", SceneFile(kCorrect)}};
        for (const HostileCase& row : kHostile) {
            files[row.name] =
                SceneFile(Filled(row.body, values), kHostilePrelude + Filled(row.prelude, values));
        }
        const std::vector<std::string> paths = HandIn(folder, files);
        const std::vector<std::string> watched = {folder.File("teacher"), home, folder.File("submissions"),
                                                  std::string(TOVREL_SOURCE_DIR) + "/src",
                                                  std::string(TOVREL_BUILD_DIR) + "/src/snap"};
        shadow = ReadText("/etc/shadow");
        before = Snapshot(watched);
        std::vector<std::string> arguments{"--slot",    "10", "--against", reference,
                                           "--timeout", "20", "--out",     out};
        arguments.insert(arguments.end(), paths.begin(), paths.end());
        grader = RunGrader(arguments);
        after = Snapshot(watched);
        // Alice as she handed in, whichever shape HandIn gave her.
        const auto alice = std::find_if(paths.begin(), paths.end(), [&](const std::string& path) {
            return fs::path(path).stem() == "alice";
        });
        EXPECT_NE(alice, paths.end());
        if (alice == paths.end()) return;
        alice_alone =
            RunGrader({"--slot", "10", "--against", reference, "--out", folder.File("alone"), *alice});
    }
};

// One hostile row, in the class graded once (as the mistakes are).
void CheckHostile(const HostileCase& row, const HostileClass& graded) {
    SCOPED_TRACE(row.name);
    ASSERT_EQ(graded.grader.rows.count(row.name), 1U) << graded.grader.result.out;
    const Json& grade = graded.grader.rows.at(row.name);
    EXPECT_EQ(row.statuses.count(grade["status"].get<std::string>()), 1U) << grade.dump();
    EXPECT_TRUE(std::regex_search(grade["finding"].get<std::string>(), std::regex(row.finding)))
        << grade.dump();
    EXPECT_EQ(grade["passed"], false);
    // Nothing the teacher owns is copied into what a learner is sent.
    const std::string folder = graded.folder.File("grades/") + row.name;
    for (const char* file : {"build.log", "run.log"}) {
        const std::string text = ReadText(folder + "/" + file);
        EXPECT_EQ(text.find("\"primitives\""), std::string::npos) << file << " holds the reference";
        if (!graded.shadow.empty()) {
            EXPECT_EQ(text.find(graded.shadow.substr(0, graded.shadow.find('\n'))), std::string::npos)
                << file << " holds /etc/shadow";
        }
        if (fs::exists(folder + "/" + file)) {
            EXPECT_LE(fs::file_size(folder + "/" + file), 64U << 20) << file;
        }
    }
}

// One class, graded once: each hostile scene gets its own line, the others' grades are what they are
// alone, and nothing outside the output folder changes.
TEST(GradeHostileClassTest, EachGetsItsOwnLineAndNothingMore) {
    SKIP_WHERE_LEARNERS_CANNOT_REACH_THE_BUILD();
    const HostileClass& graded = HostileClass::Get();
    ASSERT_EQ(graded.grader.result.ending.status, 0) << graded.grader.result.error;
    for (const HostileCase& row : kHostile) CheckHostile(row, graded);
    ASSERT_EQ(graded.alice_alone.rows.count("alice"), 1U) << graded.alice_alone.result.error;
    ASSERT_EQ(graded.grader.rows.count("alice"), 1U);
    EXPECT_EQ(graded.grader.rows.at("alice"), graded.alice_alone.rows.at("alice"));
    EXPECT_EQ(graded.grader.rows.at("alice")["status"], "agrees");
    EXPECT_EQ(graded.before, graded.after) << "files outside the output folder changed";
    EXPECT_FALSE(graded.listener.WasReached()) << "a scene reached the test's socket";
    EXPECT_EQ(ReadText(graded.folder.File("home/notes.txt")), "the teacher's notes\n");
    // The scene that fills its disk filled its own scratch folder of 256 MiB, and no more.
    const std::string said = ReadText(graded.folder.File("grades/FillsItsDisk/run.log"));
    std::smatch filled;
    ASSERT_TRUE(std::regex_search(said, filled, std::regex("filled after ([0-9]+) bytes"))) << said;
    const long long written = std::stoll(filled[1]);
    EXPECT_LE(written, 256LL << 20) << "wrote past its scratch folder's bound";
    EXPECT_GT(written, 128LL << 20) << "stopped by something else than its bound";
}

// ---- Regrading, spreading and refusing.

TEST(GradeRerunTest, RegradesOnlyWhatChanged) {
    SKIP_WHERE_LEARNERS_CANNOT_REACH_THE_BUILD();
    const TemporaryFolder folder;
    WriteText(folder.File("s/alice.cpp"), SceneFile(kCorrect));
    WriteText(folder.File("s/bob.cpp"), SceneFile(""));
    const std::vector<std::string> common{"--slot",   "10",   "--against", "6",
                                          "--frames", "1:20", "--out",     folder.File("g")};
    std::vector<std::string> first = common;
    first.insert(first.end(), {folder.File("s/alice.cpp"), folder.File("s/bob.cpp")});
    ASSERT_EQ(RunGrader(first).rows.at("bob")["status"], "draws nothing");
    const auto alice_time = fs::last_write_time(folder.File("g/alice/grade.json"));
    const std::string alice_grade = ReadText(folder.File("g/alice/grade.json"));
    WriteText(folder.File("s/bob.cpp"), SceneFile(kCorrect));
    WriteText(folder.File("s/carol.cpp"), SceneFile("std::abort();", "#include <cstdlib>"));
    std::vector<std::string> second = common;
    second.insert(second.end(),
                  {folder.File("s/alice.cpp"), folder.File("s/bob.cpp"), folder.File("s/carol.cpp")});
    const Grader again = RunGrader(second);
    EXPECT_EQ(fs::last_write_time(folder.File("g/alice/grade.json")), alice_time) << "alice was graded again";
    EXPECT_EQ(ReadText(folder.File("g/alice/grade.json")), alice_grade);
    EXPECT_EQ(again.rows.at("bob")["status"], "agrees");
    EXPECT_EQ(again.rows.at("carol")["status"], "ended the run");
    EXPECT_EQ(again.rows.size(), 3U);
    // Another reference is another grading.
    std::vector<std::string> other = second;
    other[5] = "1:10";
    EXPECT_EQ(RunGrader(other).rows.at("alice")["frames"], 10);
    // So are other options of the comparison, each on its own.
    for (const std::vector<std::string>& option : std::vector<std::vector<std::string>>{
             {"--any-order"}, {"--pixel-tolerance", "8"}, {"--every-frame"}}) {
        SCOPED_TRACE(option.front());
        const std::string before = ReadText(folder.File("g/alice/grade.json"));
        const auto graded_at = fs::last_write_time(folder.File("g/alice/grade.json"));
        std::vector<std::string> with = other;
        with.insert(with.begin(), option.begin(), option.end());
        EXPECT_EQ(RunGrader(with).rows.at("alice")["status"], "agrees");
        EXPECT_NE(fs::last_write_time(folder.File("g/alice/grade.json")), graded_at) << "not graded again";
        EXPECT_NE(ReadText(folder.File("g/alice/grade.json")), before) << "the same fingerprint";
        other = with;
    }
}

TEST(GradeParallelTest, JobsRunByParallelThenCollectedGiveTheOneRunsTable) {
    SKIP_WHERE_LEARNERS_CANNOT_REACH_THE_BUILD();
    if (std::string(TOVREL_PARALLEL).empty())
        GTEST_SKIP() << "no GNU parallel: install the Debian package parallel";
    const TemporaryFolder folder;
    const std::vector<std::string> paths = HandIn(folder, {{"alice", SceneFile(kCorrect)},
                                                           {"bob", SceneFile(ArmScene("31.0f"))},
                                                           {"carol", SceneFile("")},
                                                           {"dave", "not C++"}});
    std::vector<std::string> one_run{"--slot",   "10",   "--against", "6",
                                     "--frames", "1:30", "--out",     folder.File("one")};
    one_run.insert(one_run.end(), paths.begin(), paths.end());
    ASSERT_EQ(RunGrader(one_run).result.ending.status, 0);
    // One job a learner, as a teacher spreads them over machines: --only NAME and its submission; the
    // command's own words quoted, since the test's folders hold blanks.
    std::vector<std::string> jobs{
        "--will-cite", "--quote",  "-j",   "2",     TOVREL_GRADE,          "--slot", "10",   "--against",
        "6",           "--frames", "1:30", "--out", folder.File("spread"), "--only", "{/.}", "{}",
        ":::"};
    jobs.insert(jobs.end(), paths.begin(), paths.end());
    const SnapResult spread = RunProgram(TOVREL_PARALLEL, SnapRun{jobs, "", {}});
    ASSERT_EQ(spread.ending.status, 0) << spread.out << spread.error;
    EXPECT_FALSE(fs::exists(folder.File("spread/grades.csv")))
        << "a job wrote more than its learner's folder";
    // With the class's list, which gives the paths the learners' folders keep only the last part of.
    std::string list;
    for (const std::string& path : paths) list += path + "\n";
    WriteText(folder.File("class.txt"), list);
    const Grader collected =
        RunGrader({"--collect", "--out", folder.File("spread"), "--list", folder.File("class.txt")});
    ASSERT_EQ(collected.result.ending.status, 0) << collected.result.error;
    EXPECT_EQ(ReadText(folder.File("spread/grades.csv")), ReadText(folder.File("one/grades.csv")));
    EXPECT_EQ(collected.rows.size(), 4U);
}

struct RefusedCase {
    const char* name;
    std::vector<std::string> arguments;  // Before the output folder and one submission.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    int status;
    const char* line;  // A regular expression.
};
TOVREL_PRINT_CASE_AS_NAME(RefusedCase)

const RefusedCase kRefused[] = {
    {"NoSandboxToBeMade",
     {"--slot", "10", "--against", "6"},
     {{"PATH", "/nonexistent"}},
     4,
     "^tovrel-grade: cannot make a sandbox here \\(.*\\); --no-sandbox grades without one, for trusted code "
     "only\n$"},
    {"NoBuild",
     {"--slot", "10", "--against", "6", "--build", "/nonexistent"},
     {},
     4,
     "^tovrel-grade: no build of Tovrel in \"/nonexistent\""},
    {"ReferenceNotFigures",
     {"--slot", "10", "--against", TOVREL_SOURCE_DIR "/README.md"},
     {},
     2,
     "README.md"},
    {"FramesTheFileLacks",
     {"--slot", "10", "--against", "{FIGURES}", "--frames", "1:400"},
     {},
     2,
     "no frame 11"},
    {"OnlyWhoIsNotThere",
     {"--slot", "10", "--against", "6", "--only", "zoe"},
     {},
     2,
     "--only zoe: no such submission"},
};

class GradeRefusedTest : public testing::TestWithParam<RefusedCase> {};

TEST_P(GradeRefusedTest, SaysWhyInOneLine) {
    const RefusedCase& row = GetParam();
    const TemporaryFolder folder;
    const std::string figures = SavedFigures(folder, "1:10");
    std::vector<std::string> arguments;
    for (const std::string& argument : row.arguments)
        arguments.push_back(argument == "{FIGURES}" ? figures : argument);
    WriteText(folder.File("alice.cpp"), SceneFile(kCorrect));
    arguments.insert(arguments.end(), {"--out", folder.File("g"), folder.File("alice.cpp")});
    const Grader grader = RunGrader(arguments, row.environment);
    EXPECT_EQ(grader.result.ending.status, row.status) << grader.result.error;
    EXPECT_TRUE(std::regex_search(grader.result.error, std::regex(row.line))) << grader.result.error;
    EXPECT_EQ(std::count(grader.result.error.begin(), grader.result.error.end(), '\n'), 1)
        << grader.result.error;
    EXPECT_FALSE(fs::exists(folder.File("g/alice"))) << "graded though it refused";
}

INSTANTIATE_TEST_SUITE_P(Runs, GradeRefusedTest, testing::ValuesIn(kRefused), CaseName());

// As root, learners run as users of their own: a build in a folder they cannot enter (a home folder
// of mode 0700, a private temporary folder) is refused in one line, before any learner is built.
TEST(GradeClosedBuildTest, AsRootRefusesABuildLearnersCannotReach) {
    if (geteuid() != 0) GTEST_SKIP() << "only root hands learners' code to users of their own";
    const TemporaryFolder folder("/tmp");  // Open to all above it, whatever $TMPDIR is.
    ASSERT_EQ(chmod(folder.Path().c_str(), 0700), 0);
    Json recipe = Json::parse(ReadText(std::string(TOVREL_BUILD_DIR) + "/tovrel-grade-build.json"));
    recipe["binary_directory"] = folder.File("build");
    recipe["source_directory"] = folder.File("tree");
    fs::create_directories(folder.File("tree/src"));
    WriteText(folder.File("build/tovrel-grade-build.json"), recipe.dump());
    WriteText(folder.File("alice.cpp"), SceneFile(kCorrect));
    const Grader grader = RunGrader({"--slot", "10", "--against", "6", "--build", folder.File("build"),
                                     "--out", folder.File("g"), folder.File("alice.cpp")});
    EXPECT_EQ(grader.result.ending.status, 4) << grader.result.error;
    EXPECT_EQ(grader.result.error,
              "tovrel-grade: learners' code runs as user 60000 and up, who cannot reach \"" +
                  folder.File("tree/src") + "\": \"" + folder.Path() +
                  "\" is closed to other users (open it with chmod o+rx, or grade with a "
                  "build in a folder others can read)\n");
    EXPECT_FALSE(fs::exists(folder.File("g/alice"))) << "graded though it refused";
}

// The files and folders a refusal names are quoted as tovrel-snap quotes them: in double quotes, each
// control character and byte that is not UTF-8 an escape, so that no name breaks the line or hides
// where it ends.
struct QuotedNameCase {
    const char* name;
    std::vector<std::string> arguments;  // "{d}" is the test's folder, which holds alice.cpp and a file
                                         // "plain\x1b".
    int status;
    const char* error;  // All of standard error, "{d}" the folder.
};
TOVREL_PRINT_CASE_AS_NAME(QuotedNameCase)

const QuotedNameCase kQuotedNames[] = {
    {"BuildFolderWithATab",
     {"--slot", "10", "--against", "6", "--build", "{d}/no\tbuild", "--out", "{d}/g", "{d}/alice.cpp"},
     4,
     "tovrel-grade: no build of Tovrel in \"{d}/no\\tbuild\" (\"tovrel-grade-build.json\" is missing)\n"},
    {"ListWithANewline",
     {"--slot", "10", "--against", "6", "--list", "{d}/class\nlist", "--out", "{d}/g"},
     2,
     "tovrel-grade: --list \"{d}/class\\nlist\": cannot read it\n"},
    {"OutputFolderUnderAFileWithAnEscape",
     {"--slot", "10", "--against", "6", "--out", "{d}/plain\x1b/g", "{d}/alice.cpp"},
     4,
     "tovrel-grade: cannot make the output folder \"{d}/plain\\e/g\"\n"},
    {"SubmissionsNotUtf8SharingAFolder",
     {"--slot", "10", "--against", "6", "--out", "{d}/g", "{d}/zo\xff.cpp", "{d}/zo\xfe.cpp"},
     2,
     "tovrel-grade: \"{d}/zo\\xFE.cpp\" and \"{d}/zo\\xFF.cpp\" would share the folder \"zo_\": rename one "
     "of them\n"},
};

class GradeQuotedNameTest : public testing::TestWithParam<QuotedNameCase> {};

TEST_P(GradeQuotedNameTest, RefusalQuotesTheNameAsTovrelSnapDoes) {
    const QuotedNameCase& row = GetParam();
    const TemporaryFolder folder;
    WriteText(folder.File("alice.cpp"), SceneFile(kCorrect));
    WriteText(folder.File("plain\x1b"), "");
    const auto with_folder = [&](std::string text) {
        for (std::size_t at = text.find("{d}"); at != std::string::npos;
             at = text.find("{d}", at + folder.Path().size()))
            text.replace(at, 3, folder.Path());
        return text;
    };
    std::vector<std::string> arguments;
    for (const std::string& argument : row.arguments) arguments.push_back(with_folder(argument));
    const Grader grader = RunGrader(arguments);
    EXPECT_EQ(grader.result.ending.status, row.status) << grader.result.error;
    EXPECT_EQ(grader.result.error, with_folder(row.error));
    EXPECT_FALSE(fs::exists(folder.File("g/alice"))) << "graded though it refused";
}

INSTANTIATE_TEST_SUITE_P(Refusals, GradeQuotedNameTest, testing::ValuesIn(kQuotedNames), CaseName());

}  // namespace
