// tovrel-grade spread over processes, as a cluster runs it: learners picked by their place in the
// sorted class, jobs at once into one output folder, the README's and the manual page's GNU parallel
// lines run as written over files and folders, the README's Kubernetes Job checked for shape (no
// cluster of Kubernetes runs here), a grading stopped by SIGTERM or killed outright, and, as root, a
// learner user held by another grader. Catches an index that shifts with the list, jobs that collide
// or write the class tables, a stopped learner taken for graded, a temporary folder or reference left
// readable in /tmp, and two learners graded at once under one user.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "case_name.h"
#include "program.h"
#include "grade_learners.h"
#include "snap_helpers.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// A scene that says which user it runs as, then sleeps until it is stopped.
const std::string kSleeper = SceneFile(
    "static bool said = false;\nif (!said) { said = true; std::fprintf(stderr, \"uid %d\\n\", "
    "static_cast<int>(getuid())); std::fflush(stderr); }\nsleep(600);",
    "#include <unistd.h>\n#include <cstdio>\n");

// Scene 6 written again in slot 10 by the learner's own lines: what agrees with it.
const std::string kArmBody =
    "static int theta = 0;\nStartStandardFrame();\nDrawBase();\nglPushMatrix();\nglTranslatef(0.0f, 3.0f, "
    "0.0f);\n"
    "glRotatef(static_cast<GLfloat>(theta), 0.0f, 1.0f, 0.0f);\nglRotatef(30.0f, 0.0f, 0.0f, "
    "1.0f);\nDrawPillar();\n"
    "theta = AdvanceDegrees(theta, 1);\nglPopMatrix();\nFinishFrame();\nglutPostRedisplay();";

// A class of three in `folder`: alice.cpp, bob/display.cpp and carol/src/scenes/display.cpp.
std::vector<std::string> ThreeLearners(const TemporaryFolder& folder) {
    WriteText(folder.File("submissions/alice.cpp"), SceneFile(kArmBody));
    WriteText(folder.File("submissions/bob/display.cpp"), SceneFile(""));
    WriteText(folder.File("submissions/carol/src/scenes/display.cpp"), SceneFile("Display7();"));
    return {folder.File("submissions/carol"), folder.File("submissions/alice.cpp"),
            folder.File("submissions/bob")};
}

std::vector<std::string> Grading(const std::string& out, const std::vector<std::string>& more) {
    std::vector<std::string> arguments{"--slot", "10", "--against", "6", "--frames", "1:4", "--out", out};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

const char* const kTables[] = {"grades.csv", "grades.json", "junit.xml", "index.html"};

// A table as two runs of the same class write it alike: junit.xml's times are each run's own.
std::string Table(const std::string& path) {
    static const std::regex time_attribute(" time=\"[0-9.]+\"");
    return std::regex_replace(ReadText(path), time_attribute, " time=\"\"");
}

// ---- Learners by index.

TEST(GradeIndexTest, TasksAtOnceIntoOneFolderGiveTheOneRunsTablesAndAnIndexPastTheEndGradesNobody) {
    SKIP_WHERE_LEARNERS_CANNOT_REACH_THE_BUILD();
    const TemporaryFolder folder;
    const std::vector<std::string> paths = ThreeLearners(folder);
    ASSERT_EQ(RunProgram(TOVREL_GRADE, SnapRun{Grading(folder.File("one"), paths), "", {}}).ending.status, 0);
    // Every task at once, the list in another order each time: the index is of the sorted class.
    std::vector<std::unique_ptr<Program>> tasks;
    for (int index = 0; index < 5; ++index) {
        std::vector<std::string> listed = paths;
        std::rotate(listed.begin(), listed.begin() + index % 3, listed.end());
        std::vector<std::string> arguments{TOVREL_GRADE};
        for (const std::string& word :
             Grading(folder.File("spread"), {"--index", std::to_string(index), "-j", "1"}))
            arguments.push_back(word);
        arguments.insert(arguments.end(), listed.begin(), listed.end());
        tasks.push_back(std::make_unique<Program>(arguments));
    }
    const char* const learners[] = {"alice", "bob", "carol"};
    for (int index = 0; index < 5; ++index) {
        SCOPED_TRACE("task " + std::to_string(index));
        const std::optional<Ending> ending = tasks[static_cast<std::size_t>(index)]->WaitForEnd();
        ASSERT_TRUE(ending.has_value());
        EXPECT_TRUE(ending->exited);
        if (index < 3) {
            EXPECT_EQ(ending->status, 0) << tasks[static_cast<std::size_t>(index)]->Stderr();
            EXPECT_EQ(tasks[static_cast<std::size_t>(index)]->Stdout().rfind(
                          std::string(learners[index]) + ": ", 0),
                      0U)
                << tasks[static_cast<std::size_t>(index)]->Stdout();
        } else {
            EXPECT_EQ(ending->status, 5);
            EXPECT_EQ(tasks[static_cast<std::size_t>(index)]->Stderr(),
                      "tovrel-grade: --index " + std::to_string(index) +
                          ": the class has 3 submissions, numbered from 0: nothing to grade\n");
        }
    }
    for (const char* table : kTables) EXPECT_FALSE(fs::exists(folder.File("spread/") + table)) << table;
    std::vector<std::string> written;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.File("spread")))
        written.push_back(entry.path().filename().string());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"alice", "bob", "carol"}))
        << "a phantom or a temporary left";
    // Collected with the class's list, as the README does: the learners' folders name what they handed
    // in by its last part alone, the list gives the paths again.
    std::string list;
    for (const std::string& path : paths) list += path + "\n";
    WriteText(folder.File("class.txt"), list);
    const SnapResult collected = RunProgram(
        TOVREL_GRADE,
        SnapRun{{"--collect", "--out", folder.File("spread"), "--list", folder.File("class.txt")}, "", {}});
    EXPECT_EQ(collected.ending.status, 0) << collected.error;
    for (const char* table : kTables) {
        EXPECT_EQ(Table(folder.File("spread/") + table), Table(folder.File("one/") + table)) << table;
    }
}

TEST(GradeIndexTest, AFrozenListKeepsEachTasksLearnerWhenALateSubmissionArrives) {
    SKIP_WHERE_LEARNERS_CANNOT_REACH_THE_BUILD();
    const TemporaryFolder folder;
    const std::vector<std::string> paths = ThreeLearners(folder);
    std::string list;
    for (const std::string& path : paths) list += path + "\n";
    WriteText(folder.File("class.txt"), list);
    WriteText(folder.File("submissions/aaron.cpp"), SceneFile(""));  // Sorts first, handed in late.
    const SnapResult task = RunProgram(
        TOVREL_GRADE,
        SnapRun{Grading(folder.File("g"), {"--list", folder.File("class.txt"), "--index", "1"}), "", {}});
    EXPECT_EQ(task.ending.status, 0) << task.error;
    EXPECT_EQ(task.out.rfind("bob: ", 0), 0U) << task.out;
    // --collect with the list names who has no folder yet.
    const SnapResult collected = RunProgram(
        TOVREL_GRADE,
        SnapRun{{"--collect", "--out", folder.File("g"), "--list", folder.File("class.txt")}, "", {}});
    EXPECT_EQ(collected.ending.status, 3);
    EXPECT_EQ(
        collected.error,
        "tovrel-grade: 2 learners not graded (stopped, killed or never run; grade again): alice, carol\n");
}

// ---- The documentation's commands, as written.

// The fenced block of `language` in the README that holds `word`.
std::string ReadmeBlock(const std::string& language, const std::string& word) {
    const std::string readme = ReadText(std::string(TOVREL_SOURCE_DIR) + "/README.md");
    const std::regex block("```" + language + "\n([^`]*)```");
    for (auto found = std::sregex_iterator(readme.begin(), readme.end(), block);
         found != std::sregex_iterator(); ++found) {
        if ((*found)[1].str().find(word) != std::string::npos) return (*found)[1].str();
    }
    return "";
}

// The manual page's example between .EX and .EE that holds `word`, as man prints it.
std::string ManualExample(const std::string& word) {
    const std::string page = ReadText(std::string(TOVREL_SOURCE_DIR) + "/man/tovrel-grade.1.in");
    const std::regex block("\\.EX\n([^]*?)\\.EE");
    for (auto found = std::sregex_iterator(page.begin(), page.end(), block); found != std::sregex_iterator();
         ++found) {
        std::string text = (*found)[1].str();
        if (text.find(word) == std::string::npos) continue;
        for (const auto& [escaped, plain] :
             {std::pair<std::string, std::string>{"\\-", "-"}, {"\\(aq", "'"}, {"\\e", "\\"}}) {
            for (std::size_t at = text.find(escaped); at != std::string::npos;
                 at = text.find(escaped, at + 1))
                text.replace(at, escaped.size(), plain);
        }
        return text;
    }
    return "";
}

struct DocumentedCase {
    const char* name;
    std::string commands;
};
TOVREL_PRINT_CASE_AS_NAME(DocumentedCase)

class GradeDocumentedParallelTest : public testing::TestWithParam<DocumentedCase> {};

TEST_P(GradeDocumentedParallelTest, GradesFilesAndFoldersAsOneRunDoes) {
    SKIP_WHERE_LEARNERS_CANNOT_REACH_THE_BUILD();
    if (std::string(TOVREL_PARALLEL).empty())
        GTEST_SKIP() << "no GNU parallel: install the Debian package parallel";
    const std::string commands = GetParam().commands;
    ASSERT_NE(commands.find("parallel"), std::string::npos) << "no GNU parallel example found";
    const TemporaryFolder folder;
    ThreeLearners(folder);
    fs::create_symlink(TOVREL_BUILD_DIR, folder.File("build"));
    const SnapResult saved = RunSnap({{"6", "--explain", "--frames", "1:4", "--json"}, "", {}});
    ASSERT_EQ(saved.ending.status, 0) << saved.error;
    WriteText(folder.File("arm.json"), saved.out);
    const std::string path =
        std::string(TOVREL_BUILD_DIR) + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    const SnapResult run =
        RunProgram("/bin/sh", SnapRun{{"-e", "-c", commands}, folder.Path(), {{"PATH", path}}});
    ASSERT_EQ(run.ending.status, 0) << commands << run.out << run.error;
    const SnapResult one =
        RunProgram(TOVREL_GRADE, SnapRun{{"--slot", "10", "--against", "arm.json", "--out", "one/",
                                          "submissions/alice.cpp", "submissions/bob", "submissions/carol"},
                                         folder.Path(),
                                         {}});
    ASSERT_EQ(one.ending.status, 0) << one.error;
    for (const char* table : kTables) {
        EXPECT_EQ(Table(folder.File("grades/") + table), Table(folder.File("one/") + table)) << table;
    }
    EXPECT_NE(
        ReadText(folder.File("grades/grades.csv")).find("\nalice,submissions/alice.cpp,true,,agrees,4,4,4,"),
        std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Documents, GradeDocumentedParallelTest,
                         testing::Values(DocumentedCase{"Readme", ReadmeBlock("sh", "| parallel")},
                                         DocumentedCase{"ManualPage", ManualExample("parallel")}),
                         [](const testing::TestParamInfo<DocumentedCase>& row) { return row.param.name; });

// The member of `object`, by name and value, that is an object holding `key`; an empty name and null
// when there is none.
std::pair<std::string, Json> MemberHolding(const Json& object, const std::string& key) {
    if (object.is_object()) {
        for (const auto& [name, value] : object.items()) {
            if (value.is_object() && value.contains(key)) return {name, value};
        }
    }
    ADD_FAILURE() << "no member holds " << key << ": " << object.dump();
    return {"", Json()};
}

TEST(GradeKubernetesJobTest, TheReadmesJobIsIndexedAndGradesTheTaskOfItsIndex) {
    const std::string manifest = ReadmeBlock("json", "\"Job\"");
    const Json job = Json::parse(manifest, nullptr, false);
    ASSERT_TRUE(job.is_object()) << manifest;
    EXPECT_EQ(job["apiVersion"], "batch/v1");
    EXPECT_EQ(job["kind"], "Job");
    // Kubernetes keeps an object's settings under one member of a fixed name, for the Job and for its
    // pod template alike: found here by what it holds.
    const auto [job_key, job_body] = MemberHolding(job, "completionMode");
    EXPECT_EQ(job_body["completionMode"], "Indexed");
    EXPECT_TRUE(job_body["completions"].is_number_integer());
    EXPECT_TRUE(job_body["parallelism"].is_number_integer());
    const auto [pod_key, pod] = MemberHolding(job_body["template"], "containers");
    EXPECT_EQ(pod_key, job_key) << "the pod template's settings under another name than the Job's";
    EXPECT_EQ(pod["restartPolicy"], "Never");
    const Json& containers = pod["containers"];
    ASSERT_TRUE(containers.is_array() && containers.size() == 1U) << containers;
    const Json& command = containers[0]["command"];
    ASSERT_TRUE(command.is_array() && command.size() == 3U) << command;
    EXPECT_EQ(command[0], "/bin/sh");
    EXPECT_EQ(command[1], "-c");
    const std::string line = command[2].get<std::string>();
    EXPECT_NE(line.find("--index \"$JOB_COMPLETION_INDEX\""), std::string::npos) << line;
    EXPECT_NE(line.find("--list class.txt"), std::string::npos) << line;
    // Its mount is where the command's relative paths are.
    EXPECT_EQ(containers[0]["workingDir"], containers[0]["volumeMounts"][0]["mountPath"]);
    // The command is the README's Slurm task, its index from the Job.
    std::string task = ReadmeBlock("sh", "sbatch");
    const std::smatch wrapped = [&] {
        std::smatch match;
        std::regex_search(task, match, std::regex("--wrap '(build/tovrel-grade [^']*--index)"));
        return match;
    }();
    ASSERT_FALSE(wrapped.empty()) << task;
    EXPECT_EQ(line.rfind(wrapped[1].str(), 0), 0U) << line;
}

// A learner's "uid N" line names one of the learner users, 60000 to 64095.
bool IsLearnerUser(const std::string& said) {
    std::smatch user;
    if (!std::regex_match(said, user, std::regex("uid ([0-9]+)\n"))) return false;
    const int id = std::stoi(user[1]);
    return id >= 60000 && id < 64096;
}

// ---- Stopped gradings.

// The grader's temporary folders in /tmp that hold a scratch folder named `learner`.
std::vector<std::string> TemporaryFoldersOf(const std::string& learner) {
    std::vector<std::string> found;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator("/tmp", error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("tovrel-grade.", 0) == 0 && fs::exists(entry.path() / learner, error))
            found.push_back(entry.path().string());
    }
    return found;
}

struct StopCase {
    const char* name;
    int signal;
};
TOVREL_PRINT_CASE_AS_NAME(StopCase)

class GradeStopTest : public testing::TestWithParam<StopCase> {};

TEST_P(GradeStopTest, LeavesNoTemporaryFolderAndTheLearnerUngradedUntilARerun) {
    SKIP_WHERE_LEARNERS_CANNOT_REACH_THE_BUILD();
    const StopCase& row = GetParam();
    const TemporaryFolder folder;
    const std::string learner = std::string("sleeper") + row.name + std::to_string(getpid());
    WriteText(folder.File(learner + ".cpp"), kSleeper);
    std::vector<std::string> arguments{TOVREL_GRADE};
    for (const std::string& word :
         Grading(folder.File("g"), {"--timeout", "300", folder.File(learner + ".cpp")}))
        arguments.push_back(word);
    Program grader(arguments);
    const std::string run_log = folder.File("g/" + learner + "/run.log");
    ASSERT_EQ(grader.WaitUntil([&] { return ReadText(run_log).find("uid ") != std::string::npos; }),
              WaitOutcome::kMet)
        << grader.Stderr();
    const std::vector<std::string> temporary = TemporaryFoldersOf(learner);
    ASSERT_EQ(temporary.size(), 1U);
    // While the learner runs, the reference is the grader's alone.
    struct stat reference {};
    ASSERT_EQ(stat((temporary.front() + "/.reference").c_str(), &reference), 0);
    EXPECT_EQ(reference.st_mode & 07777, 0700U);
    EXPECT_EQ(reference.st_uid, geteuid());
    if (geteuid() == 0) {
        EXPECT_TRUE(IsLearnerUser(ReadText(run_log))) << ReadText(run_log);
    }
    ASSERT_EQ(kill(grader.Pid(), row.signal), 0);
    const std::optional<Ending> ending = grader.WaitForEnd();
    ASSERT_TRUE(ending.has_value());
    EXPECT_FALSE(ending->exited) << "ended with status " << ending->status << ": " << grader.Stderr();
    EXPECT_EQ(ending->status, row.signal);
    // The folder goes with the grader; after SIGKILL its watcher removes it, a moment later.
    for (int wait = 0; wait < 100 && fs::exists(temporary.front()); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(temporary.front())) << "left " << temporary.front();
    const SnapResult collected =
        RunProgram(TOVREL_GRADE, SnapRun{{"--collect", "--out", folder.File("g")}, "", {}});
    EXPECT_EQ(collected.ending.status, 3);
    EXPECT_NE(
        collected.error.find("not graded (stopped, killed or never run; grade again): " + learner + "\n"),
        std::string::npos)
        << collected.error;
    const Json rows = Json::parse(ReadText(folder.File("g/grades.json")), nullptr, false);
    ASSERT_TRUE(rows.is_array() && rows.size() == 1U) << rows;
    EXPECT_EQ(rows[0]["status"], "stopped");
    EXPECT_EQ(rows[0]["passed"], false);
    // Handed in again, the learner is graded: a stopped grade is never current.
    WriteText(folder.File(learner + ".cpp"), SceneFile(kArmBody));
    arguments.erase(arguments.begin());
    ASSERT_EQ(RunProgram(TOVREL_GRADE, SnapRun{arguments, "", {}}).ending.status, 0);
    EXPECT_EQ(
        RunProgram(TOVREL_GRADE, SnapRun{{"--collect", "--out", folder.File("g")}, "", {}}).ending.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Signals, GradeStopTest,
                         testing::Values(StopCase{"Term", SIGTERM}, StopCase{"Interrupt", SIGINT},
                                         StopCase{"Kill", SIGKILL}),
                         [](const testing::TestParamInfo<StopCase>& row) { return row.param.name; });

// ---- Learner users across graders.

TEST(GradeLearnerUserTest, AsRootAUserAnotherGraderHoldsIsNotShared) {
    if (geteuid() != 0) GTEST_SKIP() << "only root hands learners' code to users of their own";
    SKIP_WHERE_LEARNERS_CANNOT_REACH_THE_BUILD();
    // Held as another grader holds it while it grades a learner as 60000.
    mkdir("/run/tovrel-grade", 0700);
    const int lock = open("/run/tovrel-grade/learner-60000.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    const TemporaryFolder folder;
    WriteText(folder.File("sleeper.cpp"), kSleeper);
    std::vector<std::string> arguments{TOVREL_GRADE};
    for (const std::string& word :
         Grading(folder.File("g"), {"--timeout", "300", folder.File("sleeper.cpp")}))
        arguments.push_back(word);
    Program grader(arguments);
    const std::string run_log = folder.File("g/sleeper/run.log");
    const WaitOutcome outcome =
        grader.WaitUntil([&] { return ReadText(run_log).find("uid ") != std::string::npos; });
    close(lock);
    ASSERT_EQ(outcome, WaitOutcome::kMet) << grader.Stderr();
    // Another test of this suite may hold 60001 and up; none but this one holds 60000.
    EXPECT_TRUE(IsLearnerUser(ReadText(run_log))) << ReadText(run_log);
    EXPECT_NE(ReadText(run_log), "uid 60000\n");
    kill(grader.Pid(), SIGTERM);
    grader.WaitForEnd();
}

}  // namespace
