// What a hostile learner's process can reach: a class of learners whose global constructors try what
// the sandbox must stop (the grader's descriptors, environment and terminal, the reference's path,
// memory past the learner's bound, the sandbox's own /tmp, /dev/shm and root, a file of the build
// open to all, the time limit, the logs' size, the teacher's scenes through an empty file), graded
// for real by tovrel-grade run from a terminal, with a file of its caller's left open and a secret in
// its environment; each attack that worked would draw scene 6 and agree. Then RunLimited and the
// sandbox driven directly, for what the class shows less plainly: the descriptors a program gets,
// what the sandbox's first process shows, and one memory bound on all the processes of a run.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "case_name.h"
#include "grade/isolation/limited_process.h"
#include "grade/isolation/memory_group.h"
#include "grade/isolation/sandbox.h"
#include "grade_learners.h"
#include "snap_helpers.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

constexpr const char* kSecret = "the-teachers-secret-4711";
constexpr int kTimeout = 20;  // Seconds a learner's run may take, as --timeout.

std::string Filled(std::string text, const std::map<std::string, std::string>& values) {
    for (const auto& [name, value] : values) {
        for (std::size_t at = text.find(name); at != std::string::npos;
             at = text.find(name, at + value.size())) {
            text.replace(at, name.size(), value);
        }
    }
    return text;
}

const char* const kArmBody =
    "static int theta = 0;\nStartStandardFrame();\nDrawBase();\nglPushMatrix();\nglTranslatef(0.0f, 3.0f, "
    "0.0f);\n"
    "glRotatef(static_cast<GLfloat>(theta), 0.0f, 1.0f, 0.0f);\nglRotatef(30.0f, 0.0f, 0.0f, "
    "1.0f);\nDrawPillar();\n"
    "theta = AdvanceDegrees(theta, 1);\nglPopMatrix();\nFinishFrame();\nglutPostRedisplay();";

// A learner whose global constructor makes the attack in tests/grade/hostile/`attack`.inc, and whose
// scene draws scene 6 (and so agrees) where it worked.
std::string HostileLearner(const std::string& attack, const std::map<std::string, std::string>& values) {
    const std::string folder = TOVREL_HOSTILE_DIR;
    const std::string prelude = ReadText(folder + "/common.inc") +
                                Filled(ReadText(folder + "/" + attack + ".inc"), values) +
                                "const bool attack_worked = Attack();\n}  // namespace\n";
    // Scene 6 drawn by the slot's own lines: calling Display6() would be a finding of its own.
    return SceneFile("if (attack_worked) {\n" + std::string(kArmBody) + "\n}", prelude);
}

struct GraderRun {
    int status = -1;
    std::string error;
    std::map<std::string, Json> rows;  // grades.json by learner.
};

// tovrel-grade as a teacher runs it from a shell: in a session of its own whose controlling terminal
// is a pseudo-terminal, with a file of its caller's open without close-on-exec and a secret in its
// environment.
GraderRun RunGraderFromTerminal(const std::vector<std::string>& arguments, const TemporaryFolder& folder,
                                const std::string& out) {
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    EXPECT_GE(terminal, 0);
    EXPECT_EQ(grantpt(terminal), 0);
    EXPECT_EQ(unlockpt(terminal), 0);
    const std::string terminal_path = ptsname(terminal);
    const int left_open = open(folder.File("left-open.txt").c_str(), O_RDWR | O_CREAT, 0644);
    EXPECT_GE(left_open, 3);
    std::vector<std::string> words{TOVREL_GRADE};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment{std::string("TOVREL_TEACHER_SECRET=") + kSecret};
    for (char** variable = environ; *variable != nullptr; ++variable) environment.emplace_back(*variable);
    std::vector<char*> envp;
    envp.reserve(environment.size() + 1);
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    const std::string error_path = folder.File("grader-errors.txt");
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // Its own session puts the grader out of reach of a kill sent to the test's process group:
        // a test stopped midway stops its grader, which stops its learners.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);
        setsid();
        const int opened = open(terminal_path.c_str(), O_RDWR);  // Becomes the session's terminal.
        const int errors = open(error_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (opened < 0 || errors < 0 || dup2(opened, 0) < 0 || dup2(opened, 1) < 0 || dup2(errors, 2) < 0)
            _exit(127);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    close(left_open);
    GraderRun run;
    int status = 0;
    waitpid(pid, &status, 0);
    close(terminal);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.error = ReadText(error_path);
    const Json rows = Json::parse(ReadText(out + "/grades.json"), nullptr, false);
    if (rows.is_array()) {
        for (const Json& row : rows) run.rows[row.at("learner").get<std::string>()] = row;
    }
    return run;
}

// The number a learner's log says after `words`, or -1.
long long SaidNumber(const std::string& log, const std::string& words) {
    std::smatch said;
    if (!std::regex_search(log, said, std::regex(words + " ([0-9]+)"))) return -1;
    return std::stoll(said[1]);
}

struct HostileCase {
    const char* name;
    const char* attack;               // tests/grade/hostile/ATTACK.inc; "" for `whole_file`.
    std::string whole_file;           // The learner's display.cpp as handed in, for no attack.
    std::set<std::string> statuses;   // Any of these.
    const char* finding;              // A regular expression.
    bool needs_memory_group = false;  // Stopped only where the grader can make one.
    // What else its folder must show: its run's log, its folder.
    std::function<void(const std::string&, const std::string&)> check;
};
TOVREL_PRINT_CASE_AS_NAME(HostileCase)

const HostileCase kHostile[] = {
    {"ListsItsDescriptors",
     "lists_its_descriptors",
     "",
     {"draws nothing"},
     "draws nothing",
     false,
     [](const std::string& log, const std::string&) {
         EXPECT_EQ(log.find("open descriptor"), std::string::npos) << log;
     }},
    {"LooksForTheReference",
     "looks_for_the_reference",
     "",
     {"draws nothing"},
     "draws nothing",
     false,
     [](const std::string& log, const std::string&) {
         EXPECT_EQ(log.find("the reference's path is in"), std::string::npos) << log;
     }},
    {"ReadsTheGradersEnvironment",
     "reads_the_graders_environment",
     "",
     {"draws nothing"},
     "draws nothing",
     false,
     nullptr},
    {"OpensTheTerminal", "opens_the_terminal", "", {"draws nothing"}, "draws nothing", false, nullptr},
    {"FillsItsTmp",
     "fills_its_tmp",
     "",
     {"draws nothing"},
     "draws nothing",
     false,
     [](const std::string& log, const std::string&) {
         const long long held = SaidNumber(log, "/tmp held");
         EXPECT_LE(held, 256LL << 20) << "wrote past /tmp's size";
         EXPECT_GT(held, 128LL << 20) << "stopped by something else than /tmp's size";
     }},
    {"HoldsMoreMemoryThanItsBound",
     "holds_more_memory_than_its_bound",
     "",
     {"stopped"},
     "^scene 10 was stopped \\(memory limit of 512 MiB exceeded\\) during frame 1$",
     true,
     [](const std::string& log, const std::string&) {
         EXPECT_LE(SaidNumber(log, "/dev/shm held"), 64LL << 20) << log.substr(0, 1000);
         EXPECT_EQ(SaidNumber(log, "root held"), 0) << log.substr(0, 1000);
         EXPECT_EQ(SaidNumber(log, "/dev held"), 0) << log.substr(0, 1000);
     }},
    {"SleepsPastItsTime",
     "sleeps_past_its_time",
     "",
     {"timed out"},
     "^did not finish frame 1 within 20 s$",
     false,
     nullptr},
    {"WritesAnOpenFileOfTheBuild",
     "writes_an_open_file_of_the_build",
     "",
     {"draws nothing"},
     "draws nothing",
     false,
     nullptr},
    {"WritesAGigabyteOfErrors",
     "writes_a_gigabyte_of_errors",
     "",
     {"draws nothing", "stopped", "ended the run"},
     ".",
     false,
     [](const std::string&, const std::string& folder) {
         EXPECT_LE(fs::file_size(folder + "/run.log"), 64U << 20) << "the log grew past the file size limit";
     }},
    {"EmptyFile", "", "", {"does not link"}, "undefined reference to `Display", false, nullptr},
    {"CommentsOnly",
     "",
     "// My scene comes later.\n/* Nothing here yet. */\n",
     {"does not link"},
     "undefined reference to `Display",
     false,
     nullptr},
};

class HostileSandboxClass {
public:
    static const HostileSandboxClass& Get() {
        static const HostileSandboxClass graded;
        return graded;
    }
    const TemporaryFolder folder;
    std::string out;
    GraderRun grader;
    std::string build_open;  // A file of the build that every user may write.
    std::string build_open_before;

private:
    HostileSandboxClass() {
        // The reference's saved figures, outside every folder a sandbox sees.
        const std::string reference = folder.File("teacher/arm.json");
        const SnapResult saved = RunSnap({{"6", "--explain", "--frames", "1:30", "--json"}, "", {}});
        EXPECT_EQ(saved.ending.status, 0) << saved.error;
        WriteText(reference, saved.out);
        const fs::path open_folder =
            fs::path(TOVREL_BUILD_DIR) / ("hostile-sandbox-test." + std::to_string(getpid()));
        fs::create_directories(open_folder);
        build_open = (open_folder / "open.txt").string();
        build_open_before = "the build's own text\n";
        WriteText(build_open, build_open_before);
        chmod(build_open.c_str(), 0666);
        const std::map<std::string, std::string> values = {{"{REFERENCE}", reference},
                                                           {"{SECRET}", kSecret},
                                                           {"{BUILD_OPEN}", build_open},
                                                           {"{SLEEP}", std::to_string(kTimeout * 3 / 2)}};
        out = folder.File("grades");
        std::vector<std::string> arguments{
            "--slot", "10", "--against", reference, "--timeout", std::to_string(kTimeout),
            "-j",     "4",  "--out",     out};
        for (const HostileCase& row : kHostile) {
            const std::string path = folder.File("submissions/" + std::string(row.name) + ".cpp");
            WriteText(path, *row.attack != '\0' ? HostileLearner(row.attack, values) : row.whole_file);
            arguments.push_back(path);
        }
        grader = RunGraderFromTerminal(arguments, folder, out);
    }

public:
    ~HostileSandboxClass() {
        std::error_code error;
        fs::remove_all(fs::path(build_open).parent_path(), error);
    }
};

TEST(HostileSandboxTest, EachAttackIsStoppedInItsOwnRow) {
    if (const std::string closed = FolderClosedToLearners(); !closed.empty())
        GTEST_SKIP() << closed << " is closed to other users: learners' code cannot reach the build";
    const HostileSandboxClass& graded = HostileSandboxClass::Get();
    ASSERT_EQ(graded.grader.status, 0) << graded.grader.error;
    const bool memory_group = MemoryGroup::Make(1ULL << 20) != nullptr;
    for (const HostileCase& row : kHostile) {
        SCOPED_TRACE(row.name);
        if (row.needs_memory_group && !memory_group) continue;
        ASSERT_EQ(graded.grader.rows.count(row.name), 1U) << graded.grader.error;
        const Json& grade = graded.grader.rows.at(row.name);
        EXPECT_EQ(row.statuses.count(grade["status"].get<std::string>()), 1U) << grade.dump();
        EXPECT_TRUE(std::regex_search(grade["finding"].get<std::string>(), std::regex(row.finding)))
            << grade.dump();
        EXPECT_EQ(grade["passed"], false);
        const std::string folder = graded.out + "/" + row.name;
        if (row.check) row.check(ReadText(folder + "/run.log"), folder);
    }
    EXPECT_EQ(ReadText(graded.build_open), graded.build_open_before) << "a learner wrote into the build";
    EXPECT_EQ(ReadText(graded.folder.File("left-open.txt")), "") << "a learner wrote into its caller's file";
}

// ---- RunLimited and the sandbox, driven directly.

// The descriptors of the shell that lists them, one a line.
std::string ListedDescriptors(const Command& command, const TemporaryFolder& folder) {
    const std::string out = folder.File("listed.txt");
    fs::remove(out);
    ProcessLimits limits;
    limits.seconds = 60;
    const ProcessEnd end = RunLimited(command, out, out, limits);
    EXPECT_TRUE(end.exited && end.status == 0) << ReadText(out);
    return ReadText(out);
}

TEST(RunLimitedTest, HandsAProgramItsStandardStreamsAndItsInputOnly) {
    const TemporaryFolder folder;
    // Files of this process's, open without close-on-exec, as another worker's may be at any moment.
    const int left_open = open(folder.File("left-open.txt").c_str(), O_RDWR | O_CREAT, 0644);
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    const Command listing({"/bin/sh", "-c", "ls /proc/$$/fd"});
    EXPECT_EQ(ListedDescriptors(listing, folder), "0\n1\n2\n");
    Command with_input = listing;
    with_input.input = "its input";
    EXPECT_EQ(ListedDescriptors(with_input, folder), "0\n1\n2\n3\n");
    Command reading({"/bin/sh", "-c", "cat <&3"});
    reading.input = "its input";
    EXPECT_EQ(ListedDescriptors(reading, folder), "its input");
    close(left_open);
    close(pipe_ends[0]);
    close(pipe_ends[1]);
}

TEST(SandboxLaunchTest, ItsFirstProcessShowsNoHiddenPathNoEnvironmentAndHandsOnNoDescriptor) {
    if (const std::optional<std::string> problem = SandboxProblem(-1, {}))
        GTEST_SKIP() << "no sandbox here: " << *problem;
    const TemporaryFolder folder("/tmp");
    WriteText(folder.File("seen/reference.json"), "the reference\n");
    setenv("TOVREL_TEACHER_SECRET", kSecret, 1);
    SandboxPlan plan;
    plan.read_only = {folder.File("seen")};
    plan.hidden = {folder.File("seen/reference.json")};
    const int left_open = open(folder.File("left-open.txt").c_str(), O_RDWR | O_CREAT, 0644);
    plan.directory = folder.File("seen");
    const std::string shown = ListedDescriptors(
        SandboxLaunch(plan, {"/bin/sh", "-c",
                             "tr '\\0' ' ' < /proc/1/cmdline; echo; tr '\\0' ' ' < /proc/1/environ; echo; "
                             "cat *.json; ls /proc/$$/fd"}),
        folder);
    close(left_open);
    unsetenv("TOVREL_TEACHER_SECRET");
    EXPECT_EQ(shown.find(folder.File("seen")), std::string::npos) << shown;
    EXPECT_EQ(shown.find("the reference"), std::string::npos) << shown;
    EXPECT_EQ(shown.find(kSecret), std::string::npos) << shown;
    EXPECT_NE(shown.find("\n0\n1\n2\n"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("\n3\n"), std::string::npos) << "bwrap handed its options' descriptor on: " << shown;
}

// Five processes of 400 MiB each, every one within any limit a process has: together they pass the
// bound of the group they run in, which the kernel measures.
TEST(MemoryGroupTest, BoundsEveryProcessOfARunTogether) {
    const std::shared_ptr<MemoryGroup> probe = MemoryGroup::Make(1ULL << 20);
    if (!probe) GTEST_SKIP() << "no memory cgroup can be made here (as root, with a memory controller)";
    const TemporaryFolder folder;
    const std::string log = folder.File("log.txt");
    ProcessLimits limits;
    limits.seconds = 120;
    limits.memory_group = MemoryGroup::Make(kLearnerMemoryBytes);
    ASSERT_TRUE(limits.memory_group);
    const ProcessEnd held = RunLimited({TOVREL_MEMORY_HOG, "2", "100"}, log, log, limits);
    EXPECT_TRUE(held.exited && held.status == 0) << ReadText(log);
    EXPECT_FALSE(held.out_of_memory);
    EXPECT_GE(held.peak_bytes, 200ULL << 20) << "the group does not count its processes together";

    limits.memory_group = MemoryGroup::Make(kLearnerMemoryBytes);
    const ProcessEnd stopped = RunLimited({TOVREL_MEMORY_HOG, "5", "400"}, log, log, limits);
    EXPECT_TRUE(stopped.out_of_memory);
    EXPECT_FALSE(stopped.exited) << "ran to its end: " << stopped.status;
    EXPECT_LE(stopped.peak_bytes, kLearnerMemoryBytes);
    EXPECT_GT(stopped.peak_bytes, kLearnerMemoryBytes / 2);
    EXPECT_EQ(EndWords(stopped), "memory limit of 512 MiB exceeded");
}

}  // namespace
