/*
 * Compares a learner's saved figures with a reference's, frame by frame, and gives the outcome as
 * a JSON document, as text and as counts. CompareFigures indexes the learner's frames by number,
 * walks the reference in its own order and hands each pair's difference to two reports, one for
 * each form. When no frame could be paired, EmptyComparison supplies the outcome instead.
 */
#include "grade/figure_comparison.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <sstream>

#include "snap/comparison/compare_report.h"
#include "snap/comparison/frame_comparison.h"
#include "snap/comparison/saved_figures.h"

FigureComparison EmptyComparison(int slot, const std::string& reference_name, double tolerance) {
    FigureComparison result;
    // ordered_json keeps the keys in the order written here, and the nullptr values become JSON
    // null.
    const nlohmann::ordered_json document = {{"scene", slot},
                                             {"against", {{"file", reference_name}}},
                                             {"tolerance", tolerance},
                                             {"pixels", false},
                                             {"pixel_tolerance", 0},
                                             {"differences", nlohmann::ordered_json::array()},
                                             {"compared", 0},
                                             {"agree", 0},
                                             {"first_difference", nullptr},
                                             {"diff", nullptr}};
    result.document = document.dump(2) + "\n";
    result.text = "Scene " + std::to_string(slot) + " against " + reference_name + ": 0 frames compared.\n";
    return result;
}

FigureComparison CompareFigures(const std::string& learner_figures, const std::string& reference_figures,
                                const std::vector<int>& frames, int slot, const std::string& reference_name,
                                double tolerance) {
    const SavedFigures learner(learner_figures);
    const SavedFigures reference(reference_figures);
    std::map<int, FrameReport> here;
    learner.ForEachFrame([&](const FrameReport& report) {
        // binary_search needs `frames` in ascending order; in an unsorted list it could miss
        // frames that were asked for. If a frame number comes twice in the learner's figures,
        // emplace keeps the first.
        if (std::binary_search(frames.begin(), frames.end(), report.frame))
            here.emplace(report.frame, report);
    });
    // No scene is run from this request: it only tells the two reports what was compared. Their
    // requests differ in `json` alone.
    SnapRequest request;
    request.test_number = slot;
    request.against_file = reference_name;
    request.tolerance = tolerance;
    request.json = true;
    std::ostringstream json_out;
    std::ostringstream text_out;
    ComparisonReport json_report(json_out, request, reference_name);
    SnapRequest text_request = request;
    text_request.json = false;
    ComparisonReport text_report(text_out, text_request, reference_name);
    FigureComparison result;
    const std::string there_words = "in " + reference_name;
    reference.ForEachFrame([&](const FrameReport& expected) {
        const auto mine = here.find(expected.frame);
        // If the learner's run ended at frame 40 of 1:360, the reference's later frames are
        // skipped and `compared` ends at 40 at most, so a short run shows as a low count and not
        // as differences.
        if (mine == here.end()) return;  // Not asked for, or after the learner's run ended.
        const std::optional<Difference> difference =
            FirstSolidDifference(mine->second, expected, tolerance, there_words);
        json_report.Add(expected.frame, difference);
        text_report.Add(expected.frame, difference);
        ++result.compared;
        if (!difference) {
            ++result.agree;
        } else if (result.first_difference == 0) {
            result.first_difference = expected.frame;
            result.first_finding = difference->sentence;
        }
    });
    if (result.compared == 0) return EmptyComparison(slot, reference_name, tolerance);
    // Both reports are finished before their streams are read; the JSON has to be whole for the
    // parse below, which throws on a broken document.
    json_report.Finish(std::nullopt);
    text_report.Finish(std::nullopt);
    // Parsed and written again to get the same two-space layout and final newline as
    // EmptyComparison's document.
    result.document = nlohmann::ordered_json::parse(json_out.str()).dump(2) + "\n";
    result.text = text_out.str();
    return result;
}
