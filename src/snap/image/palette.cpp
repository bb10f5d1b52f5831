// Colour tables for the snapshot pictures: exact up to 256 colours; beyond, the key colours and the shades of
// pure red first (banding on the lit faces is what a viewer would notice), median cut for the blends.
#include "snap/image/palette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <set>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::size_t kMaxEntries = 256;
// Entries kept for colours other than the key colours and the red shades, while there are that many.
constexpr std::size_t kOtherReserve = 32;
// Rounds of refinement after median cut; the error hardly falls after a few.
constexpr int kRefineRounds = 4;

using Packed = std::uint32_t;

Packed Pack(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return static_cast<Packed>(r) << 16U | static_cast<Packed>(g) << 8U | static_cast<Packed>(b);
}

std::uint8_t Channel(Packed colour, std::size_t channel) {
    return static_cast<std::uint8_t>(colour >> (16U - 8U * channel) & 0xFFU);
}

Rgb Unpack(Packed colour) { return {Channel(colour, 0), Channel(colour, 1), Channel(colour, 2)}; }

// White and the three axis colours, kept exact whenever a picture has them.
constexpr Packed kKeyColours[] = {0xFFFFFFU, 0xFF0000U, 0x00FF00U, 0x0000FFU};

bool IsKey(Packed colour) {
    return std::find(std::begin(kKeyColours), std::end(kKeyColours), colour) != std::end(kKeyColours);
}

bool IsRedShade(Packed colour) { return (colour & 0xFFFFU) == 0; }

struct ColourCount {
    Packed colour;
    std::uint64_t count;
};

// The picture's distinct colours in ascending order with their pixel counts.
std::vector<ColourCount> CountColours(const Image& image) {
    std::unordered_map<Packed, std::uint64_t> counts;
    Packed previous = std::numeric_limits<Packed>::max();  // No pixel packs to this.
    std::uint64_t* slot = nullptr;                         // Runs of one colour skip the hash lookup.
    for (std::size_t i = 0; i < image.rgb.size(); i += 3) {
        const Packed colour = Pack(image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]);
        if (slot == nullptr || colour != previous) {
            slot = &counts[colour];
            previous = colour;
        }
        ++*slot;
    }
    std::vector<ColourCount> colours;
    colours.reserve(counts.size());
    for (const auto& [colour, count] : counts) {
        colours.push_back({colour, count});
    }
    std::sort(colours.begin(), colours.end(),
              [](const ColourCount& a, const ColourCount& b) { return a.colour < b.colour; });
    return colours;
}

std::vector<Packed> ColoursOf(const std::vector<ColourCount>& colours) {
    std::vector<Packed> entries;
    entries.reserve(colours.size());
    for (const ColourCount& colour : colours) {
        entries.push_back(colour.colour);
    }
    return entries;
}

// Shades of red as few as the budget: the neighbouring groups closest together merge first, so that with
// nearly every shade present each group spans at most two neighbouring shades. Keeps ascending order.
std::vector<Packed> ReduceRedShades(const std::vector<ColourCount>& shades, std::size_t budget) {
    struct Group {
        Packed low;
        Packed high;
        std::uint64_t count;
        std::uint64_t weighted_red;
    };
    std::vector<Group> groups;
    groups.reserve(shades.size());
    for (const ColourCount& shade : shades) {
        groups.push_back({shade.colour, shade.colour, shade.count, shade.count * Channel(shade.colour, 0)});
    }
    while (groups.size() > std::max<std::size_t>(budget, 1)) {
        std::size_t closest = 0;
        for (std::size_t i = 1; i + 1 < groups.size(); ++i) {
            if (groups[i + 1].high - groups[i].low < groups[closest + 1].high - groups[closest].low) {
                closest = i;
            }
        }
        Group& merged = groups[closest];
        const Group& next = groups[closest + 1];
        merged = {merged.low, next.high, merged.count + next.count, merged.weighted_red + next.weighted_red};
        groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(closest) + 1);
    }
    std::vector<Packed> entries;
    for (const Group& group : groups) {
        const std::uint64_t red = (group.weighted_red + group.count / 2) / group.count;
        entries.push_back(Pack(static_cast<std::uint8_t>(red), 0, 0));
    }
    return entries;
}

// A box of median cut: a range of the colours being shared out.
struct Box {
    std::size_t begin;
    std::size_t end;
    double error;      // Pixel-weighted squared distance to the box's mean.
    std::size_t axis;  // The channel along which the colours spread most.
    Packed mean;
};

Box MeasureBox(const std::vector<ColourCount>& colours, std::size_t begin, std::size_t end) {
    double count = 0.0;
    double sum[3] = {0.0, 0.0, 0.0};
    double squares[3] = {0.0, 0.0, 0.0};
    for (std::size_t i = begin; i < end; ++i) {
        const auto weight = static_cast<double>(colours[i].count);
        count += weight;
        for (std::size_t channel = 0; channel < 3; ++channel) {
            const double value = Channel(colours[i].colour, channel);
            sum[channel] += weight * value;
            squares[channel] += weight * value * value;
        }
    }
    Box box{begin, end, 0.0, 0, 0};
    std::uint8_t mean[3] = {0, 0, 0};
    double widest = -1.0;
    for (std::size_t channel = 0; channel < 3; ++channel) {
        const double spread = std::max(0.0, squares[channel] - sum[channel] * sum[channel] / count);
        box.error += spread;
        if (spread > widest) {
            widest = spread;
            box.axis = channel;
        }
        mean[channel] = static_cast<std::uint8_t>(std::lround(sum[channel] / count));
    }
    box.mean = Pack(mean[0], mean[1], mean[2]);
    return box;
}

// At most budget entries for the colours: the box with the largest error splits at its pixel-weighted
// median along its widest channel, until the budget is spent or every box holds a single colour.
std::vector<Packed> MedianCut(std::vector<ColourCount> colours, std::size_t budget) {
    if (colours.size() <= budget) {
        return ColoursOf(colours);
    }
    std::vector<Box> boxes;
    if (budget > 0 && !colours.empty()) {
        boxes.push_back(MeasureBox(colours, 0, colours.size()));
    }
    while (boxes.size() < budget) {
        const auto worst = std::max_element(boxes.begin(), boxes.end(),
                                            [](const Box& a, const Box& b) { return a.error < b.error; });
        if (worst->end - worst->begin < 2) {
            break;
        }
        const Box box = *worst;
        const std::size_t axis = box.axis;
        const auto first = colours.begin() + static_cast<std::ptrdiff_t>(box.begin);
        const auto last = colours.begin() + static_cast<std::ptrdiff_t>(box.end);
        std::sort(first, last, [axis](const ColourCount& a, const ColourCount& b) {
            const std::uint8_t value_a = Channel(a.colour, axis);
            const std::uint8_t value_b = Channel(b.colour, axis);
            return value_a != value_b ? value_a < value_b : a.colour < b.colour;
        });
        std::uint64_t total = 0;
        for (std::size_t i = box.begin; i < box.end; ++i) {
            total += colours[i].count;
        }
        std::size_t split = box.begin + 1;
        for (std::uint64_t below = colours[box.begin].count; split + 1 < box.end && 2 * below < total;
             ++split) {
            below += colours[split].count;
        }
        *worst = MeasureBox(colours, box.begin, split);
        boxes.push_back(MeasureBox(colours, split, box.end));
    }
    std::vector<Packed> entries;
    entries.reserve(boxes.size());
    for (const Box& box : boxes) {
        entries.push_back(box.mean);
    }
    return entries;
}

int SquaredDistance(Packed a, Packed b) {
    int distance = 0;
    for (std::size_t channel = 0; channel < 3; ++channel) {
        const int difference = Channel(a, channel) - Channel(b, channel);
        distance += difference * difference;
    }
    return distance;
}

// The nearest entry; on a tie the first.
std::uint8_t Nearest(const std::vector<Packed>& entries, Packed colour) {
    std::size_t best = 0;
    int best_distance = std::numeric_limits<int>::max();
    for (std::size_t i = 0; i < entries.size() && best_distance > 0; ++i) {
        const int distance = SquaredDistance(entries[i], colour);
        if (distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return static_cast<std::uint8_t>(best);
}

// Lloyd rounds over the shared entries: each remaining colour joins its nearest entry of the whole table,
// then every shared entry moves to the pixel-weighted mean of its members. Key and red entries stay put.
void Refine(std::vector<Packed>& entries, std::size_t first_shared, const std::vector<ColourCount>& others) {
    if (others.size() <= entries.size() - first_shared) {
        return;  // Every remaining colour has an exact entry already.
    }
    for (int round = 0; round < kRefineRounds; ++round) {
        std::vector<std::array<double, 4>> sums(entries.size(), {0.0, 0.0, 0.0, 0.0});
        for (const ColourCount& colour : others) {
            std::array<double, 4>& sum = sums[Nearest(entries, colour.colour)];
            const auto weight = static_cast<double>(colour.count);
            for (std::size_t channel = 0; channel < 3; ++channel) {
                sum[channel] += weight * Channel(colour.colour, channel);
            }
            sum[3] += weight;
        }
        for (std::size_t i = first_shared; i < entries.size(); ++i) {
            const std::array<double, 4>& sum = sums[i];
            if (sum[3] > 0.0) {
                entries[i] = Pack(static_cast<std::uint8_t>(std::lround(sum[0] / sum[3])),
                                  static_cast<std::uint8_t>(std::lround(sum[1] / sum[3])),
                                  static_cast<std::uint8_t>(std::lround(sum[2] / sum[3])));
            }
        }
    }
}

std::vector<Packed> BuildPalette(const std::vector<ColourCount>& colours) {
    if (colours.size() <= kMaxEntries) {
        return ColoursOf(colours);
    }
    std::vector<Packed> entries;
    std::vector<ColourCount> red_shades;
    std::vector<ColourCount> others;
    for (const ColourCount& colour : colours) {
        if (IsKey(colour.colour)) {
            entries.push_back(colour.colour);
        } else if (IsRedShade(colour.colour)) {
            red_shades.push_back(colour);
        } else {
            others.push_back(colour);
        }
    }
    const std::size_t red_budget = kMaxEntries - entries.size() - std::min(others.size(), kOtherReserve);
    for (const Packed shade : ReduceRedShades(red_shades, red_budget)) {
        entries.push_back(shade);
    }
    const std::size_t first_shared = entries.size();
    for (const Packed entry : MedianCut(others, kMaxEntries - entries.size())) {
        entries.push_back(entry);
    }
    Refine(entries, first_shared, others);
    // A box's mean can round onto an entry already there.
    std::set<Packed> seen;
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&seen](Packed entry) { return !seen.insert(entry).second; }),
                  entries.end());
    return entries;
}

}  // namespace

IndexedImage Quantize(const Image& image) {
    if (image.width < 1 || image.height < 1 ||
        image.rgb.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3) {
        throw std::invalid_argument("the picture's bytes do not match its size");
    }
    const std::vector<ColourCount> colours = CountColours(image);
    const std::vector<Packed> entries = BuildPalette(colours);

    // Each distinct colour looks up its entry once; the pixels then only read this table.
    std::unordered_map<Packed, std::uint8_t> index_of;
    index_of.reserve(colours.size());
    for (const ColourCount& colour : colours) {
        index_of.emplace(colour.colour, Nearest(entries, colour.colour));
    }

    IndexedImage indexed;
    for (const Packed entry : entries) {
        indexed.palette.push_back(Unpack(entry));
    }
    indexed.indices.resize(image.rgb.size() / 3);
    Packed previous = std::numeric_limits<Packed>::max();
    std::uint8_t index = 0;
    for (std::size_t pixel = 0; pixel < indexed.indices.size(); ++pixel) {
        const std::uint8_t* rgb = image.rgb.data() + pixel * 3;
        const Packed colour = Pack(rgb[0], rgb[1], rgb[2]);
        if (colour != previous) {
            index = index_of.find(colour)->second;
            previous = colour;
        }
        indexed.indices[pixel] = index;
    }
    return indexed;
}
