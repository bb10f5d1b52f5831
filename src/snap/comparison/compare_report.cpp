#include "snap/comparison/compare_report.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <utility>

namespace {

using Json = nlohmann::ordered_json;

Json Value(const std::optional<double>& number, const std::string& text) {
    if (number && std::isfinite(*number)) return *number;
    return text;
}

Json DifferenceJson(int frame, const Difference& difference) {
    Json entry;
    entry["frame"] = frame;
    entry["what"] = difference.what;
    if (difference.solid > 0) entry["solid"] = difference.solid;
    if (difference.row > 0) {
        entry["row"] = difference.row;
        entry["column"] = difference.column;
    }
    if (difference.what == "pixels") {
        entry["pixels"] = difference.pixels;
        entry["first_pixel"] = Json::array({difference.first_x, difference.first_y});
    } else {
        entry["here"] = Value(difference.here_number, difference.here);
        entry["there"] = Value(difference.there_number, difference.there);
    }
    if (!difference.here_step.empty()) {
        entry["chain"] = {{"here", difference.here_step}, {"there", difference.there_step}};
    }
    entry["detail"] = difference.sentence;
    return entry;
}

std::string Plural(long long count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

ComparisonReport::ComparisonReport(std::ostream& out, const SnapRequest& request, std::string there_name)
    : out_(out), request_(request), there_name_(std::move(there_name)) {}

void ComparisonReport::Add(int frame, const std::optional<Difference>& difference) {
    if (request_.json && compared_ == 0) {
        Json head;
        head["scene"] = request_.test_number;
        head["against"] = request_.against_scene ? Json{{"scene", *request_.against_scene}}
                                                 : Json{{"file", request_.against_file}};
        head["tolerance"] = request_.tolerance;
        head["pixels"] = request_.against_scene.has_value();
        head["pixel_tolerance"] = request_.pixel_tolerance;
        std::string text = head.dump();
        text.pop_back();  // The closing brace: the differences and the summary follow.
        out_ << text << ",\"differences\":[";
    }
    ++compared_;
    if (!difference) {
        ++agree_;
        return;
    }
    if (request_.json) {
        out_ << (first_difference_ ? ",\n" : "\n") << DifferenceJson(frame, *difference).dump();
    } else {
        out_ << "frame " << frame << ": " << difference->sentence << "\n";
    }
    out_.flush();
    if (!first_difference_) first_difference_ = frame;
}

void ComparisonReport::Finish(const std::string& diff_picture) {
    if (request_.json) {
        Json tail;
        tail["compared"] = compared_;
        tail["agree"] = agree_;
        tail["first_difference"] = first_difference_ ? Json(*first_difference_) : Json(nullptr);
        tail["diff"] = diff_picture.empty() ? Json(nullptr) : Json(diff_picture);
        std::string text = tail.dump();
        out_ << (first_difference_ ? "\n" : "") << "]," << text.substr(1) << "\n" << std::flush;
        return;
    }
    out_ << "Scene " << request_.test_number << " against " << there_name_ << ": "
         << Plural(compared_, "frame", "frames") << " compared, ";
    if (!first_difference_) {
        out_ << (compared_ == 1 ? "it agrees" : "all agree") << ".\n";
    } else {
        out_ << agree_ << " agree; the first that differs is frame " << *first_difference_ << ".\n";
        if (!diff_picture.empty()) out_ << "Its differing pixels are marked in " << diff_picture << ".\n";
    }
    out_.flush();
}
