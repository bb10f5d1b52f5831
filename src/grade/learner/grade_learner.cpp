#include "grade/learner/grade_learner.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "exit_status.h"
#include "grade/learner/figure_comparison.h"
#include "grade/learner/figure_stream.h"
#include "grade/outputs/fingerprint.h"
#include "grade/outputs/grade_file.h"
#include "grade/outputs/whole_file.h"
#include "grade/isolation/learner_files.h"
#include "grade/isolation/limited_process.h"
#include "grade/isolation/memory_group.h"
#include "grade/learner/own_drawing.h"
#include "grade/learner/png_reading.h"
#include "grade/learner/reported_ending.h"
#include "grade/isolation/sandbox.h"
#include "grade/isolation/scratch_space.h"
#include "grade/learner/screen_pictures.h"
#include "grade/learner/learner_page.h"
#include "grade/learner/grader_paths.h"
#include "snap/command_line/quoted_text.h"
#include "snap/comparison/frame_comparison.h"
#include "snap/image/png_writer.h"
#include "snap/output/snap_error.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kSceneFile = "src/scenes/display.cpp";
constexpr unsigned long long kMostProcesses = 512;    // Processes and threads of one learner's build or run.
constexpr const char* kSnapPrefix = "tovrel-snap: ";  // Starts each line tovrel-snap says.

std::string RangeText(const FrameRange& range) {
    return std::to_string(range.first) + ":" + std::to_string(range.last) + ":" + std::to_string(range.step);
}

// A file of the learner's folder, written whole; one that cannot be written stops their grading.
void WriteText(const std::string& path, const std::string& text) {
    if (const std::optional<std::string> failure = WriteFileWhole(path, text))
        throw std::runtime_error("cannot write " + QuotedInput(path) + ": " + *failure);
}

// Removes a folder a sandboxed run wrote in, whatever it left read-only.
void RemoveFolder(const fs::path& folder) {
    std::error_code error;
    if (!fs::exists(folder, error)) return;
    for (auto entry = fs::recursive_directory_iterator(folder, error); !error && entry != fs::end(entry);
         entry.increment(error)) {
        // Never through a link: a learner's link could name any folder of the teacher's.
        const fs::file_status status = entry->symlink_status(error);
        if (fs::is_directory(status)) {
            fs::permissions(entry->path(), fs::perms::owner_all,
                            fs::perm_options::add | fs::perm_options::nofollow, error);
        }
    }
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, error);
    fs::remove_all(folder, error);
}

// The learner's copy of their scene file, made from its bytes: whatever its mode, the learner's own
// user can read it, and nothing but this process writes it.
std::optional<std::string> WriteSceneCopy(const std::string& bytes, const fs::path& to) {
    const int file = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (file < 0) return std::string(std::strerror(errno));
    bool written = fchmod(file, 0644) == 0;  // Whatever the umask.
    for (std::size_t done = 0; written && done < bytes.size();) {
        const ssize_t put = write(file, bytes.data() + done, bytes.size() - done);
        written = put > 0;
        if (written) done += static_cast<std::size_t>(put);
    }
    std::optional<std::string> failed;
    if (!written) failed = std::strerror(errno);
    if (close(file) != 0 && !failed) failed = std::strerror(errno);
    return failed;
}

// The lines of a log, without the folders of the build the learner cannot act on.
std::string WithoutFolder(std::string line, const std::string& folder) {
    const std::string prefix = folder + "/";
    for (std::size_t at = line.find(prefix); at != std::string::npos; at = line.find(prefix, at)) {
        line.erase(at, prefix.size());
    }
    return line;
}

// The first line of a compiler's or linker's log that says what went wrong.
std::string FirstError(const std::string& log_path, const std::string& source_folder) {
    std::ifstream log(log_path);
    std::string line;
    std::string first;
    while (std::getline(log, line)) {
        if (first.empty() && !line.empty()) first = line;
        if (line.find("error") != std::string::npos ||
            line.find("undefined reference") != std::string::npos ||
            line.find("multiple definition") != std::string::npos) {
            first = line;
            break;
        }
    }
    if (first.size() > 300) first = first.substr(0, 300) + "...";
    return WithoutFolder(first, source_folder);
}

// The last line tovrel-snap said on standard error, without its name.
std::string LastSnapLine(const std::string& log_path) {
    std::ifstream log(log_path);
    std::string line;
    std::string last;
    while (std::getline(log, line)) {
        if (line.rfind(kSnapPrefix, 0) == 0) last = line.substr(std::strlen(kSnapPrefix));
    }
    return last;
}

// The first frame of the range after `last_whole` (0: none was whole).
int NextFrame(const FrameRange& range, int last_whole) {
    if (last_whole < range.first) return range.first;
    return last_whole + range.step;
}

// A run of tovrel-snap that wrote what it was asked, though one of the scene's own checks may have
// failed.
bool Written(const ProcessEnd& end) {
    return end.exited && (end.status == 0 || end.status == kFoundFaultStatus);
}

// A number as an option takes it, as short as it is: 0.2, 30.
std::string ShortText(double value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

std::string Seconds(double seconds) { return ShortText(seconds) + " s"; }

class LearnerGrading {
public:
    LearnerGrading(const GradeContext& context, const Submission& submission, int user)
        : context_(context), submission_(submission), user_(user) {
        folder_ = fs::path(context.settings.out) / submission.learner;
        row_.learner = submission.learner;
        row_.handed_in = ShownText(submission.handed_in);
        row_.frames = static_cast<int>(context.frames.size());
        limits_.seconds = context.settings.timeout;
        limits_.user = user;
        if (!context.settings.sandbox) limits_.processes = kMostProcesses;
        // One bound on all of the learner's processes and what they keep in memory, where one can be had.
        limits_.memory_group = MemoryGroup::Make(kLearnerMemoryBytes);
    }

    GradeRow Grade() {
        std::error_code error;
        fs::create_directories(folder_, error);
        for (const char* stale : {"build.log", "run.log", "figures.json", "findings.txt", "findings.json",
                                  "page.html", "compare.html", "thumbnail.gif", "diff.png", "grade.json"}) {
            fs::remove(folder_ / stale, error);
        }
        if (!submission_.scene_file) {
            row_.status = GradeStatus::kNoSceneFile;
            row_.finding = submission_.not_found;
            return Finish();
        }
        if (!MakeScratch()) {
            if (mounted_) UnmountScratch(scratch_);
            RemoveFolder(scratch_);
            return Finish();
        }
        try {
            if (Build()) Run();
        } catch (const std::exception& failure) {
            row_.status = GradeStatus::kNotGraded;
            row_.finding = std::string("the grader stopped: ") + failure.what();
        }
        if (mounted_) UnmountScratch(scratch_);
        RemoveFolder(scratch_);
        return Finish();
    }

private:
    bool MakeScratch() {
        scratch_ = fs::path(context_.scratch_base) / submission_.learner;
        RemoveFolder(scratch_);
        std::error_code error;
        fs::create_directories(scratch_, error);
        if (context_.scratch_bytes > 0) {
            if (const std::optional<std::string> problem = MountScratch(scratch_, context_.scratch_bytes)) {
                row_.status = GradeStatus::kStopped;
                row_.finding = *problem;
                return false;
            }
            mounted_ = true;
        }
        std::string problem;
        const std::optional<std::string> scene = SceneFileBytes(submission_, &problem);
        std::optional<std::string> failed;
        if (scene) failed = WriteSceneCopy(*scene, scratch_ / "display.cpp");
        if (!scene || failed) {
            row_.status = GradeStatus::kNoSceneFile;
            row_.finding = scene ? "cannot copy " + *submission_.scene_file + ": " + *failed : problem;
            return false;
        }
        if (user_ >= 0) {
            const auto id = static_cast<uid_t>(user_);
            if (chown(scratch_.c_str(), id, id) != 0) {
                row_.status = GradeStatus::kStopped;
                row_.finding = "cannot hand the scratch folder to user " + std::to_string(user_);
                return false;
            }
        }
        return true;
    }

    // The command as it runs: in the sandbox, with the learner's file in place of the build's. The
    // process limit is set inside the sandbox's own user namespace, where it counts this learner's
    // processes alone; set outside, a fork bomb would use up the count its neighbours share.
    Command Wrapped(const std::vector<std::string>& command, const std::string& directory) const {
        if (!context_.settings.sandbox) {
            Command plain(command);
            plain.directory = directory;  // The link line names the build's objects from its folder.
            return plain;
        }
        std::vector<std::string> limited{"prlimit", "--nproc=" + std::to_string(kMostProcesses), "--"};
        limited.insert(limited.end(), command.begin(), command.end());
        SandboxPlan plan;
        plan.writable = scratch_.string();
        plan.read_only = LearnersReadOnly(context_.recipe);
        plan.hidden = context_.hidden;
        plan.file_over = {
            {(scratch_ / "display.cpp").string(), context_.recipe.source_directory + "/" + kSceneFile}};
        plan.directory = directory;
        plan.tmp_bytes = context_.tmp_bytes;
        // bwrap bounds the size of every tmpfs or of none.
        plan.shm_bytes = context_.tmp_bytes > 0 ? kSandboxSharedMemoryBytes : 0;
        plan.sockets = sockets_;
        return SandboxLaunch(plan, limited);
    }

    // Where the build reads the learner's file: in the sandbox, over the build's own, so that source
    // lines read as in the reference.
    std::string SceneSource() const {
        return context_.settings.sandbox ? context_.recipe.source_directory + "/" + kSceneFile
                                         : (scratch_ / "display.cpp").string();
    }

    bool Build() {
        const std::string log = (folder_ / "build.log").string();
        const std::string object = (scratch_ / "display.o").string();
        const ProcessEnd compiled =
            RunLimited(Wrapped(CompileCommand(context_.recipe, SceneSource(), object), scratch_.string()),
                       log, log, limits_);
        if (!BuildStepDone(compiled, GradeStatus::kDoesNotCompile, "compile")) return false;
        program_ = (scratch_ / "tovrel-snap").string();
        const ProcessEnd linked = RunLimited(
            Wrapped(LinkCommand(context_.recipe, object, program_), context_.recipe.link_directory), log, log,
            limits_);
        if (!BuildStepDone(linked, GradeStatus::kDoesNotLink, "link")) return false;
        row_.built = true;
        return true;
    }

    bool BuildStepDone(const ProcessEnd& end, const char* failed_status, const char* step) {
        if (end.exited && end.status == 0) return true;
        const std::string log = (folder_ / "build.log").string();
        if (end.timed_out) {
            row_.status = GradeStatus::kBuildTimedOut;
            row_.build_error =
                std::string("the ") + step + " did not finish within " + Seconds(limits_.seconds);
        } else {
            row_.status = failed_status;
            row_.build_error =
                end.failure.empty() ? FirstError(log, context_.recipe.source_directory) : end.failure;
            if (!end.exited) row_.build_error += " (" + EndWords(end) + ")";
        }
        row_.finding = row_.build_error;
        // What the class page links to for a learner with no page: the first error, and where the rest is.
        WriteText((folder_ / "findings.txt").string(), std::string(row_.status) + ": " + row_.build_error +
                                                           "\nbuild.log beside this file holds the " + step +
                                                           "'s whole output.\n");
        return false;
    }

    // Against a scene, the run draws on a display server of the grader's own and hands each frame
    // over; the pictures compared are those the grader takes from the screen, never the run's files.
    void Run() {
        const std::string raw_name = "figures.stream";
        const std::string raw = (scratch_ / raw_name).string();
        const std::string run_log = (folder_ / "run.log").string();
        const std::string slot = std::to_string(context_.settings.test_number);
        std::vector<std::string> command{
            program_, slot, "--explain", "--frames", RangeText(context_.learner_frames), "--json", "--quiet"};
        // Against a scene, every picture (compared, on the page, in the thumbnail) is the screen's, and
        // the run writes none. Against saved figures, it writes its own for the page and the thumbnail
        // made from this one run.
        const bool pictures = !context_.reference_pictures.empty();
        std::unique_ptr<ScreenPictures> screen;
        fs::path screen_folder;
        if (!pictures) {
            if (!MakePictureFolder()) {
                row_.status = GradeStatus::kStopped;
                row_.finding = "cannot make the folder of the run's pictures in its scratch folder";
                return;
            }
            command.insert(command.end(), {"--pictures", (scratch_ / "pictures").string()});
            page_pictures_ = PagePictures{scratch_.string(), "pictures"};
        } else {
            if (const std::optional<std::string> problem = StartScreen(screen, screen_folder)) {
                row_.status = GradeStatus::kStopped;
                row_.finding = *problem;
                screen.reset();
                RemoveFolder(screen_folder);
                return;
            }
            command.insert(command.begin(), {"/usr/bin/env", "DISPLAY=" + screen->DisplayName(),
                                             "XAUTHORITY=" + screen->Cookie()});
            command.insert(command.end(), {"--hand-over", screen->HandOver()});
            sockets_ = {screen->Socket()};
            learner_pictures_ = screen->PictureFolder();
            const fs::path taken(learner_pictures_);
            page_pictures_ = PagePictures{taken.parent_path().string(), taken.filename().string()};
        }
        const ProcessEnd run = RunLimited(Wrapped(command, scratch_.string()), raw, run_log, limits_);
        sockets_.clear();
        if (screen) screen->End();
        // Written by the learner's process: read as text, at most the size its limit let it write.
        const std::string output =
            ReadLearnerFile(scratch_.string(), raw_name, limits_.file_bytes).bytes.value_or("");
        const StreamedFigures whole = WholeFrames(output);
        const std::string figures = (folder_ / "figures.json").string();
        WriteText(figures, whole.document);
        const int last_whole = whole.frames.empty() ? 0 : whole.frames.back();
        const int next = NextFrame(context_.learner_frames, last_whole);
        // Only the frames written say how far the scene got: a run may end early with any status.
        const bool drew_every_frame = std::includes(whole.frames.begin(), whole.frames.end(),
                                                    context_.frames.begin(), context_.frames.end());
        const int test_number = context_.settings.test_number;
        std::optional<RunEnding> end;  // How the run ended before its last frame.
        if (run.timed_out) {
            row_.status = GradeStatus::kTimedOut;
            end = RunEnding::Said(
                drew_every_frame
                    ? "drew every frame, then did not end within " + Seconds(limits_.seconds)
                    : "did not finish frame " + std::to_string(next) + " within " + Seconds(limits_.seconds));
        } else if (Written(run)) {
            if (!drew_every_frame) {
                row_.status = GradeStatus::kEnded;
                end = RunEnding::EndedEarly(test_number, next, run.status);
            }
        } else if (run.exited && run.status == kDrawsNothingStatus) {
            row_.status = GradeStatus::kDrawsNothing;
            end = RunEnding::DrawsNothing(test_number).WithFrame(next);
        } else if (run.exited && run.status == kSceneEndedStatus) {
            row_.status = GradeStatus::kEnded;
            end = ReportedEnding(output).value_or(RunEnding::Ended(test_number, next));
        } else {
            row_.status = GradeStatus::kStopped;
            const std::string said = LastSnapLine(run_log);
            end = run.exited ? RunEnding::EndedWithStatus(test_number, next, run.status, said)
                             : RunEnding::Stopped(test_number, next, EndWords(run), said);
        }
        const bool reached_end = !end;
        if (end) row_.finding = EndingSentence(*end);
        // The page and the check of the learner's own drawing need nothing of the comparison's: they
        // are made beside it.
        std::future<LearnerPage> page = std::async(
            std::launch::async, [&] { return BuildLearnerPage(figures, whole.frames, page_pictures_); });
        std::future<std::optional<std::string>> other_scene;
        if (reached_end)
            other_scene = std::async(std::launch::async, [&] { return OtherScene(whole.document); });
        Compare(whole.frames.empty() ? "" : figures, pictures, end);
        if (reached_end) CheckOwnDrawing(other_scene.get());
        WritePages(page.get());
        screen.reset();
        RemoveFolder(screen_folder);
    }

    // What the comparison cannot see: solids drawn by another scene's lines, read in the file handed in
    // (the scratch copy is the learner's to change).
    std::optional<std::string> OtherScene(const std::string& figures) const {
        return DrawnByAnotherScene(figures, FileText(*submission_.scene_file), context_.settings.test_number);
    }

    void CheckOwnDrawing(const std::optional<std::string>& other) {
        if (other) {
            row_.status = GradeStatus::kOtherScene;
            row_.finding = *other;
        }
    }

    // The grader's display server for this run, in a folder of the grader's own beside the scratch
    // folders, which the learner's user may pass through but not read.
    std::optional<std::string> StartScreen(std::unique_ptr<ScreenPictures>& screen, fs::path& folder) {
        std::string name = (fs::path(context_.scratch_base) / ".screen.XXXXXX").string();
        if (mkdtemp(name.data()) == nullptr || chmod(name.c_str(), 0711) != 0)
            return "cannot make a folder for the grader's display server in " + context_.scratch_base;
        folder = name;
        screen = std::make_unique<ScreenPictures>(name, (scratch_ / "hand-over").string(), user_,
                                                  context_.learner_frames);
        return screen->Begin();
    }

    // The folder the learner's run writes its pictures in, its own.
    bool MakePictureFolder() {
        const fs::path folder = scratch_ / "pictures";
        std::error_code error;
        if (!fs::create_directory(folder, error)) return false;
        if (user_ >= 0) {
            const auto id = static_cast<uid_t>(user_);
            if (chown(folder.c_str(), id, id) != 0) return false;
        }
        return true;
    }

    void Compare(const std::string& figures, bool pictures, const std::optional<RunEnding>& end) {
        ComparedScenes scenes;
        scenes.test_number = context_.settings.test_number;
        scenes.reference_name = context_.reference_name;
        scenes.options = context_.settings.comparison;
        const fs::path screen(learner_pictures_);
        const PictureFolders folders{screen.parent_path().string(), screen.filename().string(),
                                     context_.reference_pictures};
        // The class's reference, read once; or else (a context made without it) read from its file.
        const ReferenceFigures unkept(context_.reference_figures);
        const ReferenceFigures& reference =
            context_.kept_reference.Path() == context_.reference_figures ? context_.kept_reference : unkept;
        try {
            const FigureComparison comparison = CompareFigures(
                figures, reference, context_.frames, scenes, pictures ? &folders : nullptr, end, "diff.png");
            row_.compared = comparison.compared;
            row_.agree = comparison.agree;
            row_.first_difference = comparison.first_difference;
            row_.first_solid = comparison.first_solid;
            row_.finding_kinds = comparison.finding_kinds;
            WriteText((folder_ / "findings.json").string(), comparison.document);
            WriteText((folder_ / "findings.txt").string(), comparison.text);
            WriteText((folder_ / "compare.html").string(), comparison.page);
            row_.comparison = submission_.learner + "/compare.html";
            if (comparison.diff_picture) WriteDiffPicture(*comparison.diff_picture);
            if (end) return;
            if (comparison.first_difference == 0) {
                row_.status = GradeStatus::kAgrees;
                row_.finding = row_.compared == 1 ? "the frame agrees"
                                                  : "all " + std::to_string(row_.compared) + " frames agree";
            } else {
                row_.status = GradeStatus::kDiffers;
                row_.finding =
                    "frame " + std::to_string(comparison.first_difference) + ": " + comparison.first_finding;
            }
        } catch (const SnapError& error) {
            if (!end) {
                row_.status = GradeStatus::kUnreadable;
                row_.finding = error.what();
            }
        }
    }

    void WriteDiffPicture(const Image& picture) {
        try {
            WritePng((folder_ / "diff.png").string(), picture);
        } catch (const std::runtime_error&) {
            // The pages and the findings say it all; the picture is a help.
        }
    }

    // The learner's report page of the frames their run drew whole, and a small picture of the frame
    // named (or of the page's first frame, when the one named is not on it).
    void WritePages(const LearnerPage& built) {
        if (built.page.empty()) return;
        WriteText((folder_ / "page.html").string(), built.page);
        row_.page = submission_.learner + "/page.html";
        const bool named_shown =
            std::binary_search(built.shown.begin(), built.shown.end(), row_.first_difference);
        const int frame = named_shown ? row_.first_difference : built.shown.front();
        if (WriteLearnerThumbnail(page_pictures_, frame, (folder_ / "thumbnail.gif").string()))
            row_.picture = submission_.learner + "/thumbnail.gif";
    }

    // What the learner reads names none of the grader's folders: their logs, findings and row.
    void HideGraderPaths() {
        FolderNames names{{context_.recipe.source_directory, ""},
                          {context_.recipe.binary_directory, "<build>"},
                          {scratch_.string(), "<scratch>"},
                          {context_.scratch_base, "<grader>"},
                          {folder_.string(), "."},
                          {context_.settings.out, "<out>"},
                          {fs::absolute(context_.settings.out).string(), "<out>"}};
        if (submission_.scene_file)
            names.emplace_back(fs::absolute(*submission_.scene_file).parent_path().string(), "<handed-in>");
        for (const std::string& hidden : context_.hidden) names.emplace_back(hidden, "<reference>");
        for (const char* log : {"build.log", "run.log", "findings.txt", "findings.json"}) {
            const fs::path path = folder_ / log;
            std::error_code error;
            if (!fs::is_regular_file(path, error)) continue;
            WriteText(path.string(), WithoutGraderPaths(FileText(path.string()), names));
        }
        row_.build_error = WithoutGraderPaths(row_.build_error, names);
        row_.finding = WithoutGraderPaths(row_.finding, names);
    }

    GradeRow Finish() {
        HideGraderPaths();
        row_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        if (row_.page.empty() && fs::exists(folder_ / "findings.txt"))
            row_.page = submission_.learner + "/findings.txt";
        // A grade the grader could not finish is kept for the tables, never as current: it is made again.
        const bool finished = row_.status != GradeStatus::kNotGraded;
        WriteGrade(folder_.string(), finished ? SubmissionFingerprint(context_, submission_) : "", row_);
        return row_;
    }

    const GradeContext& context_;
    const Submission& submission_;
    int user_;
    fs::path folder_;
    fs::path scratch_;
    std::string program_;
    bool mounted_ = false;
    std::vector<std::string> sockets_;  // The display's socket, while the run that draws on it runs.
    std::string learner_pictures_;      // The pictures compared: the screen's, as the grader took them.
    PagePictures page_pictures_;        // The pictures of the page: the screen's, or else the run's.
    ProcessLimits limits_;
    GradeRow row_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

}  // namespace

std::vector<std::string> LearnersReadOnly(const BuildRecipe& recipe) {
    return {recipe.source_directory + "/src", recipe.binary_directory};
}

GradeRow GradeLearner(const GradeContext& context, const Submission& submission, int user) {
    return LearnerGrading(context, submission, user).Grade();
}

std::string SubmissionFingerprint(const GradeContext& context, const Submission& submission) {
    Fingerprint fingerprint;
    fingerprint.Add(context.fingerprint);
    fingerprint.Add(SceneFileBytes(submission).value_or("none"));
    return fingerprint.Hex();
}

bool GradeIsCurrent(const GradeContext& context, const Submission& submission) {
    std::ifstream file(fs::path(context.settings.out) / submission.learner / "grade.json");
    if (!file) return false;
    const nlohmann::json grade = nlohmann::json::parse(file, nullptr, false);
    if (!grade.is_object() || !grade.contains("fingerprint") || !grade.contains("row")) return false;
    return grade["fingerprint"] == SubmissionFingerprint(context, submission) &&
           RowFromJson(grade["row"]).has_value();
}
