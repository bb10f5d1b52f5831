/*
 * Works out a row's share and its findings, as a count and as text, from the row alone;
 * ScoreColumns gathers them as JSON for RowJson.
 */
#include "grade/outputs/grade_score.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// Statuses whose compared frames were not drawn by the learner's own scene as it showed it.
constexpr const char* kFramesDoNotCount[] = {GradeStatus::kOtherScene, GradeStatus::kNotOnScreen};

bool FramesCount(const GradeRow& row) {
    return std::none_of(std::begin(kFramesDoNotCount), std::end(kFramesDoNotCount),
                        [&](const char* status) { return row.status == status; });
}

}  // namespace

std::string ShareText(const GradeRow& row) {
    // Stays 0 when no frames were asked for, which also avoids dividing by zero. Otherwise integer
    // division rounds down: 2 of 3 gives 2000 / 3 = 666, printed "0.666".
    long long thousandths = 0;
    if (row.frames > 0 && FramesCount(row))
        thousandths = std::clamp(1000LL * row.agree / row.frames, 0LL, 1000LL);
    char text[48];  // Room for any long long, though a share is at most 1.000.
    std::snprintf(text, sizeof text, "%lld.%03lld", thousandths / 1000, thousandths % 1000);
    return text;
}

int FindingCount(const GradeRow& row) {
    int count = 0;
    for (const auto& [kind, findings] : row.finding_kinds) count += findings;
    return count;
}

std::string FindingKindsText(const GradeRow& row) {
    std::string text;
    // The map is sorted by kind, so equal findings give equal text.
    for (const auto& [kind, count] : row.finding_kinds)
        text += (text.empty() ? "" : "; ") + kind + " " + std::to_string(count);
    return text;
}

nlohmann::ordered_json ScoreColumns(const GradeRow& row) {
    // Made an object at once: with no findings it must be {} and not null, which RowFromJson could
    // not read as a map.
    nlohmann::ordered_json kinds = nlohmann::ordered_json::object();
    for (const auto& [kind, findings] : row.finding_kinds) kinds[kind] = findings;
    return {{"share", ShareText(row)}, {"findings", FindingCount(row)}, {"finding_kinds", kinds}};
}
