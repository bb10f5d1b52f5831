/*
 * Writes a learner's grade.json and finds the learners of an output folder who have no complete
 * one. A grade counts as whole when it parses, has a fingerprint that is not empty and a row
 * RowFromJson accepts. WriteGrade clears the fingerprint after a stop signal, so UngradedLearners
 * later names that learner, and AddUngradedRows gives a row to those the tables lack.
 */
#include "grade/outputs/grade_file.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "grade/isolation/learner_files.h"
#include "grade/isolation/stop_signals.h"
#include "grade/class/submission.h"
#include "grade/outputs/whole_file.h"

namespace fs = std::filesystem;

namespace {

bool HoldsWholeGrade(const fs::path& folder) {
    // Written by a grader, yet read as untrusted: the folder is the learner's to receive.
    constexpr std::size_t kMostGradeBytes = 1 << 20;
    const LearnerFile file = ReadLearnerFile(folder.string(), "grade.json", kMostGradeBytes);
    // Exceptions are off: broken or missing text gives a discarded value, which is no object and
    // fails the next test.
    const nlohmann::json grade = nlohmann::json::parse(file.bytes.value_or(""), nullptr, false);
    if (!grade.is_object() || !grade.contains("fingerprint") || !grade.contains("row")) return false;
    const nlohmann::json& fingerprint = grade["fingerprint"];
    return fingerprint.is_string() && !fingerprint.get<std::string>().empty() &&
           RowFromJson(grade["row"]).has_value();
}

}  // namespace

void WriteGrade(const std::string& folder, const std::string& fingerprint, GradeRow row) {
    std::string kept = fingerprint;
    if (const int signal = StopSignal()) {
        row.status = GradeStatus::kStopped;
        row.finding = "not graded: the grading was stopped (" + StopSignalName(signal) + "); grade again";
        kept.clear();
    }
    WriteFileWhole(folder + "/grade.json", GradeFileText(kept, row));
}

std::vector<std::string> UngradedLearners(const std::string& out, const std::vector<std::string>& expected) {
    // A set, so the names come out sorted and a name repeated in `expected` appears once.
    std::set<std::string> ungraded;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives no entries, and only `expected` is
    // then checked.
    for (const fs::directory_entry& entry : fs::directory_iterator(out, error)) {
        const std::string name = entry.path().filename().string();
        // The link itself is examined, not its target, so a link to a folder is passed over here
        // and counts as no folder below.
        if (!IsUsableLearnerName(name) || !fs::is_directory(entry.symlink_status(error))) continue;
        if (!HoldsWholeGrade(entry.path())) ungraded.insert(name);
    }
    for (const std::string& name : expected) {
        if (!fs::is_directory(fs::symlink_status(fs::path(out) / name, error))) ungraded.insert(name);
    }
    return {ungraded.begin(), ungraded.end()};
}

GradeRow UngradedRow(const std::string& learner) {
    GradeRow row;
    row.learner = learner;
    row.status = GradeStatus::kStopped;
    row.finding = "not graded: its grading was stopped or never ran; grade again";
    return row;
}

void AddUngradedRows(std::vector<GradeRow>& rows, const std::vector<std::string>& ungraded) {
    for (const std::string& learner : ungraded) {
        // Rows added by this loop are searched too, so a name given twice gets one row.
        const bool listed = std::any_of(rows.begin(), rows.end(),
                                        [&](const GradeRow& row) { return row.learner == learner; });
        if (!listed) rows.push_back(UngradedRow(learner));
    }
}
