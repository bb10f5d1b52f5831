// The steps every compared frame takes, in both tools' loops over frames: its figures compared (the
// reference's code hidden when asked), then its pixels where pictures are compared, then a scene one
// frame ahead, then the frame added to the page and to each report; the frame the diff picture marks;
// a saved file's frames compared one behind its reading. The loops differ only in how they get the two
// sides' figures and pictures.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "snap/command_line/compare_options.h"
#include "snap/comparison/compare_page_builder.h"
#include "snap/comparison/compare_report.h"
#include "snap/comparison/frame_comparison.h"
#include "snap/comparison/frame_shift.h"
#include "snap/image/image.h"
#include "snap/report/frame_report.h"

class FrameByFrame {
public:
    // `there_title` is what the frames are compared with: "scene 6", "expected.json". Each frame is
    // added to `page` when given and to each of `reports`, which must outlive this.
    FrameByFrame(const ComparisonOptions& options, const std::string& there_title, ComparePageBuilder* page,
                 std::vector<ComparisonReport*> reports);

    const ComparisonSettings& Settings() const { return settings_; }
    const PixelRule& Pixels() const { return pixel_rule_; }

    // The first difference of the two frames' figures.
    FrameVerdict Figures(const FrameReport& here, const FrameReport& there) const;
    // The frame's pixels decide a frame whose figures agree.
    static void AddPixels(FrameVerdict& verdict, const PixelComparison& pixels);
    // A frame that agrees with the frame after it there.
    void AddFrameShift(FrameVerdict& verdict, const FrameReport& here, const FrameAfter& after) const;
    // The frame on the page, with both pictures when they are to be shown (null otherwise), and in
    // each report.
    void Record(int frame, const FrameVerdict& verdict, const FrameReport& here, const FrameReport& there,
                const Image* here_picture, const Image* there_picture);

private:
    ComparisonSettings settings_;
    PixelRule pixel_rule_;
    ComparePageBuilder* page_;
    std::vector<ComparisonReport*> reports_;
};

// The frame the diff picture marks, held with its two pictures alone: the frame asked for, otherwise
// the one where the most pixels differ (none while no pixel differs).
class DiffFrameChoice {
public:
    explicit DiffFrameChoice(std::optional<int> asked = std::nullopt) : asked_(asked) {}

    // Whether a frame whose pictures differ in `differing` pixels would be kept: asked first by a caller
    // whose pictures cost something to make.
    bool Wants(int frame, long long differing) const {
        return asked_ ? frame == *asked_ : differing > pixels_;
    }
    // A frame whose pictures differ in `differing` pixels, kept when it is wanted.
    void Offer(long long differing, const FrameReport& here, const FrameReport& there,
               const Image& here_picture, const Image& there_picture);

    int Frame() const { return frame_; }  // 0 while none is chosen.
    long long Pixels() const { return pixels_; }
    // The chosen frame's pictures, their differing pixels marked.
    Image Picture(const PixelRule& rule) const;

private:
    std::optional<int> asked_;
    int frame_ = 0;
    long long pixels_ = 0;
    Image here_;
    Image there_;
    std::array<std::uint8_t, 3> here_background_{};
    std::array<std::uint8_t, 3> there_background_{};
};

// A saved file's frames compared one behind its reading: a frame waits until the file's next frame is
// read, which is its frame after there when it follows it directly. `Here` is what it is compared with.
template <typename Here>
class FrameBehind {
public:
    using Compare = std::function<void(const Here& here, const FrameReport& there, const FrameReport* after)>;

    explicit FrameBehind(Compare compare) : compare_(std::move(compare)) {}

    // The file's next frame is read: the frame waiting is compared, with it as its frame after when it
    // follows.
    void Read(const FrameReport& next) {
        Flush(waiting_ && next.frame == waiting_->second.frame + 1 ? &next : nullptr);
    }
    void Wait(Here here, const FrameReport& there) { waiting_.emplace(std::move(here), there); }
    // The frame waiting, if any, compared now with `after` as its frame after (none: not known).
    void Flush(const FrameReport* after = nullptr) {
        if (!waiting_) return;
        const std::pair<Here, FrameReport> frame = std::move(*waiting_);
        waiting_.reset();  // Compared once, even when comparing it throws.
        compare_(frame.first, frame.second, after);
    }

private:
    Compare compare_;
    std::optional<std::pair<Here, FrameReport>> waiting_;
};
