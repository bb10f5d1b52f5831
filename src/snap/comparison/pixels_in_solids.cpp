/*
 * Finds the solid whose screen rectangle covers the most counting pixels. CountingPixels adds the
 * verdicts up once into a table of corner sums, from which SolidHoldingMost reads the count for
 * each solid's rectangle. Overlapping rectangles each count the pixels they share.
 */
#include "snap/comparison/pixels_in_solids.h"

#include <algorithm>
#include <cstddef>

namespace {

// Counting pixels above and to the left of each corner: any rectangle's count in four look-ups,
// however many solids a learner draws.
class CountingPixels {
public:
    // A table of (width + 1) x (height + 1) corners: 2 x 2 pixels need Corner(2, 2) + 1 = 9 sums.
    // The top row and left column stay 0, so rectangles at the edge need no special case.
    CountingPixels(const std::vector<PixelVerdict>& verdicts, int width, int height)
        : width_(width), height_(height), sums_(Corner(width, height) + 1, 0) {
        for (int y = 0; y < height; ++y) {
            long long row = 0;
            for (int x = 0; x < width; ++x) {
                row += verdicts[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(x)] == PixelVerdict::kCounts;
                sums_[Corner(x + 1, y + 1)] = sums_[Corner(x + 1, y)] + row;
            }
        }
    }

    // Within the picture: a rectangle of a window of another size is cut to it.
    long long In(const ScreenRect& rect) const {
        const int left = std::clamp(rect.left, 0, width_);
        // Clamped from `left` up, so a rectangle outside the picture or turned inside out has no
        // width and counts 0.
        const int right = std::clamp(rect.right, left, width_);
        const int top = std::clamp(rect.top, 0, height_);
        const int bottom = std::clamp(rect.bottom, top, height_);
        // The part above and to the left is taken away twice, so it is added back once.
        return sums_[Corner(right, bottom)] - sums_[Corner(left, bottom)] - sums_[Corner(right, top)] +
               sums_[Corner(left, top)];
    }

private:
    std::size_t Corner(int x, int y) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_ + 1) +
               static_cast<std::size_t>(x);
    }

    // Must be declared before sums_, whose size Corner works out from it.
    int width_;
    int height_;
    std::vector<long long> sums_;
};

}  // namespace

std::optional<PixelsInSolid> SolidHoldingMost(const std::vector<PixelVerdict>& verdicts, int width,
                                              int height, const std::vector<SolidReport>& solids,
                                              long long differing) {
    const bool any_rectangle =
        std::any_of(solids.begin(), solids.end(), [](const SolidReport& solid) { return solid.screen; });
    // An empty list of verdicts, which means that all pixels agree, fails the size test here.
    if (differing <= 0 || !any_rectangle || width <= 0 || height <= 0 ||
        verdicts.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return std::nullopt;
    const CountingPixels counting(verdicts, width, height);
    PixelsInSolid most;
    for (std::size_t i = 0; i < solids.size(); ++i) {
        if (!solids[i].screen) continue;
        const long long inside = counting.In(*solids[i].screen);
        // Strictly more, so the first drawn wins a tie and a solid holding none is not chosen.
        if (inside > most.pixels) most = {static_cast<int>(i + 1), inside};
    }
    // Doubled rather than halved, to avoid rounding: of 7 differing pixels, 3 are too few (6 < 7)
    // and 4 are enough.
    if (most.solid == 0 || 2 * most.pixels < differing) return std::nullopt;
    return most;
}
