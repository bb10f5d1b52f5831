// One learner's grade: the row of every table, and what grade.json keeps of it beside the fingerprint
// of what was graded. Pure data and its JSON.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>

struct GradeRow {
    std::string learner;
    bool built = false;
    std::string build_error;   // The compiler's or linker's first error line; empty when built.
    std::string status;        // One of the words of GradeStatus below.
    int frames = 0;            // Frames asked for.
    int compared = 0;          // Frames the learner's scene reached and that were compared,
    int agree = 0;             // and of those the frames that agree.
    int first_difference = 0;  // 0 when none: the tables leave it empty.
    std::string finding;       // The first finding in words, or why there is none.
    std::string page;          // The learner's page, relative to the output folder; empty for none.
    std::string picture;       // A small picture of the frame named, relative too; empty for none.
    std::string comparison;    // Their comparison page with the reference, relative too; empty for none.
    int first_solid = 0;       // The solid the first difference is about, from 1; 0 when none or no solid's.
    // The comparison's findings by kind: a mistake's code ("leaked-calls"), or else what differs
    // ("model matrix", "pixels").
    std::map<std::string, int> finding_kinds{};
    double seconds =
        0.0;  // How long the learner took to grade, wall time; grade.json keeps it beside the row.

    bool Passed() const { return status == "agrees" && compared == frames && frames > 0; }
};

// The statuses a row can have, as the tables spell them.
namespace GradeStatus {
inline constexpr const char* kAgrees = "agrees";
inline constexpr const char* kDiffers = "differs";
inline constexpr const char* kNoSceneFile = "no display.cpp found";
inline constexpr const char* kDoesNotCompile = "does not compile";
inline constexpr const char* kDoesNotLink = "does not link";
inline constexpr const char* kBuildTimedOut = "build timed out";
inline constexpr const char* kDrawsNothing = "draws nothing";
inline constexpr const char* kEnded = "ended the run";
inline constexpr const char* kTimedOut = "timed out";
inline constexpr const char* kStopped = "stopped";
inline constexpr const char* kUnreadable = "figures unreadable";
inline constexpr const char* kNotGraded = "not graded";  // Its folder cannot be written, or grading failed.
inline constexpr const char* kOtherScene = "draws another scene";      // Its solids, by another's lines.
inline constexpr const char* kNotOnScreen = "pictures not on screen";  // Its files are not what it showed.
}  // namespace GradeStatus

// The row as the tables' JSON holds it (the same fields, in the same order, as the CSV's columns).
nlohmann::ordered_json RowJson(const GradeRow& row);
// The row back from RowJson's form; nothing when a field is missing or of the wrong type.
std::optional<GradeRow> RowFromJson(const nlohmann::json& json);

// grade.json of a learner's folder: the fingerprint of what was graded, the row and its seconds.
std::string GradeFileText(const std::string& fingerprint, const GradeRow& row);
// The row of a grade.json, with its seconds; nothing when the row is not whole.
std::optional<GradeRow> RowFromGradeFile(const nlohmann::json& grade);
