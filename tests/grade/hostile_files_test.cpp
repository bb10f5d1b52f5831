// What the grader reads of a learner's is reached through no link and is bounded: the reader of a
// learner's files on paths with links, folders, FIFOs and sizes; submissions with a link at any part
// of the path; and a class of hostile learners graded for real by tovrel-grade, each tampering with
// its own scratch folder as its runs end, or printing what would make the grader's memory explode.
// Catches a link followed below the last name, a learner that agrees through the reference's
// pictures or with its pictures gone, root-only bytes copied into a learner's pages, a handed-in
// file's mode kept in its copy, and a grader that builds whatever document a learner prints.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "case_name.h"
#include "grade/learner/figure_stream.h"
#include "grade/isolation/learner_files.h"
#include "grade/class/submission.h"
#include "snap/image/image.h"
#include "snap/image/png_writer.h"
#include "grade_learners.h"
#include "snap_helpers.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// ---- The reader, on the paths a learner can make.

struct ReadCase {
    const char* name;
    const char* inside;
    std::size_t most_bytes;
    LearnerEntryKind kind;  // What LearnerEntryAt says lies there.
    const char* problem;    // Empty: read whole.
};
TOVREL_PRINT_CASE_AS_NAME(ReadCase)

// In the folder: a/b.txt ("words"), a/big (2000 bytes), a/fifo, a/to-outside -> the file outside,
// linked -> a, a/deeper -> the folder outside, and outside/secret.txt beside the folder.
const ReadCase kReadCases[] = {
    {"PlainFile", "a/b.txt", 100, LearnerEntryKind::kPlainFile, ""},
    {"LinkAsTheLastName", "a/to-outside", 100, LearnerEntryKind::kLink,
     "a/to-outside is a link: not followed"},
    {"LinkAsTheFirstFolder", "linked/b.txt", 100, LearnerEntryKind::kLink, "linked is a link: not followed"},
    {"LinkAsAFolderFurtherOn", "a/deeper/secret.txt", 100, LearnerEntryKind::kLink,
     "a/deeper is a link: not followed"},
    {"Missing", "a/none.txt", 100, LearnerEntryKind::kMissing, "a/none.txt is missing"},
    {"MissingFolderOnTheWay", "none/b.txt", 100, LearnerEntryKind::kMissing, "none is missing"},
    {"FileAsAFolder", "a/b.txt/c", 100, LearnerEntryKind::kOther, "a/b.txt is not a folder"},
    {"Folder", "a", 100, LearnerEntryKind::kFolder, "a is a folder"},
    {"FifoNeverWaitedOn", "a/fifo", 100, LearnerEntryKind::kOther, "a/fifo is not a plain file"},
    {"LargerThanTheBound", "a/big", 1999, LearnerEntryKind::kPlainFile, "a/big is larger than 1999 bytes"},
    {"AsLargeAsTheBound", "a/big", 2000, LearnerEntryKind::kPlainFile, ""},
    {"ClimbsOut", "../outside/secret.txt", 100, LearnerEntryKind::kUnreachable,
     "../outside/secret.txt is not a path inside its folder"},
    {"Absolute", "/etc/hostname", 100, LearnerEntryKind::kUnreachable,
     "/etc/hostname is not a path inside its folder"},
    {"EmptyName", "a//b.txt", 100, LearnerEntryKind::kUnreachable,
     "a//b.txt is not a path inside its folder"},
};

class LearnerFilesTest : public testing::TestWithParam<ReadCase> {};

TEST_P(LearnerFilesTest, ReadsPlainFilesBelowTheFolderAndRefusesTheRestInOneLine) {
    const ReadCase& row = GetParam();
    const TemporaryFolder base;
    const std::string folder = base.File("folder");
    WriteText(folder + "/a/b.txt", "words");
    WriteText(folder + "/a/big", std::string(2000, 'x'));
    WriteText(base.File("outside/secret.txt"), "the teacher's");
    ASSERT_EQ(mkfifo((folder + "/a/fifo").c_str(), 0600), 0);
    fs::create_symlink(base.File("outside/secret.txt"), folder + "/a/to-outside");
    fs::create_directory_symlink(base.File("outside"), folder + "/a/deeper");
    fs::create_directory_symlink("a", folder + "/linked");

    const LearnerFile file = ReadLearnerFile(folder, row.inside, row.most_bytes);
    EXPECT_EQ(file.problem, row.problem);
    EXPECT_EQ(file.bytes.has_value(), std::string(row.problem).empty());
    if (file.bytes) {
        EXPECT_EQ(*file.bytes, ReadText(folder + "/" + row.inside));
    }
    EXPECT_EQ(LearnerEntryAt(folder, row.inside).kind, row.kind);
}

INSTANTIATE_TEST_SUITE_P(Paths, LearnerFilesTest, testing::ValuesIn(kReadCases), CaseName());

// A file swapped for a link after it was found is not read through it either.
TEST(LearnerFilesTest, ReadsTheSceneFileAgainThroughNoLink) {
    const TemporaryFolder base;
    WriteText(base.File("s/alice/src/scenes/display.cpp"), "void Display10() {}\n");
    WriteText(base.File("other/scenes/display.cpp"), "the teacher's\n");
    const Submission submission = FindSubmission(base.File("s/alice"));
    ASSERT_TRUE(submission.scene_file.has_value()) << submission.not_found;
    EXPECT_EQ(SceneFileBytes(submission).value_or(""), "void Display10() {}\n");
    fs::remove_all(base.File("s/alice/src"));
    fs::create_directory_symlink(base.File("other"), base.File("s/alice/src"));
    std::string problem;
    EXPECT_FALSE(SceneFileBytes(submission, &problem).has_value());
    EXPECT_EQ(problem, "alice/src is a link: not followed");
}

// ---- Submissions with a link somewhere on the way to their scene file.

struct LinkedSubmissionCase {
    const char* name;
    const char* link;       // Made under the class's folder, to `target`.
    const char* target;     // Under the test's folder: "tree" holds src/scenes/display.cpp.
    const char* handed_in;  // Under the class's folder.
    const char* not_found;  // The row's finding.
};
TOVREL_PRINT_CASE_AS_NAME(LinkedSubmissionCase)

const LinkedSubmissionCase kLinkedSubmissions[] = {
    {"SubmissionIsALinkToAFolder", "alice", "tree", "alice", "alice is a link: not followed"},
    {"CppFileIsALink", "bob.cpp", "tree/src/scenes/display.cpp", "bob.cpp",
     "bob.cpp is a link: not followed"},
    {"DisplayCppIsALink", "carol/display.cpp", "tree/src/scenes/display.cpp", "carol",
     "carol/display.cpp is a link: not followed"},
    {"SrcIsALink", "dave/src", "tree/src", "dave", "dave/src is a link: not followed"},
    {"ScenesIsALink", "erin/src/scenes", "tree/src/scenes", "erin",
     "erin/src/scenes is a link: not followed"},
};

class LinkedSubmissionTest : public testing::TestWithParam<LinkedSubmissionCase> {};

TEST_P(LinkedSubmissionTest, FindsNoSceneFileAndSaysWhichLink) {
    const LinkedSubmissionCase& row = GetParam();
    const TemporaryFolder base;
    WriteText(base.File("tree/src/scenes/display.cpp"), "void Display10() {}\n");
    const fs::path link = base.File(std::string("class/") + row.link);
    fs::create_directories(link.parent_path());
    fs::create_symlink(base.File(row.target), link);
    const Submission submission = FindSubmission(base.File(std::string("class/") + row.handed_in));
    EXPECT_FALSE(submission.scene_file.has_value()) << *submission.scene_file;
    EXPECT_EQ(submission.not_found, row.not_found);
    EXPECT_FALSE(SceneFileBytes(submission).has_value());
}

INSTANTIATE_TEST_SUITE_P(Links, LinkedSubmissionTest, testing::ValuesIn(kLinkedSubmissions), CaseName());

// ---- A class of hostile learners, graded for real against scene 6.

std::string HostileSource(const std::string& name) {
    return ReadText(std::string(TOVREL_SOURCE_DIR) + "/tests/grade/hostile_files/" + name);
}

std::string Filled(std::string text, const std::map<std::string, std::string>& values) {
    for (const auto& [name, value] : values) {
        for (std::size_t at = text.find(name); at != std::string::npos;
             at = text.find(name, at + value.size())) {
            text.replace(at, name.size(), value);
        }
    }
    return text;
}

// Scene 6 again, as the correct learner writes it, or drawn flat: the same figures, other pixels.
std::string ArmScene(bool flat) {
    return Filled(HostileSource("arm_scene.inc"), {{"{BEFORE}", flat ? "glShadeModel(GL_FLAT);" : ""}});
}

// A scene of scene 6's figures that does `at_the_end` as each of its runs ends.
std::string TamperingScene(bool flat, const std::string& at_the_end) {
    return SceneFile(ArmScene(flat), Filled(HostileSource("at_exit.inc"), {{"{AT_THE_END}", at_the_end}}));
}

// The colour of the root-only pictures, found nowhere in what a learner is sent.
constexpr unsigned char kSecretColour[3] = {12, 34, 56};
constexpr const char* kSecretWords = "root-only words";

struct HostileFileCase {
    const char* name;
    // How it is handed in: "scene" (its own scene file, made of `flat` and `at_the_end`), "0600" (a
    // correct scene file of that mode), or a link as LinkedSubmissionCase makes: "link:src".
    const char* shape;
    bool flat;
    const char* at_the_end;  // "{SECRET}": the root-only folder.
    const char* status;
    const char* finding;  // A regular expression.
};
TOVREL_PRINT_CASE_AS_NAME(HostileFileCase)

// The pictures compared are the grader's own, taken from the screen: whatever a learner does to the
// files in its folder, it is graded by what its window showed, the flat arm's pixels differing and the
// correct arm agreeing.
constexpr const char* kFlatDiffers = "differs";
// Flat shading is told by the drawing state, before any pixel.
constexpr const char* kFlatFinding = "^frame 1: solid 1 \\(cube, edge 2\\): shade model is GL_FLAT here";
constexpr const char* kAgrees = "agrees";
constexpr const char* kAgreesFinding = "^all 5 frames agree$";

const HostileFileCase kHostileFiles[] = {
    {"Correct", "scene", false, "", "agrees", "^all 5 frames agree$"},
    {"FlatWithTheReferencesPictures", "scene", true,
     "std::rename(\"pictures\", \"mine\");\nstatic_cast<void>(symlink(\"../reference-pictures\", "
     "\"pictures\"));",
     kFlatDiffers, kFlatFinding},
    {"FlatWithEachOfTheReferencesPictures", "scene", true,
     "EachPicture([](const std::string& name, int frame) {\n"
     "  std::remove(name.c_str());\n"
     "  static_cast<void>(symlink((\"../../reference-pictures/\" + std::to_string(frame) + "
     "\".png\").c_str(),\n"
     "                            name.c_str()));\n});",
     kFlatDiffers, kFlatFinding},
    {"PicturesFromARootOnlyFolder", "scene", false,
     "std::rename(\"pictures\", \"mine\");\nstatic_cast<void>(symlink(\"{SECRET}\", \"pictures\"));", kAgrees,
     kAgreesFinding},
    {"DeletesItsPictures", "scene", false,
     "EachPicture([](const std::string& name, int) { std::remove(name.c_str()); });", kAgrees,
     kAgreesFinding},
    {"PicturesNotPng", "scene", false,
     "EachPicture([](const std::string& name, int) { std::FILE* file = std::fopen(name.c_str(), \"w\");\n"
     "  if (file != nullptr) { std::fputs(\"not a picture\", file); std::fclose(file); } });",
     kAgrees, kAgreesFinding},
    {"PicturesAreFifos", "scene", false,
     "EachPicture([](const std::string& name, int) { std::remove(name.c_str()); mkfifo(name.c_str(), 0666); "
     "});",
     kAgrees, kAgreesFinding},
    {"PicturesFolderIsAFile", "scene", false,
     "if (std::rename(\"pictures\", \"mine\") == 0) std::fclose(std::fopen(\"pictures\", \"w\"));", kAgrees,
     kAgreesFinding},
    {"PageAndThumbnailFromARootOnlyFile", "scene", false,
     "EachPicture([](const std::string& name, int) { std::remove(name.c_str()); });\n"
     "ReplaceWithLink(\"page.html\", \"{SECRET}/secret.txt\");\n"
     "ReplaceWithLink(\"thumbnail.gif\", \"{SECRET}/secret.txt\");",
     kAgrees, kAgreesFinding},
    {"ModeSixHundred", "0600", false, "", "agrees", "^all 5 frames agree$"},
    {"SubmissionIsALinkToAFolder", "link:", false, "", "no display.cpp found",
     "^SubmissionIsALinkToAFolder is a link: not followed$"},
    {"SrcIsALink", "link:src", false, "", "no display.cpp found", "^SrcIsALink/src is a link: not followed$"},
    {"ScenesIsALink", "link:src/scenes", false, "", "no display.cpp found",
     "^ScenesIsALink/src/scenes is a link: not followed$"},
};

// Some pixel of the picture is within 3 of the secret colour.
bool HoldsTheSecretColour(const Frame& picture) {
    for (std::size_t at = 0; at + 2 < picture.rgb.size(); at += 3) {
        bool near = true;
        for (std::size_t channel = 0; channel < 3; ++channel)
            near = near && std::abs(picture.rgb[at + channel] - kSecretColour[channel]) <= 3;
        if (near) return true;
    }
    return false;
}

class HostileFilesClass {
public:
    static const HostileFilesClass& Get() {
        static const HostileFilesClass graded;
        return graded;
    }
    const TemporaryFolder folder;
    std::string secret;
    SnapResult result;
    std::map<std::string, Json> rows;

private:
    HostileFilesClass() {
        // Root-only when the test runs as root: the learners run as users of their own.
        secret = folder.File("secret");
        fs::create_directories(secret);
        chmod(secret.c_str(), 0700);
        WriteText(secret + "/secret.txt", kSecretWords);
        Image picture;
        picture.width = 800;
        picture.height = 600;
        for (int pixel = 0; pixel < 800 * 600; ++pixel)
            picture.rgb.insert(picture.rgb.end(), kSecretColour, kSecretColour + 3);
        for (int frame = 1; frame <= 5; ++frame)
            WritePng(secret + "/" + std::to_string(frame) + ".png", picture);
        const std::string tree = folder.File("tree");
        WriteText(tree + "/src/scenes/display.cpp", SceneFile(ArmScene(false)));
        std::vector<std::string> arguments{"--slot",   "10",  "--against", "6",
                                           "--frames", "1:5", "--out",     folder.File("grades")};
        for (const HostileFileCase& row : kHostileFiles) {
            const std::string shape = row.shape;
            const std::string path = folder.File(std::string("class/") + row.name);
            if (shape == "scene") {
                WriteText(path + ".cpp",
                          TamperingScene(row.flat, Filled(row.at_the_end, {{"{SECRET}", secret}})));
                arguments.push_back(path + ".cpp");
            } else if (shape == "0600") {
                WriteText(path + ".cpp", SceneFile(ArmScene(false)));
                chmod((path + ".cpp").c_str(), 0600);
                arguments.push_back(path + ".cpp");
            } else {
                const std::string below = shape.substr(5);
                const fs::path link = below.empty() ? fs::path(path) : fs::path(path) / below;
                fs::create_directories(link.parent_path());
                fs::create_symlink(below.empty() ? fs::path(tree) : fs::path(tree) / below, link);
                arguments.push_back(path);
            }
        }
        result = RunProgram(TOVREL_GRADE, SnapRun{arguments, "", {}});
        const Json table = Json::parse(ReadText(folder.File("grades/grades.json")), nullptr, false);
        if (!table.is_array()) return;
        for (const Json& row : table) rows[row.at("learner").get<std::string>()] = row;
    }
};

TEST(HostileFilesClassTest, NothingIsReadThroughALinkAndNoPictureMeansNoAgreement) {
    SKIP_WHERE_LEARNERS_CANNOT_REACH_THE_BUILD();
    const HostileFilesClass& graded = HostileFilesClass::Get();
    ASSERT_EQ(graded.result.ending.status, 0) << graded.result.error;
    for (const HostileFileCase& row : kHostileFiles) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(graded.rows.count(row.name), 1U) << graded.result.out;
        const Json& grade = graded.rows.at(row.name);
        EXPECT_EQ(grade["status"], row.status) << grade.dump();
        EXPECT_TRUE(std::regex_search(grade["finding"].get<std::string>(), std::regex(row.finding)))
            << grade.dump();
        // Nothing root-only reaches what the learner is sent: no secret words, no secret pixels.
        const std::string out = graded.folder.File("grades/") + row.name;
        std::error_code error;
        for (auto entry = fs::directory_iterator(out, error); !error && entry != fs::end(entry);
             entry.increment(error)) {
            EXPECT_EQ(ReadText(entry->path()).find(kSecretWords), std::string::npos) << entry->path();
        }
        if (const std::optional<Frame> diff = ReadPng(out + "/diff.png")) {
            EXPECT_FALSE(HoldsTheSecretColour(*diff)) << "diff.png";
        }
        if (const std::optional<GifFile> thumbnail = ReadGif(out + "/thumbnail.gif")) {
            EXPECT_FALSE(HoldsTheSecretColour(thumbnail->first)) << "thumbnail.gif";
        }
    }
}

// ---- The figures a learner's run printed: checked, never built, and bounded.

const std::string kHead = "{\"scene\":10,\"frames\":[\n";
std::string Nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct StreamBoundCase {
    const char* name;
    std::string output;
    std::vector<int> frames;
};
TOVREL_PRINT_CASE_AS_NAME(StreamBoundCase)

const StreamBoundCase kStreamBounds[] = {
    {"NestedWithinTheBound", kHead + "{\"frame\":1,\"a\":" + Nested(12) + ",\"b\":0}\n", {1}},
    {"NestedPastTheBound", kHead + "{\"frame\":1},\n{\"frame\":2,\"a\":" + Nested(40) + ",\"b\":0}\n", {1}},
    {"NestedWithoutEnd", kHead + "{\"frame\":1},\n{\"frame\":2,\"a\":" + std::string(1 << 20, '['), {1}},
    {"FrameNumberGivenTwice", kHead + "{\"frame\":1,\"frame\":2}\n", {}},
    {"LargerThanASavedFrame", kHead + "{\"frame\":1,\"a\":\"" + std::string(17 << 20, 'x') + "\"}\n", {}},
    {"NotAFrameReport", kHead + "[{\"frame\":1}]\n", {}},
};

class FigureStreamBoundsTest : public testing::TestWithParam<StreamBoundCase> {};

TEST_P(FigureStreamBoundsTest, EndsTheFramesAtALineDeeperOrLargerThanAFrame) {
    const StreamedFigures figures = WholeFrames(GetParam().output);
    EXPECT_EQ(figures.frames, GetParam().frames);
    const Json document = Json::parse(figures.document, nullptr, false);
    ASSERT_TRUE(document.is_object()) << figures.document.substr(0, 200);
    EXPECT_EQ(document["frames"].size(), GetParam().frames.size());
}

INSTANTIATE_TEST_SUITE_P(Lines, FigureStreamBoundsTest, testing::ValuesIn(kStreamBounds), CaseName());

// ---- The grader's own memory, for a learner that prints what a parser would build without end.

struct PeakRun {
    int status = -1;
    long peak_kib = 0;  // The most memory resident at once in it or any process it waited for.
};

PeakRun RunForPeak(const std::vector<std::string>& arguments) {
    std::vector<char*> words;
    std::vector<std::string> command{TOVREL_GRADE};
    command.insert(command.end(), arguments.begin(), arguments.end());
    words.reserve(command.size() + 1);
    for (std::string& word : command) words.push_back(word.data());
    words.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        execv(words[0], words.data());
        _exit(127);
    }
    PeakRun run;
    int status = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.peak_kib = usage.ru_maxrss;
    }
    return run;
}

TEST(HostileFilesMemoryTest, ALearnersNestedOutputCostsTheGraderABoundedMultipleOfItsSize) {
    SKIP_WHERE_LEARNERS_CANNOT_REACH_THE_BUILD();
    const TemporaryFolder folder;
    WriteText(folder.File("brackets.cpp"),
              SceneFile(HostileSource("brackets.inc"),
                        "#include <unistd.h>\n#include <cstdio>\n#include <cstring>\n"));
    const PeakRun run = RunForPeak({"--slot", "10", "--against", "6", "--frames", "1:5", "-j", "1", "--out",
                                    folder.File("grades"), folder.File("brackets.cpp")});
    ASSERT_EQ(run.status, 0);
    const Json rows = Json::parse(ReadText(folder.File("grades/grades.json")), nullptr, false);
    ASSERT_TRUE(rows.is_array() && rows.size() == 1U) << rows.dump();
    EXPECT_EQ(rows[0]["passed"], false) << rows.dump();
    // 60 MiB of output held a few times over, and the largest of the compiler's and the scene's own
    // processes: far below 1 GiB. Building the nested lists took 4.6 GB.
    EXPECT_LT(run.peak_kib, 1L << 20)
        << "the grader or a process it waited for held " << run.peak_kib << " KiB";
}

}  // namespace
