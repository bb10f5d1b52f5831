#include "grade/grade_class.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <limits>
#include <numeric>
#include <set>
#include <system_error>
#include <thread>

#include "grade/class_page.h"
#include "grade/class_selection.h"
#include "grade/class_tables.h"
#include "grade/fingerprint.h"
#include "grade/grade_file.h"
#include "grade/grade_learner.h"
#include "grade/grading_fingerprint.h"
#include "grade/learner_folders.h"
#include "grade/learner_users.h"
#include "grade/limited_process.h"
#include "grade/run_folder.h"
#include "grade/sandbox.h"
#include "grade/scratch_space.h"
#include "grade/stop_signals.h"
#include "grade/submission.h"
#include "grade/whole_file.h"
#include "snap/comparison/saved_figures.h"
#include "snap/output/snap_error.h"
#include "snap/page/base64.h"
#include "tovrel_version.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDefaultSceneFrames = 360;
constexpr unsigned long long kSandboxTmpBytes = 256ULL << 20;  // In memory: the scene's temporary files.

struct CannotGrade {
    int status;
    std::string line;
};

bool RunningAsRoot() { return geteuid() == 0; }

int WorkerUser(int worker) { return RunningAsRoot() ? kFirstLearnerUser + worker : -1; }

// A learner's sandbox must see the build: as root, learners run as users of their own, who reach it
// only through folders open to others. Said once here, not once a learner as "does not compile".
void RefuseUnseenBuild(const BuildRecipe& recipe) {
    const std::vector<std::string> folders = LearnersReadOnly(recipe);
    for (const std::string& folder : folders) {
        if (const std::optional<std::string> closed =
                RunningAsRoot() ? ClosedToOthers(folder) : std::nullopt) {
            throw CannotGrade{kGradeCannotRunStatus,
                              "learners' code runs as user " + std::to_string(kFirstLearnerUser) +
                                  " and up, who cannot reach " + folder + ": " + *closed +
                                  " is closed to other users (open it with chmod o+rx, or grade with a "
                                  "build in a folder others can read)"};
        }
    }
    if (const std::optional<std::string> problem = SandboxProblem(WorkerUser(0), folders)) {
        throw CannotGrade{kGradeCannotRunStatus,
                          "cannot make a sandbox that sees the build (" + *problem +
                              "); --no-sandbox grades without one, for trusted code only"};
    }
}

// The folder with every link and "..", and any last '/', taken away; it need not exist.
fs::path CanonicalFolder(const std::string& path) {
    std::error_code error;
    fs::path folder = fs::weakly_canonical(fs::absolute(path, error), error);
    if (!folder.has_filename()) folder = folder.parent_path();
    return folder;
}

// Learners' sandboxes see the sources' src/ and the build: an output folder there would show a later
// learner an earlier one's comparison page, which holds the reference's figures.
void RefuseOutSeenByLearners(const std::string& out, const std::vector<std::string>& seen) {
    const fs::path folder = CanonicalFolder(out);
    for (const std::string& path : seen) {
        const fs::path shown = CanonicalFolder(path);
        const auto [inside, rest] = std::mismatch(shown.begin(), shown.end(), folder.begin(), folder.end());
        if (inside == shown.end()) {
            throw CannotGrade{kGradeBadInputStatus, "--out " + out + " lies in " + shown.string() +
                                                        ", which learners' code can read: grade into a "
                                                        "folder outside the build and the sources' src/"};
        }
    }
}

// The teacher's permissions hold: a folder they made read-only is not written, though the grader's own
// user namespace could override them on the teacher's own files.
void RefuseUnwritableOut(const std::string& out) {
    if (access(out.c_str(), W_OK | X_OK) != 0) {
        throw CannotGrade{kGradeCannotRunStatus,
                          "cannot write into the output folder " + out + ": " + std::strerror(errno)};
    }
}

std::string TemporaryBase() {
    // A learner's own user id must reach its scratch folder: as root, through /tmp, open to all.
    if (RunningAsRoot()) return "/tmp";
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// The frames of a rising list as a range a run can write: first to last, by their common step.
FrameRange CoveringRange(const std::vector<int>& frames) {
    FrameRange range{frames.front(), frames.back(), 1};
    int step = 0;
    for (std::size_t index = 1; index < frames.size(); ++index)
        step = std::gcd(step, frames[index] - frames[index - 1]);
    if (step > 0) range.step = step;
    return range;
}

std::vector<int> RangeFrames(const FrameRange& range) {
    std::vector<int> frames;
    frames.reserve(static_cast<std::size_t>(range.Count()));
    for (int index = 0; index < range.Count(); ++index) frames.push_back(range.At(index));
    return frames;
}

std::string RangeText(const FrameRange& range) {
    return std::to_string(range.first) + ":" + std::to_string(range.last) + ":" + std::to_string(range.step);
}

// The reference's figures, drawn by the build's own tovrel-snap (never a learner's) or read from the
// file named, and the frames they are compared over.
void PrepareReference(GradeContext& context, const std::string& folder) {
    const GradeSettings& settings = context.settings;
    if (settings.against_scene) {
        const FrameRange range = settings.frames.value_or(FrameRange{1, kDefaultSceneFrames, 1});
        context.reference_figures = folder + "/reference.json";
        context.reference_name = "scene " + std::to_string(*settings.against_scene);
        const std::string log = folder + "/reference.log";
        const std::string pictures = folder + "/reference-pictures";
        std::error_code made;
        fs::create_directory(pictures, made);
        ProcessLimits limits;
        limits.seconds = settings.timeout;
        // The reference's pictures too, drawn once for every learner: their pixels are compared with it.
        // One frame more than compared, which a learner's scene one frame ahead matches at the last.
        FrameRange drawn = range;
        if (range.step == 1 && range.last < std::numeric_limits<int>::max()) drawn.last += 1;
        const ProcessEnd end =
            RunLimited({context.recipe.snap, std::to_string(*settings.against_scene), "--explain", "--frames",
                        RangeText(drawn), "--json", "--quiet", "--pictures", pictures},
                       context.reference_figures, log, limits);
        if (!end.exited || (end.status != 0 && end.status != 3)) {
            std::ifstream said(log);
            std::string line;
            std::getline(said, line);
            throw CannotGrade{kGradeCannotRunStatus,
                              "cannot draw the reference, " + context.reference_name + ": " +
                                  (end.timed_out ? "it did not finish in time" : line)};
        }
        context.frames = RangeFrames(range);
        context.learner_frames = range;
        context.reference_pictures = pictures;
        return;
    }
    context.reference_figures = settings.against_file;
    context.reference_name = fs::path(settings.against_file).filename().string();
    try {
        const SavedFigures saved(settings.against_file);
        const std::vector<int>& held = saved.Frames();
        if (settings.frames) {
            for (const int frame : RangeFrames(*settings.frames)) {
                if (!std::binary_search(held.begin(), held.end(), frame)) {
                    throw CannotGrade{kGradeBadInputStatus,
                                      settings.against_file + ": no frame " + std::to_string(frame)};
                }
            }
            context.frames = RangeFrames(*settings.frames);
        } else {
            context.frames = held;
        }
    } catch (const SnapError& error) {
        throw CannotGrade{kGradeBadInputStatus, error.what()};
    }
    context.learner_frames = CoveringRange(context.frames);
    std::error_code error;
    const fs::path canonical = fs::canonical(settings.against_file, error);
    if (!error) context.hidden.push_back(canonical.string());
}

// The names in `out` that a learner's folder cannot take: the class's outputs, and the folders learners'
// sandboxes see (--out the tree the build is in: a learner named "build" would write into the build).
std::function<bool(const std::string&)> TakenNames(const std::string& out,
                                                   const std::vector<std::string>& seen) {
    std::set<std::string> names;
    const fs::path folder = CanonicalFolder(out);
    for (const std::string& path : seen) {
        const fs::path shown = CanonicalFolder(path);
        if (shown.parent_path() == folder) names.insert(shown.filename().string());
    }
    return [names](const std::string& name) { return IsClassOutputName(name) || names.count(name) > 0; };
}

// The submissions, each with a folder of its own (LearnerFolders).
std::vector<Submission> FindSubmissions(const GradeSettings& settings, const std::vector<std::string>& seen) {
    std::vector<Submission> found;
    std::vector<std::string> names;
    for (const std::string& path : settings.submissions) {
        found.push_back(FindSubmission(path));
        names.push_back(found.back().learner);
    }
    const std::vector<std::string> folders = LearnerFolders(names, TakenNames(settings.out, seen));
    for (std::size_t index = 0; index < found.size(); ++index) found[index].learner = folders[index];
    if (!settings.only.empty()) {
        found.erase(
            std::remove_if(found.begin(), found.end(),
                           [&](const Submission& submission) { return submission.learner != settings.only; }),
            found.end());
        if (found.empty())
            throw CannotGrade{kGradeBadInputStatus, "--only " + settings.only + ": no such submission"};
    }
    return found;
}

// A row for a learner that was not graded, saying why.
GradeRow NotGraded(const GradeContext& context, const std::string& learner, const std::string& why) {
    GradeRow row;
    row.learner = learner;
    row.frames = static_cast<int>(context.frames.size());
    row.status = GradeStatus::kNotGraded;
    row.finding = why;
    return row;
}

// A learner's folder the teacher made read-only is not written. access() checks the real user's
// permissions, without the capabilities of the grader's own user namespace.
std::optional<std::string> UnwritableFolder(const fs::path& folder) {
    if (access(folder.c_str(), F_OK) != 0 || access(folder.c_str(), W_OK | X_OK) == 0) return std::nullopt;
    return "cannot write its folder " + folder.string() + ": " + std::strerror(errno) +
           "; its grade is left as it was";
}

// One learner's row: the grade kept in their folder when it is current, or graded now. Whatever goes
// wrong while they are graded is their row alone.
GradeRow GradeOne(const GradeContext& context, const Submission& submission, int worker) {
    const fs::path folder = fs::path(context.settings.out) / submission.learner;
    try {
        if (GradeIsCurrent(context, submission)) {
            std::ifstream file(folder / "grade.json");
            const nlohmann::json grade = nlohmann::json::parse(file, nullptr, false);
            return *RowFromJson(grade["row"]);
        }
        if (const std::optional<std::string> problem = UnwritableFolder(folder))
            return NotGraded(context, submission.learner, *problem);
        const LearnerUser user(RunningAsRoot(), worker);
        return GradeLearner(context, submission, user.Id());
    } catch (const std::exception& failure) {
        return NotGraded(context, submission.learner, std::string("the grader stopped: ") + failure.what());
    }
}

std::vector<GradeRow> GradeAll(const GradeContext& context, const std::vector<Submission>& submissions) {
    std::vector<GradeRow> rows(submissions.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&](int worker) {
        for (std::size_t index = next++; index < submissions.size() && StopSignal() == 0; index = next++)
            rows[index] = GradeOne(context, submissions[index], worker);
    };
    const int workers =
        std::max(1, std::min<int>(context.settings.jobs, static_cast<int>(submissions.size())));
    std::vector<std::thread> threads;
    for (int worker = 1; worker < workers; ++worker) threads.emplace_back(work, worker);
    work(0);
    for (std::thread& thread : threads) thread.join();
    return rows;
}

// The rows kept in the learners' folders of `out`, by learner.
std::vector<GradeRow> CollectRows(const std::string& out) {
    std::vector<GradeRow> rows;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(out, error)) {
        const std::string name = entry.path().filename().string();
        if (!IsUsableLearnerName(name) || !entry.is_directory(error)) continue;
        std::ifstream file(entry.path() / "grade.json");
        if (!file) continue;
        const nlohmann::json grade = nlohmann::json::parse(file, nullptr, false);
        if (!grade.is_object() || !grade.contains("row")) continue;
        if (std::optional<GradeRow> row = RowFromJson(grade["row"])) rows.push_back(*row);
    }
    return rows;
}

std::string Thumbnail(const std::string& out, const GradeRow& row) {
    if (row.picture.empty()) return "";
    const std::string bytes = FileText(out + "/" + row.picture);
    if (bytes.empty()) return "";
    return "data:image/gif;base64," + Base64(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

void WriteWhole(const std::string& path, const std::string& text) {
    if (const std::optional<std::string> failure = WriteFileWhole(path, text))
        throw CannotGrade{kGradeCannotRunStatus, "cannot write " + path + ": " + *failure};
}

void WriteClass(const std::string& out, std::vector<GradeRow> rows) {
    std::sort(rows.begin(), rows.end(),
              [](const GradeRow& a, const GradeRow& b) { return a.learner < b.learner; });
    std::vector<std::string> thumbnails;
    thumbnails.reserve(rows.size());
    for (const GradeRow& row : rows) thumbnails.push_back(Thumbnail(out, row));
    WriteWhole(out + "/grades.csv", GradesCsv(rows));
    WriteWhole(out + "/grades.json", GradesJson(rows));
    WriteWhole(out + "/junit.xml", GradesJunit(rows, "tovrel-grade"));
    WriteWhole(out + "/index.html", ClassPage(rows, thumbnails, "Grades"));
}

std::string Summary(const std::vector<GradeRow>& rows, const std::string& out) {
    const auto passed =
        std::count_if(rows.begin(), rows.end(), [](const GradeRow& row) { return row.Passed(); });
    return std::to_string(rows.size()) + (rows.size() == 1 ? " submission" : " submissions") + " graded, " +
           std::to_string(passed) + " agree in every frame: " + out + "/index.html\n";
}

RunFolder MakeRunFolder() {
    try {
        return RunFolder(TemporaryBase());
    } catch (const std::runtime_error& failure) {
        throw CannotGrade{kGradeCannotRunStatus, failure.what()};
    }
}

// The page and tables from the learners' folders; those with no whole grade (stopped, killed, never
// run) have a row saying so and are named, so that a class with a learner missing never passes unseen.
int Collect(const GradeSettings& settings, const std::vector<std::string>& seen, std::ostream& out,
            std::ostream& error) {
    std::vector<std::string> expected;
    for (const Submission& submission : FindSubmissions(settings, seen))
        expected.push_back(submission.learner);
    std::vector<GradeRow> rows = CollectRows(settings.out);
    const std::vector<std::string> ungraded = UngradedLearners(settings.out, expected);
    AddUngradedRows(rows, ungraded);
    WriteClass(settings.out, rows);
    out << Summary(rows, settings.out);
    if (ungraded.empty()) return 0;
    std::string names;
    for (const std::string& learner : ungraded) names += (names.empty() ? "" : ", ") + learner;
    error << "tovrel-grade: " << ungraded.size() << (ungraded.size() == 1 ? " learner" : " learners")
          << " not graded (stopped, killed or never run; grade again): " << names << std::endl;
    return kGradeUngradedStatus;
}

}  // namespace

int GradeClass(const GradeSettings& settings, std::ostream& out, std::ostream& error) {
    try {
        const std::string build = settings.build.empty() ? TOVREL_GRADE_DEFAULT_BUILD : settings.build;
        std::string reason;
        // --collect reads the build only for the folder names it takes, and goes on without it.
        const std::optional<BuildRecipe> recipe = ReadBuildRecipe(build, &reason);
        if (!settings.collect && !recipe) throw CannotGrade{kGradeCannotRunStatus, reason};
        const std::vector<std::string> seen = recipe ? LearnersReadOnly(*recipe) : std::vector<std::string>{};
        if (recipe) RefuseOutSeenByLearners(settings.out, seen);
        std::error_code made;
        fs::create_directories(settings.out, made);
        if (!fs::is_directory(settings.out, made)) {
            throw CannotGrade{kGradeCannotRunStatus, "cannot make the output folder " + settings.out};
        }
        RefuseUnwritableOut(settings.out);
        if (settings.collect) return Collect(settings, seen, out, error);
        GradeContext context;
        context.settings = settings;
        context.recipe = *recipe;
        // Before any thread: a namespace is entered by the whole process only while it has one.
        const std::optional<std::string> no_bound = EnterOwnMounts();
        if (no_bound && settings.sandbox) {
            throw CannotGrade{kGradeCannotRunStatus,
                              "cannot bound the learners' scratch folders here (" + *no_bound +
                                  "); --no-sandbox grades without it, for trusted code only"};
        }
        if (!no_bound) context.scratch_bytes = kScratchBytes;
        if (settings.sandbox) {
            if (const std::optional<std::string> problem = SandboxProblem(WorkerUser(0), {})) {
                throw CannotGrade{kGradeCannotRunStatus,
                                  "cannot make a sandbox here (" + *problem +
                                      "); --no-sandbox grades without one, for trusted code only"};
            }
        }
        if (settings.sandbox && SandboxSizesTmp()) context.tmp_bytes = kSandboxTmpBytes;
        std::vector<Submission> submissions = FindSubmissions(settings, seen);
        if (settings.index && !KeepIndexed(submissions, *settings.index)) {
            error << "tovrel-grade: " << PastTheEndLine(*settings.index, submissions.size()) << std::endl;
            return kGradePastTheEndStatus;
        }
        if (const std::optional<std::string> problem = RunningAsRoot() ? LearnerUsersProblem() : std::nullopt)
            throw CannotGrade{kGradeCannotRunStatus, "cannot give learners users of their own: " + *problem};
        const RunFolder temporary = MakeRunFolder();
        context.scratch_base = temporary.Path();
        PrepareReference(context, temporary.ReferenceFolder());
        if (StopSignal() != 0) return kGradeCannotRunStatus;
        context.fingerprint = GradingFingerprint(context, build);
        if (settings.sandbox) RefuseUnseenBuild(context.recipe);
        const std::vector<GradeRow> rows = GradeAll(context, submissions);
        if (StopSignal() != 0) return kGradeCannotRunStatus;  // Only a whole class writes the tables.
        if (!settings.only.empty() || settings.index) {
            out << rows.front().learner << ": " << rows.front().status << ": " << rows.front().finding
                << "\n";
            return 0;
        }
        WriteClass(settings.out, rows);
        out << Summary(rows, settings.out);
        return 0;
    } catch (const CannotGrade& cannot) {
        error << "tovrel-grade: " << cannot.line << std::endl;
        return cannot.status;
    }
}
