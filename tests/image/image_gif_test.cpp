// GifWriter, read back with giflib: frame count, endless loop, each frame's delay, exact colours for frames
// of at most 256 colours, key colours exact and red shades without banding beyond that; failures throw and
// leave no file. Catches a lost loop extension, wrong delays, a generic palette, and a broken frame update.
#include <gif_lib.h>

#include <array>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "gif_playback.h"
#include "snap/image/gif_writer.h"

namespace {

namespace fs = std::filesystem;

using Rgb = std::array<std::uint8_t, 3>;

Image Filled(int width, int height, Rgb colour) {
    Image image{width, height, {}};
    for (int i = 0; i < width * height; ++i) {
        image.rgb.insert(image.rgb.end(), colour.begin(), colour.end());
    }
    return image;
}

void Set(Image& image, int x, int y, Rgb colour) {
    const auto at = static_cast<std::size_t>(y * image.width + x) * 3;
    image.rgb[at] = colour[0];
    image.rgb[at + 1] = colour[1];
    image.rgb[at + 2] = colour[2];
}

Rgb At(const Image& image, int x, int y) {
    const auto at = static_cast<std::size_t>(y * image.width + x) * 3;
    return {image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
}

// What a viewer shows of a GIF: each frame drawn over what the one before left after its disposal.
using DecodedGif = PlayedGif;

DecodedGif ReadGif(const std::string& path) {
    std::string error;
    std::optional<PlayedGif> played = PlayGif(path, &error);
    if (!played) ADD_FAILURE() << error;
    return played.value_or(PlayedGif{});
}

class GifTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "image-gif-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        path_ = (folder_ / "frames.gif").string();
    }
    void TearDown() override { fs::remove_all(folder_); }

    void Write(const std::vector<Image>& frames, int delay) {
        GifWriter writer(path_, delay);
        for (const Image& frame : frames) {
            writer.AddFrame(frame);
        }
        writer.Finish();
    }

    fs::path folder_;
    std::string path_;
};

constexpr Rgb kWhite = {255, 255, 255};
constexpr Rgb kRed = {255, 0, 0};
constexpr Rgb kGreen = {0, 255, 0};
constexpr Rgb kBlue = {0, 0, 255};

// Axes over white and a shaded red square moving right by 5 pixels a frame.
std::vector<Image> MovingSquare() {
    std::vector<Image> frames;
    for (int frame = 0; frame < 6; ++frame) {
        Image image = Filled(60, 40, kWhite);
        for (int x = 0; x < 60; ++x) {
            Set(image, x, 30, kRed);
        }
        for (int y = 0; y < 40; ++y) {
            Set(image, 2, y, kGreen);
            Set(image, 3, 39 - y, kBlue);
        }
        for (int y = 5; y < 15; ++y) {
            for (int x = 0; x < 10; ++x) {
                Set(image, 10 + 5 * frame + x, y, {static_cast<std::uint8_t>(100 + 10 * x + y), 0, 0});
            }
        }
        frames.push_back(image);
    }
    return frames;
}

// Two frames of 256 distinct colours each, no colour shared between them.
std::vector<Image> Exactly256Colours() {
    Image first = Filled(16, 16, kWhite);
    Image second = Filled(16, 16, kWhite);
    for (int i = 0; i < 256; ++i) {
        const auto level = static_cast<std::uint8_t>(i);
        Set(first, i % 16, i / 16, {level, static_cast<std::uint8_t>(255 - i), 7});
        Set(second, i % 16, i / 16, {level, level, 200});
    }
    return {first, second};
}

std::vector<Image> StillFrames() {
    Image image = Filled(20, 10, kWhite);
    Set(image, 19, 9, kRed);
    return {image, image, image};
}

std::vector<Image> OneColour() { return {Filled(5, 5, kWhite)}; }

struct ExactCase {
    const char* name;
    std::function<std::vector<Image>()> frames;
    int delay;
};
TOVREL_PRINT_CASE_AS_NAME(ExactCase)

const ExactCase kExactCases[] = {
    {"MovingSquare", MovingSquare, 3},
    {"Exactly256Colours", Exactly256Colours, 7},
    {"StillFramesStillCountAndWait", StillFrames, 3},
    {"OneColour", OneColour, 0},
};

class GifExactTest : public GifTest, public testing::WithParamInterface<ExactCase> {};

TEST_P(GifExactTest, DecodesToTheFramesLoopingWithTheirDelay) {
    const std::vector<Image> frames = GetParam().frames();
    Write(frames, GetParam().delay);
    const DecodedGif decoded = ReadGif(path_);
    EXPECT_EQ(decoded.loop_count, 0) << "not looping forever";
    ASSERT_EQ(decoded.frames.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        EXPECT_EQ(decoded.delays[i], GetParam().delay) << "frame " << i;
        EXPECT_EQ(decoded.frames[i].width, frames[i].width);
        EXPECT_EQ(decoded.frames[i].height, frames[i].height);
        EXPECT_TRUE(decoded.frames[i].rgb == frames[i].rgb) << "frame " << i << " has other colours";
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, GifExactTest, testing::ValuesIn(kExactCases), CaseName());

// A ramp of red shades from first_shade to 255, two columns each, over rows 0 to 14; white, green and blue
// bands; then thousands of blends of red with white and of green with white, as downscaled edges make.
Image RampWithBlends(int first_shade) {
    const int shades = 256 - first_shade;
    const int width = 2 * shades;
    Image image = Filled(width, 60, kWhite);
    for (int x = 0; x < width; ++x) {
        const int shade = first_shade + x / 2;
        for (int y = 0; y < 15; ++y) {
            Set(image, x, y, {static_cast<std::uint8_t>(shade), 0, 0});
        }
        for (int y = 25; y < 35; ++y) {
            Set(image, x, y, x < width / 2 ? kGreen : kBlue);
        }
        for (int y = 35; y < 48; ++y) {
            const double white = (y - 34) / 14.0;
            const auto red = static_cast<std::uint8_t>(shade + (255 - shade) * white);
            const auto other = static_cast<std::uint8_t>(255 * white);
            Set(image, x, y, {red, other, other});
        }
        for (int y = 48; y < 60; ++y) {
            const auto other = static_cast<std::uint8_t>(255 * (x + width * (y - 48)) / (width * 12));
            Set(image, x, y, {other, 255, other});
        }
    }
    return image;
}

// A shade may land on its neighbour when the shades outnumber what the table can hold exactly.
constexpr int kShadeTolerance = 1;
// No jump between neighbouring shades wider than this: steps of 1 are the ramp itself, 2 where a shade
// was merged with its neighbour.
constexpr int kWidestShadeStep = 2;
// The blends fill a plane (red shade by white share) with thousands of colours, and only the entries left
// beside the key colours and the red shades (32 to 48) are theirs: each lands within this many levels per
// channel, and on average within the second figure. They are a few edge pixels in a real frame.
constexpr int kBlendTolerance = 32;
constexpr double kBlendMeanTolerance = 8.0;

struct RampCase {
    const char* name;
    int first_shade;
};
TOVREL_PRINT_CASE_AS_NAME(RampCase)

const RampCase kRampCases[] = {
    {"LitFaceShades", 51},  // 205 shades, from the ambient floor up to full red.
    {"EveryShade", 0},      // 256 shades: more than the table can keep beside the other colours.
};

class GifRampTest : public GifTest, public testing::WithParamInterface<RampCase> {};

TEST_P(GifRampTest, KeepsKeyColoursExactAndTheRampSmooth) {
    const Image image = RampWithBlends(GetParam().first_shade);
    Write({image}, 3);
    const DecodedGif decoded = ReadGif(path_);
    ASSERT_EQ(decoded.frames.size(), 1U);
    const Image& shown = decoded.frames[0];
    ASSERT_EQ(shown.width, image.width);

    int previous_red = -1;
    for (int x = 0; x < image.width; x += 2) {  // One column per shade.
        const Rgb input = At(image, x, 0);
        const Rgb output = At(shown, x, 0);
        EXPECT_EQ(output[1], 0) << "shade " << int{input[0]} << " is no longer pure red";
        EXPECT_EQ(output[2], 0) << "shade " << int{input[0]} << " is no longer pure red";
        EXPECT_NEAR(output[0], input[0], kShadeTolerance) << "shade " << int{input[0]};
        if (previous_red >= 0) {
            EXPECT_GE(output[0], previous_red) << "ramp goes backwards at shade " << int{input[0]};
            EXPECT_LE(output[0] - previous_red, kWidestShadeStep) << "band at shade " << int{input[0]};
        }
        previous_red = output[0];
    }
    double blend_error = 0.0;
    int blend_channels = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb input = At(image, x, y);
            const Rgb output = At(shown, x, y);
            if (input == kWhite || input == kRed || input == kGreen || input == kBlue) {
                EXPECT_EQ(output, input) << "key colour changed at (" << x << ", " << y << ")";
            } else if (y >= 35) {
                for (std::size_t channel = 0; channel < 3; ++channel) {
                    EXPECT_NEAR(output[channel], input[channel], kBlendTolerance)
                        << "blend at (" << x << ", " << y << ") channel " << channel;
                    blend_error += std::abs(output[channel] - input[channel]);
                    ++blend_channels;
                }
            }
        }
    }
    EXPECT_LE(blend_error / blend_channels, kBlendMeanTolerance) << "mean error of the blends";
}

INSTANTIATE_TEST_SUITE_P(Ramps, GifRampTest, testing::ValuesIn(kRampCases), CaseName());

TEST_F(GifTest, MissingFolderThrowsAndLeavesNothing) {
    const fs::path missing = folder_ / "missing";
    EXPECT_THROW(GifWriter((missing / "frames.gif").string(), 3), std::runtime_error);
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_TRUE(fs::is_empty(folder_));
}

TEST_F(GifTest, FrameOfAnotherSizeThrowsAndTheFileStaysGood) {
    GifWriter writer(path_, 3);
    writer.AddFrame(Filled(10, 10, kWhite));
    EXPECT_THROW(writer.AddFrame(Filled(10, 11, kWhite)), std::invalid_argument);
    EXPECT_THROW(writer.AddFrame(Filled(11, 10, kWhite)), std::invalid_argument);
    writer.AddFrame(Filled(10, 10, kRed));
    writer.Finish();
    const DecodedGif decoded = ReadGif(path_);
    ASSERT_EQ(decoded.frames.size(), 2U);
    EXPECT_TRUE(decoded.frames[1].rgb == Filled(10, 10, kRed).rgb);
}

TEST_F(GifTest, UnfinishedWriterRemovesItsFile) {
    {
        GifWriter writer(path_, 3);
        writer.AddFrame(Filled(10, 10, kWhite));
    }
    EXPECT_FALSE(fs::exists(path_));
}

TEST_F(GifTest, FinishWithoutFramesThrowsAndLeavesNothing) {
    GifWriter writer(path_, 3);
    EXPECT_THROW(writer.Finish(), std::runtime_error);
    EXPECT_FALSE(fs::exists(path_));
}

// /dev/full takes the open and fails the writes; buffered, they surface when the file is closed.
TEST(GifFullDiskTest, FinishThrowsAndTheDeviceStays) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full on this system";
    }
    EXPECT_THROW(
        {
            GifWriter writer("/dev/full", 3);
            writer.AddFrame(Filled(10, 10, kWhite));
            writer.Finish();
        },
        std::runtime_error);
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

}  // namespace
