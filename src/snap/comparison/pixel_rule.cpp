/*
 * Compares two pictures channel by channel and gives each pixel a verdict. JudgePixels first marks
 * each differing pixel as counting, then has GroupFrom collect the groups that touch, and turns
 * them into specks only if all groups pass. Sizes are taken from `here` alone, so both pictures
 * must have the same size, with three bytes a pixel.
 */
#include "snap/comparison/pixel_rule.h"

#include <cstddef>
#include <cstdlib>

namespace {

bool Differs(const Image& here, const Image& there, std::size_t pixel, int tolerance) {
    // Pixel 2 has bytes 6, 7 and 8. With a tolerance of 4, channels 4 apart agree and 5 apart
    // differ.
    for (std::size_t at = pixel * 3; at < pixel * 3 + 3; ++at) {
        if (std::abs(here.rgb[at] - there.rgb[at]) > tolerance) return true;
    }
    return false;
}

// The differing pixels that touch `start`, itself among them, each marked in `grouped`.
void GroupFrom(std::size_t start, int width, int height, const std::vector<PixelVerdict>& verdicts,
               std::vector<bool>& grouped, std::vector<std::size_t>& group) {
    // The group is also the queue: pixels appended below are visited by the same loop, which needs
    // no recursion however large the group.
    group.assign(1, start);
    grouped[start] = true;
    for (std::size_t next = 0; next < group.size(); ++next) {
        const int x = static_cast<int>(group[next] % static_cast<std::size_t>(width));
        const int y = static_cast<int>(group[next] / static_cast<std::size_t>(width));
        for (int near_y = y - 1; near_y <= y + 1; ++near_y) {
            for (int near_x = x - 1; near_x <= x + 1; ++near_x) {
                if (near_x < 0 || near_y < 0 || near_x >= width || near_y >= height) continue;
                const std::size_t near = static_cast<std::size_t>(near_y) * static_cast<std::size_t>(width) +
                                         static_cast<std::size_t>(near_x);
                if (verdicts[near] == PixelVerdict::kAgrees || grouped[near]) continue;
                // Marked when queued, not when visited, or a pixel with two neighbours in the
                // group would be added twice.
                grouped[near] = true;
                group.push_back(near);
            }
        }
    }
}

}  // namespace

std::vector<PixelVerdict> JudgePixels(const Image& here, const Image& there, const PixelRule& rule) {
    const std::size_t count = static_cast<std::size_t>(here.width) * static_cast<std::size_t>(here.height);
    std::vector<PixelVerdict> verdicts;
    for (std::size_t pixel = 0; pixel < count; ++pixel) {
        if (!Differs(here, there, pixel, rule.tolerance)) continue;
        // Allocated at the first difference, so that pictures that agree give an empty list.
        if (verdicts.empty()) verdicts.assign(count, PixelVerdict::kAgrees);
        verdicts[pixel] = PixelVerdict::kCounts;
    }
    if (verdicts.empty() || rule.specks == 0) return verdicts;
    std::vector<bool> grouped(count, false);
    std::vector<std::size_t> group;
    long long differing = 0;
    for (std::size_t pixel = 0; pixel < count; ++pixel) {
        if (verdicts[pixel] == PixelVerdict::kAgrees || grouped[pixel]) continue;
        GroupFrom(pixel, here.width, here.height, verdicts, grouped, group);
        differing += static_cast<long long>(group.size());
        // Returning here leaves every differing pixel counting. With 10 specks allowed, five pairs
        // pass, while one more pixel makes 11 and fails.
        if (group.size() > static_cast<std::size_t>(kMostSpeckPixels) || differing > rule.specks)
            return verdicts;
    }
    for (PixelVerdict& verdict : verdicts) {
        if (verdict == PixelVerdict::kCounts) verdict = PixelVerdict::kSpeck;
    }
    return verdicts;
}
