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

#include "exit_status.h"
#include "grade/outputs/class_page.h"
#include "grade/class/class_selection.h"
#include "grade/outputs/class_tables.h"
#include "grade/outputs/fingerprint.h"
#include "grade/outputs/grade_file.h"
#include "grade/learner/grade_learner.h"
#include "grade/learner/grading_fingerprint.h"
#include "grade/class/learner_folders.h"
#include "grade/isolation/learner_users.h"
#include "grade/isolation/limited_process.h"
#include "grade/isolation/run_folder.h"
#include "grade/isolation/sandbox.h"
#include "grade/isolation/scratch_space.h"
#include "grade/isolation/stop_signals.h"
#include "grade/class/submission.h"
#include "grade/outputs/whole_file.h"
#include "grade/class/folder_owner.h"
#include "snap/command_line/quoted_text.h"
#include "snap/comparison/saved_figures.h"
#include "snap/output/snap_error.h"
#include "snap/page/base64.h"
#include "snap/report/report_text.h"
#include "tovrel_version.h"

namespace fs = std::filesystem;

namespace {

constexpr int kDefaultSceneFrames = 360;
constexpr unsigned long long kSandboxTmpBytes = 256ULL << 20;  // In memory: the scene's temporary files.

// Ends the whole grading: GradeClass prints the line and returns the status. It must not be thrown
// from GradeAll's work, since an exception that leaves a thread's function ends the program.
struct CannotGrade {
    int status;
    std::string line;
};

bool RunningAsRoot() { return geteuid() == 0; }

// Each worker has its own user, so learners graded at the same time run as different ones: as
// root, worker 2 gives 60002. Without root there is no other user to switch to, and -1 says so.
int WorkerUser(int worker) { return RunningAsRoot() ? kFirstLearnerUser + worker : -1; }

// A learner's sandbox must see the build: as root, learners run as users of their own, who reach it
// only through folders open to others. Said once here, not once a learner as "does not compile".
void RefuseUnseenBuild(const BuildRecipe& recipe) {
    const std::vector<std::string> folders = LearnersReadOnly(recipe);
    for (const std::string& folder : folders) {
        if (const std::optional<std::string> closed =
                RunningAsRoot() ? ClosedToOthers(folder) : std::nullopt) {
            throw CannotGrade{kCannotRunStatus,
                              "learners' code runs as user " + std::to_string(kFirstLearnerUser) +
                                  " and up, who cannot reach " + QuotedInput(folder) + ": " +
                                  QuotedInput(*closed) +
                                  " is closed to other users (open it with chmod o+rx, or grade with a "
                                  "build in a folder others can read)"};
        }
    }
    if (const std::optional<std::string> problem = SandboxProblem(WorkerUser(0), folders)) {
        throw CannotGrade{kCannotRunStatus, "cannot make a sandbox that sees the build (" + *problem +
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
            throw CannotGrade{kBadInputStatus, "--out " + QuotedInput(out) + " lies in " +
                                                   QuotedInput(shown.string()) +
                                                   ", which learners' code can read: grade into a "
                                                   "folder outside the build and the sources' src/"};
        }
    }
}

// The teacher's permissions hold: a folder they made read-only is not written, though the grader's own
// user namespace could override them on the teacher's own files.
void RefuseUnwritableOut(const std::string& out) {
    if (access(out.c_str(), W_OK | X_OK) != 0) {
        throw CannotGrade{kCannotRunStatus, "cannot write into the output folder " + QuotedInput(out) + ": " +
                                                std::strerror(errno)};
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
    // Needs at least one frame. The step is the greatest common divisor of the gaps, starting from
    // 0 because gcd(0, n) is n: frames 10, 30 and 60 have gaps 20 and 30, so the range is
    // 10:60:10. It also covers 20, 40 and 50, which CompareFigures leaves out. A single frame
    // leaves 0 here, and the range keeps its step of 1.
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
    if (settings.comparison.against_scene) {
        const FrameRange range = settings.frames.value_or(FrameRange{1, kDefaultSceneFrames, 1});
        context.reference_figures = folder + "/reference.json";
        context.reference_name = "scene " + std::to_string(*settings.comparison.against_scene);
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
            RunLimited({context.recipe.snap, std::to_string(*settings.comparison.against_scene), "--explain",
                        "--frames", RangeText(drawn), "--json", "--quiet", "--pictures", pictures},
                       context.reference_figures, log, limits);
        if (!end.exited || (end.status != 0 && end.status != kFoundFaultStatus)) {
            std::ifstream said(log);
            std::string line;
            std::getline(said, line);
            throw CannotGrade{kCannotRunStatus, "cannot draw the reference, " + context.reference_name +
                                                    ": " +
                                                    (end.timed_out ? "it did not finish in time" : line)};
        }
        context.frames = RangeFrames(range);
        context.learner_frames = range;
        context.reference_pictures = pictures;
        context.kept_reference = ReferenceFigures(context.reference_figures);
        try {
            context.kept_reference.Keep();
        } catch (const SnapError&) {
            // Not kept: each learner's comparison reads it again and says what is wrong with it.
        }
        return;
    }
    context.reference_figures = settings.comparison.against_file;
    context.reference_name = fs::path(settings.comparison.against_file).filename().string();
    try {
        const SavedFigures saved(settings.comparison.against_file);
        const std::vector<int>& held = saved.Frames();
        if (settings.frames) {
            for (const int frame : RangeFrames(*settings.frames)) {
                if (!std::binary_search(held.begin(), held.end(), frame)) {
                    throw CannotGrade{kBadInputStatus, QuotedInput(settings.comparison.against_file) +
                                                           ": no frame " + std::to_string(frame)};
                }
            }
            context.frames = RangeFrames(*settings.frames);
        } else {
            context.frames = held;
        }
        context.kept_reference = ReferenceFigures(context.reference_figures);
        context.kept_reference.Keep(saved);
    } catch (const SnapError& error) {
        throw CannotGrade{kBadInputStatus, error.what()};
    }
    context.learner_frames = CoveringRange(context.frames);
    std::error_code error;
    const fs::path canonical = fs::canonical(settings.comparison.against_file, error);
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

// The submissions, each with a folder of its own (LearnerFolder): two whose names make one folder are
// refused in one line that names both, rather than told apart by the order they are named in.
std::vector<Submission> FindSubmissions(const GradeSettings& settings, const std::vector<std::string>& seen) {
    const std::function<bool(const std::string&)> taken = TakenNames(settings.out, seen);
    std::vector<Submission> found;
    std::vector<std::string> folders;
    for (const std::string& path : settings.submissions) {
        found.push_back(FindSubmission(path));
        found.back().learner = LearnerFolder(found.back().name, taken);
        folders.push_back(found.back().learner);
    }
    if (const auto shared = FirstSharedFolder(folders)) {
        const Submission& first = found[shared->first];
        const Submission& second = found[shared->second];
        throw CannotGrade{kBadInputStatus, QuotedInput(first.handed_in) + " and " +
                                               QuotedInput(second.handed_in) + " would share the folder " +
                                               QuotedInput(second.learner) + ": rename one of them"};
    }
    return found;
}

// The line that refuses to grade `submission` into a folder kept for the learner `owner`.
std::string FolderOfAnotherLine(const fs::path& folder, const std::string& owner,
                                const Submission& submission) {
    return QuotedInput(folder.string()) + " is the folder of " + ShownText(owner) + ": " +
           ShownText(submission.name) + " (" + QuotedInput(submission.handed_in) +
           ") would share it; rename one of them, or move the folder away";
}

// The folders of `out` already kept for another learner than the one a submission would be graded
// in (also ignoring case) are refused before anything is written: a run of one learner never writes
// over the grade another run made.
void RefuseFoldersOfOthers(const std::string& out, const std::vector<Submission>& submissions) {
    std::vector<fs::path> folders;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(out, error)) {
        if (fs::is_directory(entry.symlink_status(error))) folders.push_back(entry.path());
    }
    for (const Submission& submission : submissions) {
        for (const fs::path& folder : folders) {
            if (!SameFolder(folder.filename().string(), submission.learner)) continue;
            const std::optional<std::string> owner = FolderOwner(folder.string());
            if (owner && *owner != submission.name)
                throw CannotGrade{kBadInputStatus, FolderOfAnotherLine(folder, *owner, submission)};
        }
    }
}

// Keeps each learner's name in their folder, as the last step before grading: another run that took
// one of these folders since is refused alike.
void ClaimFolders(const std::string& out, const std::vector<Submission>& submissions) {
    for (const Submission& submission : submissions) {
        const fs::path folder = fs::path(out) / submission.learner;
        if (const std::optional<std::string> owner = ClaimFolder(folder.string(), submission.name))
            throw CannotGrade{kBadInputStatus, FolderOfAnotherLine(folder, *owner, submission)};
    }
}

// A row for a learner that was not graded, saying why.
GradeRow NotGraded(const GradeContext& context, const Submission& submission, const std::string& why) {
    GradeRow row;
    row.learner = submission.learner;
    row.handed_in = ShownText(submission.handed_in);
    row.frames = static_cast<int>(context.frames.size());
    row.status = GradeStatus::kNotGraded;
    row.finding = why;
    return row;
}

// A learner's folder the teacher made read-only is not written. access() checks the real user's
// permissions, without the capabilities of the grader's own user namespace.
std::optional<std::string> UnwritableFolder(const fs::path& folder) {
    if (access(folder.c_str(), F_OK) != 0 || access(folder.c_str(), W_OK | X_OK) == 0) return std::nullopt;
    return "cannot write its folder " + QuotedInput(folder.string()) + ": " + std::strerror(errno) +
           "; its grade is left as it was";
}

// A grade kept from before, with the path it was handed in by now (its folder keeps the name alone).
GradeRow KeptRow(const Submission& submission, GradeRow row) {
    row.handed_in = ShownText(submission.handed_in);
    return row;
}

// One learner's row: the grade kept in their folder when it is current, or graded now. Whatever goes
// wrong while they are graded is their row alone.
GradeRow GradeOne(const GradeContext& context, const Submission& submission, int worker) {
    const fs::path folder = fs::path(context.settings.out) / submission.learner;
    try {
        if (GradeIsCurrent(context, submission)) {
            std::ifstream file(folder / "grade.json");
            const nlohmann::json grade = nlohmann::json::parse(file, nullptr, false);
            return KeptRow(submission, *RowFromGradeFile(grade));
        }
        if (const std::optional<std::string> problem = UnwritableFolder(folder))
            return NotGraded(context, submission, *problem);
        const LearnerUser user(RunningAsRoot(), worker);
        return GradeLearner(context, submission, user.Id());
    } catch (const std::exception& failure) {
        return NotGraded(context, submission, std::string("the grader stopped: ") + failure.what());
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
        if (std::optional<GradeRow> row = RowFromGradeFile(grade)) rows.push_back(*row);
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
        throw CannotGrade{kCannotRunStatus, "cannot write " + QuotedInput(path) + ": " + *failure};
}

void WriteClass(const std::string& out, std::vector<GradeRow> rows) {
    // Sorted before the thumbnails are made, because ClassPage matches the two lists by index. The
    // rows come by value for this, leaving the caller's order alone.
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
    return Plural(rows.size(), "submission", "submissions") + " graded, " + std::to_string(passed) +
           " agree in every frame: " + QuotedInput(out + "/index.html") + "\n";
}

RunFolder MakeRunFolder() {
    try {
        return RunFolder(TemporaryBase());
    } catch (const std::runtime_error& failure) {
        throw CannotGrade{kCannotRunStatus, failure.what()};
    }
}

// The learners of a --collect: those of the list when one is given, whose folders must be theirs
// (the list is the class: a learner taken off it is not shown); otherwise every folder in `out` now.
std::map<std::string, Submission> CollectedLearners(const GradeSettings& settings,
                                                    const std::vector<std::string>& seen) {
    std::map<std::string, Submission> learners;
    if (!settings.list_file.empty()) {
        const std::vector<Submission> listed = FindSubmissions(settings, seen);
        RefuseFoldersOfOthers(settings.out, listed);
        for (const Submission& submission : listed) learners.emplace(submission.learner, submission);
        return learners;
    }
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(settings.out, error)) {
        const std::string name = entry.path().filename().string();
        if (!IsUsableLearnerName(name) || !fs::is_directory(entry.symlink_status(error))) continue;
        Submission found;
        found.learner = name;
        learners.emplace(name, found);
    }
    return learners;
}

// The page and tables from the learners' folders; those with no whole grade (stopped, killed, never
// run) have a row saying so and are named, so that a class with a learner missing never passes unseen.
int Collect(const GradeSettings& settings, const std::vector<std::string>& seen, std::ostream& out,
            std::ostream& error) {
    const std::map<std::string, Submission> learners = CollectedLearners(settings, seen);
    std::vector<std::string> expected;
    expected.reserve(learners.size());
    for (const auto& [learner, submission] : learners) expected.push_back(learner);
    std::vector<GradeRow> rows = CollectRows(settings.out);
    const auto outside = [&](const GradeRow& row) { return learners.count(row.learner) == 0; };
    rows.erase(std::remove_if(rows.begin(), rows.end(), outside), rows.end());
    std::vector<std::string> ungraded = UngradedLearners(settings.out, expected);
    ungraded.erase(std::remove_if(ungraded.begin(), ungraded.end(),
                                  [&](const std::string& learner) { return learners.count(learner) == 0; }),
                   ungraded.end());
    AddUngradedRows(rows, ungraded);
    for (GradeRow& row : rows) {
        // A listed learner's path is the list's; the folder keeps the name handed in alone.
        const std::string& listed = learners.at(row.learner).handed_in;
        if (!listed.empty()) row.handed_in = ShownText(listed);
    }
    WriteClass(settings.out, rows);
    out << Summary(rows, settings.out);
    if (ungraded.empty()) return 0;
    std::string names;
    for (const std::string& learner : ungraded) names += (names.empty() ? "" : ", ") + learner;
    error << "tovrel-grade: " << Plural(ungraded.size(), "learner", "learners")
          << " not graded (stopped, killed or never run; grade again): " << names << std::endl;
    return kUngradedStatus;
}

}  // namespace

int GradeClass(const GradeSettings& settings, std::ostream& out, std::ostream& error) {
    try {
        const std::string build = settings.build.empty() ? TOVREL_GRADE_DEFAULT_BUILD : settings.build;
        std::string reason;
        // --collect reads the build only for the folder names it takes, and goes on without it.
        const std::optional<BuildRecipe> recipe = ReadBuildRecipe(build, &reason);
        if (!settings.collect && !recipe) throw CannotGrade{kCannotRunStatus, reason};
        const std::vector<std::string> seen = recipe ? LearnersReadOnly(*recipe) : std::vector<std::string>{};
        if (recipe) RefuseOutSeenByLearners(settings.out, seen);
        std::error_code made;
        fs::create_directories(settings.out, made);
        if (!fs::is_directory(settings.out, made)) {
            throw CannotGrade{kCannotRunStatus, "cannot make the output folder " + QuotedInput(settings.out)};
        }
        RefuseUnwritableOut(settings.out);
        if (settings.collect) return Collect(settings, seen, out, error);
        GradeContext context;
        context.settings = settings;
        context.recipe = *recipe;
        // Before any thread: a namespace is entered by the whole process only while it has one.
        const std::optional<std::string> no_bound = EnterOwnMounts();
        if (no_bound && settings.sandbox) {
            throw CannotGrade{kCannotRunStatus,
                              "cannot bound the learners' scratch folders here (" + *no_bound +
                                  "); --no-sandbox grades without it, for trusted code only"};
        }
        if (!no_bound) context.scratch_bytes = kScratchBytes;
        if (settings.sandbox) {
            if (const std::optional<std::string> problem = SandboxProblem(WorkerUser(0), {})) {
                throw CannotGrade{kCannotRunStatus,
                                  "cannot make a sandbox here (" + *problem +
                                      "); --no-sandbox grades without one, for trusted code only"};
            }
        }
        if (settings.sandbox && SandboxSizesTmp()) context.tmp_bytes = kSandboxTmpBytes;
        std::vector<Submission> submissions = FindSubmissions(settings, seen);
        if (settings.index && !KeepIndexed(submissions, *settings.index)) {
            error << "tovrel-grade: " << PastTheEndLine(*settings.index, submissions.size()) << std::endl;
            return kPastTheEndStatus;
        }
        if (!settings.only.empty()) {
            if (const std::optional<std::string> refused = KeepOnly(submissions, settings.only))
                throw CannotGrade{kBadInputStatus, *refused};
        }
        RefuseFoldersOfOthers(settings.out, submissions);
        if (const std::optional<std::string> problem = RunningAsRoot() ? LearnerUsersProblem() : std::nullopt)
            throw CannotGrade{kCannotRunStatus, "cannot give learners users of their own: " + *problem};
        const RunFolder temporary = MakeRunFolder();
        context.scratch_base = temporary.Path();
        PrepareReference(context, temporary.ReferenceFolder());
        if (StopSignal() != 0) return kCannotRunStatus;
        context.fingerprint = GradingFingerprint(context, build);
        if (settings.sandbox) RefuseUnseenBuild(context.recipe);
        ClaimFolders(settings.out, submissions);
        const std::vector<GradeRow> rows = GradeAll(context, submissions);
        if (StopSignal() != 0) return kCannotRunStatus;  // Only a whole class writes the tables.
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
