/*
 * Turns a run of compared frames into either readable lines or one JSON object, written to the
 * stream piece by piece. Add counts each frame and groups differing ones into the open finding;
 * CloseFinding prints and stores that finding once its extent is known. Finish or End comes last,
 * closing the finding still open before anything is summed up. In JSON, WriteHead leaves the
 * object and its differences array open, Add appends entries, and WriteTail closes both, so the
 * text is valid only after the tail. FindingLines, FindingKinds and NotComparedNotes give the same
 * results to other callers, from closed findings only.
 */
#include "snap/comparison/compare_report.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <utility>

#include "snap/command_line/quoted_text.h"
#include "snap/report/report_format.h"
#include "snap/report/report_text.h"

namespace {

using Json = nlohmann::ordered_json;

// A line of the text report, whose texts from a saved file (its name, a solid's calls) reach the
// terminal escaped: nothing in them colours the terminal or starts a line of its own.
std::string Line(const std::string& text) { return OneLine(text, text.size()) + "\n"; }

// JSON has no form for NaN or infinity, so a number that is missing or not finite is given as its
// text instead.
Json Value(const std::optional<double>& number, const std::string& text) {
    if (number && std::isfinite(*number)) return *number;
    return text;
}

// What a difference is about, as the JSON names it: the solid, the matrix element, the light, the check.
void AddPlace(const Difference& difference, Json* entry) {
    Json& out = *entry;
    out["what"] = difference.what;
    // Solids, blocks, rows and columns count from 1, so 0 means not applicable; lights count from
    // 0, so there a negative number does.
    if (difference.solid > 0) out["solid"] = difference.solid;
    // Written only when the numbers differ, so a reader without this key takes `solid` for both
    // sides.
    if (difference.there_solid > 0 && difference.there_solid != difference.solid)
        out["there_solid"] = difference.there_solid;
    if (difference.light >= 0) out["light"] = difference.light;
    if (!difference.check.empty()) out["check"] = difference.check;
    if (!difference.state.empty()) out["state"] = difference.state;
    if (difference.block > 0) out["block"] = difference.block;
    if (difference.row > 0) out["row"] = difference.row;
    if (difference.column > 0) out["column"] = difference.column;
}

// A number as the report's JSON writes it: what is not finite as its name.
Json Number(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    return value;
}

// A chain entry in the form --explain --json gives it; null for no entry.
Json ChainEntryJson(const std::optional<ChainEntry>& entry) {
    if (!entry) return nullptr;
    Json arguments = Json::array();
    for (const double argument : entry->arguments) arguments.push_back(Number(argument));
    // Pairs that each begin with a string make the library build an object here, not an array of
    // arrays.
    return {{"call", entry->call},
            {"args", arguments},
            {"source", entry->source ? Json(*entry->source) : Json(nullptr)}};
}

Json DifferenceJson(int frame, const Difference& difference) {
    Json entry;
    entry["frame"] = frame;
    AddPlace(difference, &entry);
    // Pixel differences carry a count and a first position; all others carry the two values that
    // disagree.
    if (difference.what == "pixels") {
        entry["pixels"] = difference.pixels;
        entry["first_pixel"] = Json::array({difference.first_x, difference.first_y});
    } else {
        entry["here"] = Value(difference.here_number, difference.here);
        entry["there"] = Value(difference.there_number, difference.there);
    }
    // The chain is given only when the difference names a step on this side; either entry may
    // still be null, where one chain has no counterpart.
    if (!difference.here_step.empty()) {
        entry["chain"] = {{"here", ChainEntryJson(difference.here_entry)},
                          {"there", ChainEntryJson(difference.there_entry)}};
        if (difference.reordered) entry["chain"]["reordered"] = true;
    }
    if (difference.mistake) entry["mistake"] = MistakeOf(*difference.mistake).code;
    entry["detail"] = difference.sentence;
    return entry;
}

// "projection, viewport and lights".
std::string Listed(const std::vector<std::string>& items) {
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The last item is joined with "or" because the list follows "holds no": three items read
        // "a, b or c". A single item is also the last, but the test for the first comes earlier
        // and gives it no separator.
        text += (i == 0 ? "" : i + 1 == items.size() ? " or " : ", ") + items[i];
    }
    return text;
}

}  // namespace

ComparisonReport::ComparisonReport(std::ostream& out, ComparisonOptions options, int test_number, bool json,
                                   std::string there_name)
    : out_(out),
      options_(std::move(options)),
      test_number_(test_number),
      json_(json),
      there_name_(std::move(there_name)) {}

// Does nothing in text mode or on a second call, so both Add and WriteTail can call it freely; the
// latter covers a run in which no frame was compared.
void ComparisonReport::WriteHead() {
    if (!json_ || head_written_) return;
    head_written_ = true;
    Json head;
    head["scene"] = test_number_;
    head["against"] = options_.against_scene ? Json{{"scene", *options_.against_scene}}
                                             : Json{{"file", options_.against_file}};
    head["tolerance"] = options_.tolerance;
    // Pixels are reported as compared only against another scene, not against a saved file.
    head["pixels"] = options_.against_scene.has_value();
    head["pixel_tolerance"] = options_.pixel_tolerance;
    head["pixel_specks"] = options_.pixel_specks;
    head["any_order"] = options_.any_order;
    if (options_.accept_frame_shift) head["accept_frame_shift"] = true;
    std::string text = head.dump(-1, ' ', false, Json::error_handler_t::replace);
    text.pop_back();  // The closing brace: the differences and the summary follow.
    out_ << text << ",\"differences\":[";
}

void ComparisonReport::Add(int frame, const std::optional<Difference>& difference,
                           const std::vector<std::string>& not_compared) {
    WriteHead();
    // The first list that is not empty is kept for the whole run; later ones are ignored.
    if (not_compared_.empty()) not_compared_ = not_compared;
    ++compared_;
    // Worked out before open_ changes, since it weighs this frame against the first difference of
    // the open finding.
    const FindingStep step = NextFindingStep(open_ ? &open_->first_difference : nullptr, difference);
    if (!difference) {
        ++agree_;
        if (step == FindingStep::kEnds) CloseFinding();
        return;
    }
    // Written at once for every differing frame, including one the grouping passes over below.
    if (json_) {
        out_ << (any_difference_written_ ? ",\n" : "\n")
             << DifferenceJson(frame, *difference).dump(-1, ' ', false, Json::error_handler_t::replace);
        any_difference_written_ = true;
    } else if (options_.every_frame) {
        out_ << Line("frame " + std::to_string(frame) + ": " + difference->sentence);
    }
    if (!first_difference_) first_difference_ = frame;
    // Such a frame counts as compared and as differing, but neither ends the open finding nor adds
    // to its frames.
    if (step == FindingStep::kPassesOver) return;
    if (step == FindingStep::kEnds) CloseFinding();
    if (!open_) {
        // The frame count starts at 0 because the increment below also counts this first frame.
        open_ = Finding{frame, frame, 0, *difference, frame, *difference};
    }
    open_->last = frame;
    ++open_->frames;
    // Strictly greater, so the earliest of equal gaps is kept, as on the comparison page.
    if (DifferenceGap(*difference) > DifferenceGap(open_->largest)) {
        open_->largest = *difference;
        open_->largest_frame = frame;
    }
    out_.flush();
}

// Words a finding by what its largest difference can offer. The count may be smaller than the
// span: if frames 10, 11 and 13 differ and 12 is passed over, it reads "frames 10 to 13 (3
// frames)".
std::string ComparisonReport::FindingLine(const Finding& finding) const {
    if (finding.frames == 1)
        return "frame " + std::to_string(finding.first) + ": " + finding.largest.sentence;
    const std::string frames = "frames " + std::to_string(finding.first) + " to " +
                               std::to_string(finding.last) + " (" + std::to_string(finding.frames) +
                               " frames): ";
    const Difference& largest = finding.largest;
    const std::string most = ", most at frame " + std::to_string(finding.largest_frame);
    if (largest.what == "pixels") {
        return frames + "solids agree; pixels differ" + most + ": " +
               Plural(largest.pixels, "pixel", "pixels") + largest.tail;
    }
    // `largest` is replaced only by a greater gap, so a negative one here means that no frame gave
    // a gap to rank by. The first sentence then stands for the whole finding.
    if (largest.subject.empty() || DifferenceGap(largest) < 0.0)
        return frames + finding.first_difference.sentence;
    return frames + largest.subject + " differs" + most + ": " + largest.here + " here and " + largest.there +
           " in " + there_name_ + largest.tail;
}

// The line has to wait until now, because the last and largest frames are unknown while the
// finding goes on. With every_frame set, each frame has already had its own line. Past
// kMostFindingsKept a finding is still printed but only counted, not stored. With nothing open
// this does nothing, so Finish and End can call it unconditionally.
void ComparisonReport::CloseFinding() {
    if (!open_) return;
    if (!json_ && !options_.every_frame) out_ << Line(FindingLine(*open_));
    if (findings_.size() < kMostFindingsKept) {
        findings_.push_back(std::move(*open_));
    } else {
        ++findings_left_out_;
    }
    open_.reset();
}

std::vector<std::string> ComparisonReport::NotComparedNotes() const {
    if (not_compared_.empty()) return {};
    // A file lacks them for its age; a scene only for a frame that ended inside a glBegin/glEnd block.
    const char* why = options_.against_scene ? "" : " (saved before the report gave them)";
    return {there_name_ + " holds no " + Listed(not_compared_) + why + ": not compared."};
}

// Each line is paired with its finding's first frame, the key by which the comparison page looks
// it up. A finding still open is absent.
std::vector<std::pair<int, std::string>> ComparisonReport::FindingLines() const {
    std::vector<std::pair<int, std::string>> lines;
    lines.reserve(findings_.size());
    for (const Finding& finding : findings_) lines.emplace_back(finding.first, FindingLine(finding));
    return lines;
}

std::map<std::string, int> ComparisonReport::FindingKinds() const {
    std::map<std::string, int> kinds;
    for (const Finding& finding : findings_) {
        const std::optional<Mistake>& mistake = finding.first_difference.mistake;
        // A recognised mistake is counted under its code, taken from the first difference;
        // otherwise the kind of the largest difference serves. Findings that were left out are not
        // counted.
        ++kinds[mistake ? MistakeOf(*mistake).code : finding.largest.what];
    }
    return kinds;
}

// In JSON the same information goes into the tail as the `not_compared` array.
void ComparisonReport::WriteNotCompared() {
    if (json_) return;
    for (const std::string& note : NotComparedNotes()) out_ << Line(note);
}

// Returned without a full stop, so that Finish can add one and End can append how the run ended.
// With no difference the wording depends on the count: "none" for 0 frames, "it agrees" for 1,
// "all agree" for more.
std::string ComparisonReport::Summary() const {
    std::string text = "Scene " + std::to_string(test_number_) + " against " + there_name_ + ": " +
                       Plural(compared_, "frame", "frames") + " compared, ";
    if (!first_difference_)
        return text + (compared_ == 1 ? "it agrees" : compared_ == 0 ? "none" : "all agree");
    return text + std::to_string(agree_) + " agree; the first that differs is frame " +
           std::to_string(*first_difference_);
}

void ComparisonReport::WriteTail(const std::optional<DiffPictureNote>& diff_picture, const RunEnding* ended) {
    // If no frame was compared, nothing has opened the object yet.
    WriteHead();
    Json tail;
    tail["compared"] = compared_;
    tail["agree"] = agree_;
    tail["first_difference"] = first_difference_ ? Json(*first_difference_) : Json(nullptr);
    tail["findings"] = Json::array();
    for (const Finding& finding : findings_) {
        Json entry;
        entry["first"] = finding.first;
        entry["last"] = finding.last;
        entry["frames"] = finding.frames;
        AddPlace(finding.largest, &entry);  // The matrix element of its largest difference.
        Json largest;
        largest["frame"] = finding.largest_frame;
        if (finding.largest.what == "pixels") {
            largest["pixels"] = finding.largest.pixels;
        } else {
            largest["here"] = Value(finding.largest.here_number, finding.largest.here);
            largest["there"] = Value(finding.largest.there_number, finding.largest.there);
        }
        entry["largest"] = largest;
        // The mistake comes from the first difference, while place and values come from the
        // largest, so the two can describe different frames.
        if (finding.first_difference.mistake)
            entry["mistake"] = MistakeOf(*finding.first_difference.mistake).code;
        entry["detail"] = FindingLine(finding);
        tail["findings"].push_back(entry);
    }
    if (findings_left_out_ > 0) tail["findings_left_out"] = findings_left_out_;
    tail["not_compared"] = not_compared_;
    tail["diff"] = diff_picture ? Json(diff_picture->path) : Json(nullptr);
    if (diff_picture) {
        tail["diff_frame"] = diff_picture->frame;
        tail["diff_pixels"] = diff_picture->pixels;
    }
    if (ended != nullptr) tail["ended"] = EndedJson(*ended);
    const std::string text = tail.dump(-1, ' ', false, Json::error_handler_t::replace);
    // Dropping the tail's opening brace joins it to the object the head left open, so `],`
    // followed by `"compared":...}` completes a single object.
    out_ << (any_difference_written_ ? "\n" : "") << "]," << text.substr(1) << "\n" << std::flush;
}

void ComparisonReport::Finish(const std::optional<DiffPictureNote>& diff_picture) {
    // Has to come first: the last finding would otherwise be missing from the text and from the
    // JSON tail.
    CloseFinding();
    if (json_) {
        WriteTail(diff_picture, nullptr);
        return;
    }
    WriteNotCompared();
    out_ << Line(Summary() + ".");
    if (diff_picture) {
        out_ << Line("Frame " + std::to_string(diff_picture->frame) + "'s differing pixels (" +
                     Plural(diff_picture->pixels, "pixel", "pixels") +
                     (diff_picture->chosen ? "" : ", the most of any frame") + ") are marked in " +
                     diff_picture->path + ".");
    }
    out_.flush();
}

// The counterpart of Finish for a run that stopped early. The open finding is closed in every
// case; `scene_ended` decides whether a closing sentence is made and, in text mode, printed.
void ComparisonReport::End(const RunEnding& ending, bool scene_ended) {
    CloseFinding();
    std::string summary = Summary();
    if (!first_difference_) {
        // "39 frames compared, 39 agree", not "all agree": the run did not reach its end.
        summary = "Scene " + std::to_string(test_number_) + " against " + there_name_ + ": " +
                  Plural(compared_, "frame", "frames") + " compared, " + std::to_string(agree_) + " agree";
    }
    // Set before the JSON branch returns, so the sentence is stored in both output modes.
    if (scene_ended) ended_summary_ = summary + "; " + EndingSentence(ending) + ".";
    // The tail is written whether or not the scene itself ended, since the JSON would otherwise
    // stay unclosed.
    if (json_) {
        WriteTail(std::nullopt, &ending);
        return;
    }
    // Findings are already printed by now, so only the flush is left; neither the notes nor a
    // summary follow.
    if (!scene_ended) {
        out_.flush();
        return;
    }
    WriteNotCompared();
    out_ << Line(*ended_summary_) << std::flush;
}
