#include "snap/comparison/frame_comparison.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "snap/report/report_format.h"

namespace {

// Two numbers with as few decimals, 2 at least, as it takes to tell them apart.
std::pair<std::string, std::string> Apart(double here, double there) {
    constexpr int kMostDecimals = 8;
    for (int decimals = 2;; ++decimals) {
        std::string a = FixedNumber(here, decimals);
        std::string b = FixedNumber(there, decimals);
        if (a != b || decimals == kMostDecimals) return {a, b};
    }
}

// A figure that is no number is named so: never within a tolerance, not even of itself.
std::string NotFinite(double value) {
    if (std::isnan(value)) return "not a number";
    return value > 0 ? "infinity" : "minus infinity";
}

bool Near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

std::string Plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

std::string Label(const SolidReport& solid) { return SolidSummary(solid.kind, solid.parameters); }

std::string Colour(const std::array<float, 4>& colour, bool alpha) {
    std::string text =
        "(" + FixedNumber(colour[0], 2) + ", " + FixedNumber(colour[1], 2) + ", " + FixedNumber(colour[2], 2);
    if (alpha) text += ", " + FixedNumber(colour[3], 2);
    return text + ")";
}

std::string Step(const ChainEntry* step, bool with_source) {
    if (step == nullptr) return "nothing";
    std::string text = ChainCallText(step->call, step->arguments);
    if (with_source && step->source) text += " at " + *step->source;
    return text;
}

bool SameStep(const ChainEntry& a, const ChainEntry& b, double tolerance) {
    if (a.call != b.call || a.arguments.size() != b.arguments.size()) return false;
    for (std::size_t i = 0; i < a.arguments.size(); ++i) {
        if (!Near(a.arguments[i], b.arguments[i], tolerance)) return false;
    }
    return true;
}

// Names the first entry of two chains that differs; the source of "there" only when it is another.
void AddChainStep(const SolidReport& here, const SolidReport& there, double tolerance,
                  Difference* difference) {
    if (here.chain.empty() || there.chain.empty()) return;
    const std::size_t longest = std::max(here.chain.size(), there.chain.size());
    for (std::size_t i = 0; i < longest; ++i) {
        const ChainEntry* a = i < here.chain.size() ? &here.chain[i] : nullptr;
        const ChainEntry* b = i < there.chain.size() ? &there.chain[i] : nullptr;
        if (a != nullptr && b != nullptr && SameStep(*a, *b, tolerance)) continue;
        difference->here_step = Step(a, true);
        difference->there_step = Step(b, a == nullptr || b == nullptr || a->source != b->source);
        difference->sentence += "; here " + difference->here_step + ", there " + difference->there_step;
        return;
    }
}

// "<subject> is <here> here and <there> in scene 6".
std::string IsHereAndThere(const std::string& subject, const Difference& difference,
                           const std::string& there_name) {
    std::string sentence = subject + " is ";
    sentence += difference.here;
    sentence += " here and ";
    sentence += difference.there;
    sentence += " ";
    sentence += there_name;
    return sentence;
}

Difference NumberDifference(std::string what, int solid, double here, double there) {
    Difference difference;
    difference.what = std::move(what);
    difference.solid = solid;
    difference.here_number = here;
    difference.there_number = there;
    std::tie(difference.here, difference.there) = Apart(here, there);
    if (!std::isfinite(here)) difference.here = NotFinite(here);
    if (!std::isfinite(there)) difference.there = NotFinite(there);
    return difference;
}

std::optional<Difference> SolidDifference(const SolidReport& here, const SolidReport& there, int number,
                                          double tolerance, const std::string& there_name) {
    const std::string name = "solid " + std::to_string(number);
    const std::string label = name + " (" + Label(here) + "): ";
    if (here.kind != there.kind) {
        Difference difference;
        difference.what = "kind";
        difference.solid = number;
        difference.here = Label(here);
        difference.there = Label(there);
        difference.sentence = name + " is a " + here.kind + " here and a " + there.kind + " " + there_name;
        return difference;
    }
    // Solids of one kind have the same parameters; a report that leaves one out has it "not given".
    const SolidParameter not_given{"", NAN};
    for (std::size_t i = 0; i < std::max(here.parameters.size(), there.parameters.size()); ++i) {
        const SolidParameter& a = i < here.parameters.size() ? here.parameters[i] : not_given;
        const SolidParameter& b = i < there.parameters.size() ? there.parameters[i] : not_given;
        if (a.name == b.name && Near(a.value, b.value, tolerance)) continue;
        const std::string& parameter = a.name.empty() ? b.name : a.name;
        Difference difference = NumberDifference(parameter, number, a.value, b.value);
        if (a.name.empty()) difference.here = "not given";
        if (b.name.empty()) difference.there = "not given";
        difference.sentence =
            IsHereAndThere(label + ParameterName(here.kind, parameter), difference, there_name);
        return difference;
    }
    for (std::size_t channel = 0; channel < 4; ++channel) {
        if (Near(here.colour[channel], there.colour[channel], tolerance)) continue;
        const bool alpha = !Near(here.colour[3], there.colour[3], tolerance);
        Difference difference;
        difference.what = "colour";
        difference.solid = number;
        difference.here = Colour(here.colour, alpha);
        difference.there = Colour(there.colour, alpha);
        difference.sentence = IsHereAndThere(label + "colour", difference, there_name);
        return difference;
    }
    if (here.lit != there.lit) {
        Difference difference;
        difference.what = "lighting";
        difference.solid = number;
        difference.here = here.lit ? "on" : "off";
        difference.there = there.lit ? "on" : "off";
        difference.sentence = IsHereAndThere(label + "lighting", difference, there_name);
        return difference;
    }
    for (int element = 0; element < 16; ++element) {
        const int row = element / 4;  // Row by row, as the report lists them.
        const int column = element % 4;
        const double a = here.model[column][row];
        const double b = there.model[column][row];
        if (Near(a, b, tolerance)) continue;
        Difference difference = NumberDifference("model matrix", number, a, b);
        difference.row = row + 1;
        difference.column = column + 1;
        difference.sentence = IsHereAndThere(label + "model matrix row " + std::to_string(difference.row) +
                                                 ", column " + std::to_string(difference.column),
                                             difference, there_name);
        AddChainStep(here, there, tolerance, &difference);
        return difference;
    }
    return std::nullopt;
}

// Whether the pixel whose red is at rgb[at] differs by more than the tolerance in some channel.
bool PixelDiffers(const Image& here, const Image& there, std::size_t at, int tolerance) {
    for (std::size_t channel = at; channel < at + 3; ++channel) {
        if (std::abs(here.rgb[channel] - there.rgb[channel]) > tolerance) return true;
    }
    return false;
}

}  // namespace

std::optional<Difference> FirstSolidDifference(const FrameReport& here, const FrameReport& there,
                                               double tolerance, const std::string& there_name) {
    if (here.solids.size() != there.solids.size()) {
        Difference difference;
        difference.what = "solid count";
        difference.here_number = static_cast<double>(here.solids.size());
        difference.there_number = static_cast<double>(there.solids.size());
        difference.here = std::to_string(here.solids.size());
        difference.there = std::to_string(there.solids.size());
        difference.sentence =
            Plural(here.solids.size(), "solid", "solids") + " here, " + difference.there + " " + there_name;
        return difference;
    }
    for (std::size_t i = 0; i < here.solids.size(); ++i) {
        std::optional<Difference> difference =
            SolidDifference(here.solids[i], there.solids[i], static_cast<int>(i + 1), tolerance, there_name);
        if (difference) return difference;
    }
    return std::nullopt;
}

PixelComparison ComparePixels(const Image& here, const Image& there, int tolerance) {
    PixelComparison comparison;
    if (here.width != there.width || here.height != there.height) {
        comparison.differing =
            static_cast<long long>(std::max(here.width, there.width)) * std::max(here.height, there.height);
        return comparison;
    }
    const std::size_t count = static_cast<std::size_t>(here.width) * static_cast<std::size_t>(here.height);
    for (std::size_t pixel = 0; pixel < count; ++pixel) {
        if (!PixelDiffers(here, there, pixel * 3, tolerance)) continue;
        if (comparison.differing == 0) {
            comparison.first_x = static_cast<int>(pixel % static_cast<std::size_t>(here.width));
            comparison.first_y = static_cast<int>(pixel / static_cast<std::size_t>(here.width));
        }
        ++comparison.differing;
    }
    return comparison;
}

std::optional<Difference> PixelDifference(const PixelComparison& pixels) {
    if (pixels.differing == 0) return std::nullopt;
    Difference difference;
    difference.what = "pixels";
    difference.pixels = pixels.differing;
    difference.first_x = pixels.first_x;
    difference.first_y = pixels.first_y;
    difference.sentence =
        "solids agree; " + std::to_string(pixels.differing) +
        (pixels.differing == 1 ? " pixel differs, at (" : " pixels differ, the first at (") +
        std::to_string(pixels.first_x) + ", " + std::to_string(pixels.first_y) + ")";
    return difference;
}

Image DiffPicture(const Image& here, const Image& there, int tolerance) {
    Image picture = here;
    const bool same_size = here.width == there.width && here.height == there.height;
    for (std::size_t at = 0; at + 2 < picture.rgb.size(); at += 3) {
        const bool differs = !same_size || PixelDiffers(here, there, at, tolerance);
        for (std::size_t channel = 0; channel < 3; ++channel) {
            picture.rgb[at + channel] =
                differs ? kDiffMark[channel]
                        : static_cast<std::uint8_t>(255 - (255 - picture.rgb[at + channel]) / 4);
        }
    }
    return picture;
}
