#include "grade/learner/figure_comparison.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <deque>
#include <future>
#include <map>
#include <sstream>
#include <utility>
#include <vector>

#include "grade/learner/png_reading.h"
#include "snap/comparison/compare_page_builder.h"
#include "snap/comparison/compare_report.h"
#include "snap/comparison/frame_by_frame.h"
#include "snap/comparison/frame_comparison.h"
#include "snap/comparison/saved_figures.h"

namespace {

// One frame's two pictures, read as files and decoded only when asked: the same encoder writes the
// same file for the same picture, so equal files are equal pictures and most frames need no decoding.
class FramePictures {
public:
    // The reference's picture of `there_frame`, the frame after when given.
    FramePictures(const PictureFolders& folders, int frame, int there_frame = 0) {
        const std::string name = std::to_string(frame) + ".png";
        here_bytes_ = PictureFileBytes(folders.scratch, folders.here + "/" + name);
        there_bytes_ =
            PictureFileBytes(folders.there, std::to_string(there_frame > 0 ? there_frame : frame) + ".png");
    }

    bool SameFiles() const { return !there_bytes_.empty() && here_bytes_ == there_bytes_; }
    // Decodes both pictures now, unless the files are the same.
    void Decode() {
        if (SameFiles()) return;
        Here();
        There();
    }
    bool BothPictures() { return !Here().rgb.empty() && !There().rgb.empty(); }

    // A file that is not a picture is an empty one, which differs from every picture.
    const Image& Here() { return Decoded(here_bytes_, here_, here_decoded_); }
    const Image& There() { return Decoded(there_bytes_, there_, there_decoded_); }

private:
    static const Image& Decoded(const std::string& bytes, Image& image, bool& decoded) {
        if (!decoded) {
            image = ReadPngBytes(bytes).value_or(Image{});
            decoded = true;
        }
        return image;
    }

    std::string here_bytes_;
    std::string there_bytes_;
    Image here_;
    Image there_;
    bool here_decoded_ = false;
    bool there_decoded_ = false;
};

// Frames' pictures read, and decoded where their files differ, a few frames ahead of the comparison
// and beside it: decoding both pictures costs a differing frame more than all else it takes.
class PicturesAhead {
public:
    // `frames` rising, the order in which Next is asked for them.
    PicturesAhead(const PictureFolders& folders, std::vector<int> frames)
        : folders_(folders), frames_(std::move(frames)) {
        Start();
    }

    FramePictures Next(int frame) {
        while (!reading_.empty() && reading_.front().first < frame) reading_.pop_front();
        if (reading_.empty() || reading_.front().first != frame) return FramePictures(folders_, frame);
        FramePictures pictures = reading_.front().second.get();
        reading_.pop_front();
        Start();
        return pictures;
    }

private:
    static constexpr std::size_t kAhead = 4;

    void Start() {
        for (; reading_.size() < kAhead && started_ < frames_.size(); ++started_) {
            const int frame = frames_[started_];
            reading_.emplace_back(frame, std::async(std::launch::async, [this, frame] {
                                      FramePictures pictures(folders_, frame);
                                      pictures.Decode();
                                      return pictures;
                                  }));
        }
    }

    const PictureFolders& folders_;
    std::vector<int> frames_;
    std::size_t started_ = 0;
    std::deque<std::pair<int, std::future<FramePictures>>> reading_;
};

constexpr const char* kNoPicture = "no picture of the frame here (missing, not a plain file or not a PNG)";

}  // namespace

FigureComparison CompareFigures(const std::string& learner_figures, const ReferenceFigures& reference,
                                const std::vector<int>& frames, const ComparedScenes& scenes,
                                const PictureFolders* pictures, const std::optional<RunEnding>& end,
                                const std::string& diff_name) {
    std::map<int, FrameReport> here;
    if (!learner_figures.empty()) {
        const SavedFigures learner(learner_figures);
        learner.ForEachFrame([&](const FrameReport& report) {
            if (std::binary_search(frames.begin(), frames.end(), report.frame))
                here.emplace(report.frame, report);
        });
    }
    ComparisonOptions options = scenes.options;
    options.against_file = scenes.reference_name;
    std::ostringstream json_out;
    std::ostringstream text_out;
    ComparisonReport json_report(json_out, options, scenes.test_number, true, scenes.reference_name);
    ComparisonReport text_report(text_out, options, scenes.test_number, false, scenes.reference_name);
    ComparePageBuilder page({options.pixel_tolerance, options.pixel_specks});
    if (pictures != nullptr) page.SetPicturesCompared();
    FrameByFrame steps(options, scenes.reference_name, &page, {&json_report, &text_report});
    const PixelRule& pixel_rule = steps.Pixels();
    FigureComparison result;
    DiffFrameChoice most;
    std::optional<PicturesAhead> ahead;
    if (pictures != nullptr) {
        std::vector<int> compared;
        compared.reserve(here.size());
        for (const auto& [frame, report] : here) compared.push_back(frame);
        ahead.emplace(*pictures, std::move(compared));
    }
    // `after` is the reference's frame after `there_report`, when it holds it.
    const auto compare = [&](const FrameReport& here_report, const FrameReport& there_report,
                             const FrameReport* after) {
        FrameVerdict verdict = steps.Figures(here_report, there_report);
        std::optional<FramePictures> drawn;
        if (pictures != nullptr) {
            drawn.emplace(ahead->Next(there_report.frame));
            PixelComparison pixels;
            const bool missing = !drawn->SameFiles() && drawn->Here().rgb.empty();
            // A run that ended early may not have finished writing the pictures of its last frames,
            // which are written beside the scene: those frames are compared by their figures only.
            // Otherwise a picture missing differs everywhere, however well the figures agree.
            if (!drawn->SameFiles() && !(end && missing))
                pixels = ComparePixels(drawn->Here(), drawn->There(), pixel_rule, here_report.solids);
            FrameByFrame::AddPixels(verdict, pixels);
            if (missing && verdict.difference && verdict.difference->what == "pixels")
                verdict.difference->sentence = "solids agree; " + std::string(kNoPicture);
            // Asked first: pictures whose files are the same are not decoded at all.
            if (!missing && most.Wants(there_report.frame, pixels.differing))
                most.Offer(pixels.differing, here_report, there_report, drawn->Here(), drawn->There());
        }
        std::optional<FramePictures> drawn_after;
        if (after != nullptr && verdict.difference && drawn && drawn->BothPictures())
            drawn_after.emplace(*pictures, there_report.frame, after->frame);
        const bool pictures_after = drawn_after && drawn_after->BothPictures();
        steps.AddFrameShift(verdict, here_report,
                            {after, pictures_after ? &drawn_after->There() : nullptr,
                             pictures_after ? &drawn_after->Here() : nullptr});
        const std::optional<Difference>& difference = verdict.difference;
        // The page keeps the pictures of a finding's first frame and of its largest difference.
        const bool show = drawn && difference && drawn->BothPictures();
        steps.Record(there_report.frame, verdict, here_report, there_report, show ? &drawn->Here() : nullptr,
                     show ? &drawn->There() : nullptr);
        ++result.compared;
        if (!difference) {
            ++result.agree;
        } else if (result.first_difference == 0) {
            result.first_difference = there_report.frame;
            result.first_solid = difference->solid;
            result.first_finding = difference->sentence;
        }
    };
    FrameBehind<const FrameReport*> reference_frames(
        [&](const FrameReport* const& here_report, const FrameReport& there_report,
            const FrameReport* after) { compare(*here_report, there_report, after); });
    reference.ForEachFrame([&](const FrameReport& there_report) {
        reference_frames.Read(there_report);
        // Not asked for, or after the learner's run ended: not compared.
        const auto here_entry = here.find(there_report.frame);
        if (here_entry != here.end()) reference_frames.Wait(&here_entry->second, there_report);
    });
    reference_frames.Flush();
    std::optional<DiffPictureNote> note;
    if (most.Frame() > 0) {
        result.diff_picture = most.Picture(pixel_rule);
        result.diff_frame = most.Frame();
        result.diff_pixels = most.Pixels();
        note = DiffPictureNote{diff_name, most.Frame(), most.Pixels(), false};
    }
    if (end) {
        json_report.End(*end, true);
        text_report.End(*end, true);
    } else {
        json_report.Finish(note);
        text_report.Finish(note);
    }
    result.document = nlohmann::ordered_json::parse(json_out.str()).dump(2) + "\n";
    result.text = text_out.str();
    result.finding_kinds = text_report.FindingKinds();
    const ComparePageNames names{
        "Scene " + std::to_string(scenes.test_number) + " against " + scenes.reference_name,
        "scene " + std::to_string(scenes.test_number), scenes.reference_name};
    result.page = page.Page(text_report, names);
    return result;
}

FigureComparison CompareFigures(const std::string& learner_figures, const std::string& reference_figures,
                                const std::vector<int>& frames, const ComparedScenes& scenes,
                                const PictureFolders* pictures, const std::optional<RunEnding>& end,
                                const std::string& diff_name) {
    return CompareFigures(learner_figures, ReferenceFigures(reference_figures), frames, scenes, pictures, end,
                          diff_name);
}
