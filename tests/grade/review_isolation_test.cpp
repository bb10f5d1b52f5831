// What the grader's library hands a learner's process and reads back from it, driven directly and
// cheaply: the limits a program starts under and the user it runs as, its logs kept across runs, what
// a run left behind once it ends, the sandbox's capabilities and the files it hides, a refused
// sandbox, the memory group's folder, bounded reads of what a learner wrote, and the grader's own
// display server (its cookie, who may connect, who runs it) and the pictures it takes.
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "case_name.h"
#include "grade/outputs/class_tables.h"
#include "grade/isolation/learner_files.h"
#include "grade/class/learner_folders.h"
#include "grade/isolation/learner_users.h"
#include "grade/isolation/limited_process.h"
#include "grade/isolation/memory_group.h"
#include "grade/isolation/sandbox.h"
#include "grade/learner/screen_pictures.h"
#include "grade/learner/screen_server.h"
#include "grade/class/submission.h"
#include "snap/scene_run/frame_hand_over.h"
#include "snap_helpers.h"

// Last: its macros (None, Status) would rename names of the headers above.
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using Words = std::vector<std::string>;

std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// What a shell run with `limits` prints, its errors in the same file.
std::string Printed(const Command& command, const ProcessLimits& limits, const TemporaryFolder& folder) {
    const std::string out = folder.File("printed.txt");
    fs::remove(out);
    const ProcessEnd end = RunLimited(command, out, out, limits);
    EXPECT_TRUE(end.exited && end.status == 0) << ReadText(out);
    return ReadText(out);
}

// ---- The process: its limits, its user, its logs, what it leaves behind.

TEST(ReviewLimitsTest, AProgramStartsUnderEveryLimitItWasGiven) {
    const TemporaryFolder folder;
    // Core files allowed here, so that only the limit given can forbid them.
    const rlimit cores{RLIM_INFINITY, RLIM_INFINITY};
    setrlimit(RLIMIT_CORE, &cores);
    ProcessLimits limits;
    limits.seconds = 5;
    limits.memory_bytes = 1ULL << 30;
    limits.file_bytes = 8ULL << 20;
    // bash counts files in KiB, address space in KiB, processor time in seconds.
    const std::string shown =
        Printed(Command({"/bin/bash", "-c", "ulimit -c; ulimit -f; ulimit -v; ulimit -t"}), limits, folder);
    EXPECT_EQ(shown, "0\n" + std::to_string(limits.file_bytes >> 10) + "\n" +
                         std::to_string(limits.memory_bytes >> 10) + "\n" +
                         std::to_string(static_cast<int>(limits.seconds * 4 + 10)) + "\n");
}

TEST(ReviewLimitsTest, AsRootALearnersProcessHasItsOwnUserAndGroupAloneAndItsProcessLimit) {
    if (geteuid() != 0) GTEST_SKIP() << "only root hands a learner a user of its own";
    const TemporaryFolder folder;
    chmod(folder.Path().c_str(), 0777);
    const LearnerUser user(true, 4000);
    ASSERT_GE(user.Id(), 0);
    const gid_t root_group = 0;  // Root's own supplementary group, which the learner must not keep.
    ASSERT_EQ(setgroups(1, &root_group), 0);
    ProcessLimits limits;
    limits.user = user.Id();
    limits.processes = 64;
    const std::string id = std::to_string(user.Id());
    // Root's groups kept would let the learner read every file of group root.
    EXPECT_EQ(Printed(Command({"/bin/bash", "-c", "id -u; id -g; id -G; ulimit -u"}), limits, folder),
              id + "\n" + id + "\n" + id + "\n64\n");
}

TEST(ReviewLimitsTest, RunsIntoOneLogKeepEachOthersLines) {
    const TemporaryFolder folder;
    const std::string log = folder.File("build.log");
    const ProcessLimits limits;
    RunLimited({"/bin/echo", "the compiler's long warning"}, log, log, limits);
    RunLimited({"/bin/echo", "linked"}, log, log, limits);
    EXPECT_EQ(ReadText(log), "the compiler's long warning\nlinked\n");
}

// A process of the run that left its session and its process group is ended with the run, where its
// memory group can find it.
TEST(ReviewLimitsTest, ARunsDaemonEndsWithTheRun) {
    if (!MemoryGroup::Make(1ULL << 20)) GTEST_SKIP() << "no memory cgroup can be made here";
    const TemporaryFolder folder;
    ProcessLimits limits;
    limits.memory_group = MemoryGroup::Make(256ULL << 20);
    const std::string out = folder.File("daemon.txt");
    const std::string pid_file = folder.File("daemon.pid");
    // The daemon says its own pid once it runs: setsid may fork before it starts it.
    const ProcessEnd end =
        RunLimited({"/bin/sh", "-c",
                    "setsid sh -c 'echo $$ > \"$0\"; exec sleep 1000' \"$0\" > /dev/null 2>&1 &"
                    " while [ ! -s \"$0\" ]; do sleep 0.01; done; cat \"$0\"",
                    pid_file},
                   out, out, limits);
    ASSERT_TRUE(end.exited && end.status == 0) << ReadText(out);
    const pid_t daemon = std::stoi(ReadText(out));
    bool gone = false;
    for (int attempt = 0; attempt < 1000 && !gone; ++attempt) {
        gone = kill(daemon, 0) != 0 ||
               ReadText("/proc/" + std::to_string(daemon) + "/stat").find(") Z ") != std::string::npos;
        if (!gone) usleep(10000);
    }
    EXPECT_TRUE(gone) << "the daemon " << daemon << " outlived its run";
    if (!gone) kill(daemon, SIGKILL);
}

// The folders of this process's memory groups, where a group's own would be made.
std::vector<std::string> OwnGroupFolders() {
    std::vector<std::string> folders;
    std::ifstream mounts("/proc/self/mounts");
    std::string device, folder, type, options, rest;
    while (mounts >> device >> folder >> type >> options && std::getline(mounts, rest)) {
        const bool memory = type == "cgroup2" ||
                            (type == "cgroup" && ("," + options + ",").find(",memory,") != std::string::npos);
        if (!memory) continue;
        std::ifstream groups("/proc/self/cgroup");
        for (std::string line; std::getline(groups, line);) {
            const std::size_t first = line.find(':');
            const std::size_t second = line.find(':', first + 1);
            const std::string controllers = line.substr(first + 1, second - first - 1);
            if ((type == "cgroup2" && controllers.empty()) ||
                (type == "cgroup" && ("," + controllers + ",").find(",memory,") != std::string::npos))
                folders.push_back(folder + line.substr(second + 1));
        }
    }
    return folders;
}

std::vector<std::string> OwnGroups() {
    std::vector<std::string> found;
    const std::string prefix = "tovrel-grade." + std::to_string(getpid()) + ".";
    for (const std::string& folder : OwnGroupFolders()) {
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
            if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
        }
    }
    return found;
}

TEST(ReviewMemoryGroupTest, ItsFolderIsRemovedOnceItsProcessesAreGone) {
    if (!MemoryGroup::Make(1ULL << 20)) GTEST_SKIP() << "no memory cgroup can be made here";
    const TemporaryFolder folder;
    {
        ProcessLimits limits;
        limits.memory_group = MemoryGroup::Make(256ULL << 20);
        const std::string out = folder.File("out.txt");
        RunLimited({"/bin/sh", "-c", "sleep 1000 & sleep 1000 & echo started"}, out, out, limits);
        EXPECT_EQ(OwnGroups().size(), 1U);
    }
    EXPECT_EQ(OwnGroups(), std::vector<std::string>{}) << "a group is left behind for every learner";
}

// ---- The sandbox.

TEST(ReviewSandboxTest, HidesOnlyTheFilesInsideAFolderItShows) {
    SandboxPlan plan;
    plan.read_only = {"/work/build"};
    plan.hidden = {"/work/build-old/arm.json", "/work/build/arm.json"};
    const Words words = SandboxCommand(plan, {"true"});
    EXPECT_NE(std::find(words.begin(), words.end(), "/work/build/arm.json"), words.end());
    // Bound over a folder it does not show, the file would make a mount point that stops every run.
    EXPECT_EQ(std::find(words.begin(), words.end(), "/work/build-old/arm.json"), words.end());
}

TEST(ReviewSandboxTest, ItsProcessesHoldNoCapabilityWhenRootStartsIt) {
    if (geteuid() != 0) GTEST_SKIP() << "an unprivileged caller's sandbox holds none anyway";
    if (const std::optional<std::string> problem = SandboxProblem(-1, {}))
        GTEST_SKIP() << "no sandbox here: " << *problem;
    const TemporaryFolder folder("/tmp");
    const std::string shown =
        Printed(SandboxLaunch({}, {"/bin/sh", "-c", "grep -E '^Cap(Eff|Prm|Bnd)' /proc/self/status"}),
                ProcessLimits{}, folder);
    EXPECT_EQ(shown, "CapPrm:\t0000000000000000\nCapEff:\t0000000000000000\nCapBnd:\t0000000000000000\n");
}

TEST(ReviewSandboxTest, ASandboxThatCannotStartIsAProblem) {
    if (const std::optional<std::string> problem = SandboxProblem(-1, {}))
        GTEST_SKIP() << "no sandbox here: " << *problem;
    const std::optional<std::string> problem = SandboxProblem(-1, {"/nonexistent/tovrel-build"});
    ASSERT_TRUE(problem.has_value()) << "a folder that cannot be shown passes the probe";
    EXPECT_NE(problem->find("nonexistent"), std::string::npos) << *problem;
}

// ---- What the grader reads of a learner's files: no more than its bound, whatever the size says.

TEST(ReviewLearnerFilesTest, AFileLargerThanItsSizeSaysIsStillRefused) {
    // /proc's files say they are empty: only reading finds how long they are.
    const LearnerFile status = ReadLearnerFile("/proc/self", "status", 100);
    EXPECT_FALSE(status.bytes.has_value()) << status.bytes->size() << " bytes read";
    EXPECT_EQ(status.problem, "status is larger than 100 bytes");
}

TEST(ReviewLearnerFilesTest, ASceneFileLargerThanTheBoundIsNotRead) {
    const TemporaryFolder folder;
    std::ofstream(folder.File("huge.cpp")) << std::string((4 << 20) + 1, ' ');
    const Submission submission = FindSubmission(folder.File("huge.cpp"));
    ASSERT_TRUE(submission.scene_file.has_value()) << submission.not_found;
    std::string problem;
    EXPECT_FALSE(SceneFileBytes(submission, &problem).has_value());
    EXPECT_EQ(problem, "huge.cpp is larger than 4 MiB");
}

// ---- Learners' folders and the class's tables.

struct FolderCase {
    const char* name;
    Words learners;
    Words folders;
};
TOVREL_PRINT_CASE_AS_NAME(FolderCase)

const FolderCase kFolderCases[] = {
    {"CutAgainOnceMarkedAsTaken",
     {"grades.csv" + std::string(90, 'x')},
     {"_grades.csv" + std::string(89, 'x')}},
    {"ASuffixAFolderLearnersSeeHas", {"tovrel", "tovrel"}, {"tovrel", "tovrel-3"}},
    {"ASuffixAnotherLearnerHasButForCase", {"Alice-2", "alice", "alice"}, {"Alice-2", "alice", "alice-3"}},
};

class ReviewLearnerFoldersTest : public testing::TestWithParam<FolderCase> {};

TEST_P(ReviewLearnerFoldersTest, NeverGivesAFolderTakenLongOrSharedButForCase) {
    // tovrel-2 stands for a second build beside the output folder, which the sandboxes see.
    const auto taken = [](const std::string& name) { return IsClassOutputName(name) || name == "tovrel-2"; };
    EXPECT_EQ(LearnerFolders(GetParam().learners, taken), GetParam().folders);
}

INSTANTIATE_TEST_SUITE_P(Names, ReviewLearnerFoldersTest, testing::ValuesIn(kFolderCases), CaseName());

TEST(ReviewClassTablesTest, ACarriageReturnIsQuotedAndControlCharactersLeaveTheXml) {
    GradeRow row;
    row.learner = "erin";
    row.built = true;
    row.status = "differs";
    row.frames = 2;
    row.finding = "frame 1\rerin,true,,agrees,2,2,2,0,forged \x1b[31mred\x01";
    EXPECT_NE(GradesCsv({row}).find(",\"frame 1\rerin,true,,agrees"), std::string::npos) << GradesCsv({row});
    const std::string junit = GradesJunit({row}, "class");
    EXPECT_EQ(junit.find_first_of(std::string("\x1b\x01\r", 3)), std::string::npos) << junit;
    EXPECT_NE(junit.find("forged [31mred"), std::string::npos) << junit;
}

// ---- The grader's display server and the pictures it takes.

// Whether a client with this authority file (none: "") may connect to the display.
bool Connects(const std::string& display, const std::string& authority) {
    const char* before = getenv("XAUTHORITY");
    const std::string kept = before != nullptr ? before : "";
    setenv("XAUTHORITY", authority.empty() ? "/nonexistent" : authority.c_str(), 1);
    Display* connection = XOpenDisplay(display.c_str());
    if (connection != nullptr) XCloseDisplay(connection);
    if (before != nullptr) {
        setenv("XAUTHORITY", kept.c_str(), 1);
    } else {
        unsetenv("XAUTHORITY");
    }
    return connection != nullptr;
}

TEST(ReviewScreenServerTest, AdmitsOnlyTheHolderOfItsOwnSecretCookie) {
    const TemporaryFolder folder;
    fs::create_directories(folder.File("one"));
    fs::create_directories(folder.File("two"));
    std::string reason;
    const std::unique_ptr<ScreenServer> one =
        ScreenServer::Start(folder.File("one"), -1, folder.File("one.cookie"), &reason);
    if (!one) GTEST_SKIP() << reason;
    const std::unique_ptr<ScreenServer> two =
        ScreenServer::Start(folder.File("two"), -1, folder.File("two.cookie"), &reason);
    ASSERT_TRUE(two) << reason;
    EXPECT_TRUE(Connects(one->DisplayName(), folder.File("one.cookie")));
    EXPECT_FALSE(Connects(one->DisplayName(), "")) << "a client without the cookie draws on the screen";
    // The cookie is the authority file's last field: each server's its own, and no guess.
    const std::string first = ReadText(folder.File("one.cookie"));
    const std::string second = ReadText(folder.File("two.cookie"));
    ASSERT_GE(first.size(), 16U);
    ASSERT_GE(second.size(), 16U);
    EXPECT_NE(first.substr(first.size() - 16), second.substr(second.size() - 16));
    EXPECT_NE(first.substr(first.size() - 16), std::string(16, '\0'));
    struct stat status {};
    ASSERT_EQ(stat(folder.File("one.cookie").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600U) << "others may read the cookie";
}

TEST(ReviewScreenServerTest, AsRootRunsAsTheLearnersUser) {
    if (geteuid() != 0) GTEST_SKIP() << "only root hands the server a user of its own";
    const TemporaryFolder folder("/tmp");  // Passable by the learner's user all the way.
    const LearnerUser user(true, 4001);
    const std::string server_folder = folder.File("server");
    fs::create_directories(server_folder);
    ASSERT_EQ(chown(server_folder.c_str(), static_cast<uid_t>(user.Id()), static_cast<gid_t>(user.Id())), 0);
    chmod(folder.Path().c_str(), 0711);
    std::string reason;
    const std::unique_ptr<ScreenServer> server =
        ScreenServer::Start(server_folder, user.Id(), folder.File("cookie"), &reason);
    if (!server) GTEST_SKIP() << reason;
    struct stat status {};
    ASSERT_EQ(stat((server_folder + "/Xvfb_screen0").c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, static_cast<uid_t>(user.Id())) << "the display server runs as root";
}

// A run that says more frames than it was asked for gets answers, and no more pictures than its range.
TEST(ReviewScreenPicturesTest, TakesNoMorePicturesThanTheRangeHasFrames) {
    const TemporaryFolder folder;
    ScreenPictures screen(folder.File("screen"), folder.File("hand-over"), -1, FrameRange{1, 3, 1});
    fs::create_directories(folder.File("screen"));
    if (const std::optional<std::string> problem = screen.Begin()) GTEST_SKIP() << *problem;
    const int frames = open((screen.HandOver() + "/" + kHandOverFrames).c_str(), O_WRONLY);
    const int answers = open((screen.HandOver() + "/" + kHandOverAnswers).c_str(), O_RDONLY);
    ASSERT_GE(frames, 0);
    ASSERT_GE(answers, 0);
    for (int said = 0; said < 8; ++said) {
        ASSERT_EQ(write(frames, "1\n", 2), 2);
        char answer = 0;
        ASSERT_EQ(read(answers, &answer, 1), 1);
    }
    close(frames);
    close(answers);
    screen.End();
    std::vector<std::string> pictures;
    for (const fs::directory_entry& entry : fs::directory_iterator(screen.PictureFolder()))
        pictures.push_back(entry.path().filename());
    std::sort(pictures.begin(), pictures.end());
    EXPECT_EQ(pictures, (Words{"1.png", "2.png", "3.png"}));
}

}  // namespace
