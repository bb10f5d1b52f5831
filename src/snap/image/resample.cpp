// Scales pictures down by area averaging in linear light: each output pixel is the mean of the source area
// under it, a partly covered source pixel counting by the share covered. Averaging sRGB bytes directly
// would darken every edge between a light and a dark colour.
#include "snap/image/resample.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace {

double DecodeSrgb(double encoded) {
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

// Linear light of each byte value.
std::array<double, 256> LinearOfByte() {
    std::array<double, 256> linear{};
    for (std::size_t value = 0; value < linear.size(); ++value) {
        linear[value] = DecodeSrgb(static_cast<double>(value) / 255.0);
    }
    return linear;
}

// Linear light halfway (in sRGB) between byte values k and k + 1: rounding to the nearest byte is then
// counting the thresholds at or below a value, exactly and without pow per pixel.
std::array<double, 255> RoundingThresholds() {
    std::array<double, 255> thresholds{};
    for (std::size_t value = 0; value < thresholds.size(); ++value) {
        thresholds[value] = DecodeSrgb((static_cast<double>(value) + 0.5) / 255.0);
    }
    return thresholds;
}

const std::array<double, 256> kLinear = LinearOfByte();
const std::array<double, 255> kThresholds = RoundingThresholds();

// One source pixel under an output pixel and its share of that output pixel.
struct Tap {
    std::size_t source;
    double weight;
};

// For each output pixel along one axis, the source pixels its footprint covers, with shares adding up to 1.
std::vector<std::vector<Tap>> Footprints(int source_size, int output_size) {
    const double ratio = static_cast<double>(source_size) / static_cast<double>(output_size);
    std::vector<std::vector<Tap>> footprints(static_cast<std::size_t>(output_size));
    for (int out = 0; out < output_size; ++out) {
        const double begin = out * ratio;
        const double end = out == output_size - 1 ? source_size : (out + 1) * ratio;
        const int first = static_cast<int>(std::floor(begin));
        const int last = std::min(source_size, static_cast<int>(std::ceil(end)));
        std::vector<Tap>& taps = footprints[static_cast<std::size_t>(out)];
        double total = 0.0;
        for (int source = first; source < last; ++source) {
            const double covered = std::min(end, source + 1.0) - std::max(begin, static_cast<double>(source));
            if (covered > 1e-9) {
                taps.push_back({static_cast<std::size_t>(source), covered});
                total += covered;
            }
        }
        for (Tap& tap : taps) {
            tap.weight /= total;
        }
    }
    return footprints;
}

}  // namespace

Image Downscale(const Image& image, double scale) {
    if (!(scale > 0.0 && scale <= 1.0)) {  // Written so that NaN is refused too.
        throw std::invalid_argument("scale must be above 0 and at most 1");
    }
    if (image.width < 1 || image.height < 1 ||
        image.rgb.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3) {
        throw std::invalid_argument("the picture's bytes do not match its size");
    }
    if (scale == 1.0) {
        return image;
    }
    Image scaled;
    scaled.width = std::max(1, static_cast<int>(std::lround(image.width * scale)));
    scaled.height = std::max(1, static_cast<int>(std::lround(image.height * scale)));
    const std::vector<std::vector<Tap>> columns = Footprints(image.width, scaled.width);
    const std::vector<std::vector<Tap>> rows = Footprints(image.height, scaled.height);

    // Across first: every source row shrunk to the output width, in linear light.
    const std::size_t source_width = static_cast<std::size_t>(image.width);
    const std::size_t out_width = static_cast<std::size_t>(scaled.width);
    std::vector<double> across(static_cast<std::size_t>(image.height) * out_width * 3, 0.0);
    for (std::size_t y = 0; y < static_cast<std::size_t>(image.height); ++y) {
        const std::uint8_t* source_row = image.rgb.data() + y * source_width * 3;
        double* out_row = across.data() + y * out_width * 3;
        for (std::size_t x = 0; x < out_width; ++x) {
            for (const Tap& tap : columns[x]) {
                for (std::size_t channel = 0; channel < 3; ++channel) {
                    out_row[x * 3 + channel] += tap.weight * kLinear[source_row[tap.source * 3 + channel]];
                }
            }
        }
    }

    // Then down: rows of that averaged and rounded back to sRGB bytes.
    scaled.rgb.resize(out_width * static_cast<std::size_t>(scaled.height) * 3);
    std::vector<double> sum(out_width * 3);
    for (std::size_t y = 0; y < static_cast<std::size_t>(scaled.height); ++y) {
        std::fill(sum.begin(), sum.end(), 0.0);
        for (const Tap& tap : rows[y]) {
            const double* source_row = across.data() + tap.source * out_width * 3;
            for (std::size_t i = 0; i < sum.size(); ++i) {
                sum[i] += tap.weight * source_row[i];
            }
        }
        std::uint8_t* out_row = scaled.rgb.data() + y * out_width * 3;
        for (std::size_t i = 0; i < sum.size(); ++i) {
            out_row[i] = static_cast<std::uint8_t>(
                std::upper_bound(kThresholds.begin(), kThresholds.end(), sum[i]) - kThresholds.begin());
        }
    }
    return scaled;
}
