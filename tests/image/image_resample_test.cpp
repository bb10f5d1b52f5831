// Downscale: output sizes round as stated, flat areas stay flat, edges average the covered areas in linear
// light (averaging sRGB bytes would give darker edges), scale 1 changes nothing and bad scales throw.
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "case_name.h"
#include "snap/image/resample.h"

namespace {

Image Uniform(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Image image{width, height, {}};
    for (int i = 0; i < width * height; ++i) {
        image.rgb.insert(image.rgb.end(), {r, g, b});
    }
    return image;
}

// sRGB byte of a linear-light level in [0, 1], straight from the sRGB transfer function.
int EncodeSrgb(double linear) {
    const double encoded = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    return static_cast<int>(std::lround(255.0 * encoded));
}

struct SizeCase {
    const char* name;
    int width;
    int height;
    double scale;
    int expected_width;
    int expected_height;
};
TOVREL_PRINT_CASE_AS_NAME(SizeCase)

const SizeCase kSizeCases[] = {
    {"WindowHalf", 800, 600, 0.5, 400, 300},
    {"WindowThreeQuarters", 800, 600, 0.75, 600, 450},
    {"HalvesRoundUp", 3, 5, 0.5, 2, 3},
    {"OddWindowHalf", 799, 601, 0.5, 400, 301},
    {"TinyScaleKeepsOnePixel", 10, 10, 0.01, 1, 1},
    {"OnePixelStays", 1, 1, 0.2, 1, 1},
    {"JustBelowOne", 800, 600, 0.999, 799, 599},
};

class DownscaleSizeTest : public testing::TestWithParam<SizeCase> {};

TEST_P(DownscaleSizeTest, RoundsToNearestAndKeepsFlatColour) {
    const SizeCase& row = GetParam();
    const Image scaled = Downscale(Uniform(row.width, row.height, 204, 0, 0), row.scale);
    EXPECT_EQ(scaled.width, row.expected_width);
    EXPECT_EQ(scaled.height, row.expected_height);
    ASSERT_EQ(scaled.rgb.size(), static_cast<std::size_t>(row.expected_width * row.expected_height * 3));
    EXPECT_TRUE(scaled.rgb == Uniform(row.expected_width, row.expected_height, 204, 0, 0).rgb);
}

INSTANTIATE_TEST_SUITE_P(Sizes, DownscaleSizeTest, testing::ValuesIn(kSizeCases), CaseName());

struct UniformCase {
    const char* name;
    std::uint8_t r;
    std::uint8_t g;
    std::uint8_t b;
    double scale;
};
TOVREL_PRINT_CASE_AS_NAME(UniformCase)

const UniformCase kUniformCases[] = {
    {"WhiteHalf", 255, 255, 255, 0.5},        {"DarkestLitRedOddScale", 51, 0, 0, 0.37},
    {"MixedChannels", 1, 128, 254, 0.3},      {"BlackNearlyOne", 0, 0, 0, 0.97},
    {"GreenAxisThird", 0, 255, 0, 1.0 / 3.0},
};

class DownscaleUniformTest : public testing::TestWithParam<UniformCase> {};

TEST_P(DownscaleUniformTest, StaysUniform) {
    const UniformCase& row = GetParam();
    const Image scaled = Downscale(Uniform(401, 299, row.r, row.g, row.b), row.scale);
    EXPECT_TRUE(scaled.rgb == Uniform(scaled.width, scaled.height, row.r, row.g, row.b).rgb);
}

INSTANTIATE_TEST_SUITE_P(Colours, DownscaleUniformTest, testing::ValuesIn(kUniformCases), CaseName());

// A picture white in its left columns and pure red in the rest. Red stays 255 everywhere; green and blue of
// each output column are the white share of its footprint, encoded from linear light.
struct EdgeCase {
    const char* name;
    int width;
    int white_columns;
    double scale;
    std::vector<double> white_share;  // Worked out by hand from each output pixel's footprint.
};
TOVREL_PRINT_CASE_AS_NAME(EdgeCase)

const EdgeCase kEdgeCases[] = {
    // Footprints [0, 2), [2, 4), [4, 6): the middle one covers one white and one red pixel.
    {"HalfEdgeInsideFootprint", 6, 3, 0.5, {1.0, 0.5, 0.0}},
    // Three pixels to two: footprints [0, 1.5), [1.5, 3); the second has half a white pixel of 1.5.
    {"HalfSplitsAPixel", 3, 2, 0.5, {1.0, 1.0 / 3.0}},
    // Footprints [0, 1.5), [1.5, 3): the first holds one white pixel and half a red one.
    {"HalfSplitsTheEdgePixel", 3, 1, 0.5, {2.0 / 3.0, 0.0}},
    // Footprints of three: [3, 6) holds one white pixel.
    {"Third", 9, 4, 1.0 / 3.0, {1.0, 1.0 / 3.0, 0.0}},
};

class DownscaleEdgeTest : public testing::TestWithParam<EdgeCase> {};

TEST_P(DownscaleEdgeTest, AveragesInLinearLight) {
    const EdgeCase& row = GetParam();
    Image image{row.width, 4, {}};
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t other = x < row.white_columns ? 255 : 0;
            image.rgb.insert(image.rgb.end(), {255, other, other});
        }
    }
    const Image scaled = Downscale(image, row.scale);
    ASSERT_EQ(scaled.width, static_cast<int>(row.white_share.size()));
    for (int y = 0; y < scaled.height; ++y) {
        for (int x = 0; x < scaled.width; ++x) {
            const std::uint8_t* pixel = &scaled.rgb[static_cast<std::size_t>(y * scaled.width + x) * 3];
            const int expected = EncodeSrgb(row.white_share[static_cast<std::size_t>(x)]);
            EXPECT_EQ(pixel[0], 255) << "at (" << x << ", " << y << ")";
            EXPECT_EQ(pixel[1], expected) << "at (" << x << ", " << y << ")";
            EXPECT_EQ(pixel[2], expected) << "at (" << x << ", " << y << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Edges, DownscaleEdgeTest, testing::ValuesIn(kEdgeCases), CaseName());

TEST(DownscaleTest, CheckerboardBecomesMidGreyInLinearLight) {
    Image board{8, 8, {}};
    for (int y = 0; y < board.height; ++y) {
        for (int x = 0; x < board.width; ++x) {
            const std::uint8_t level = (x + y) % 2 == 0 ? 255 : 0;
            board.rgb.insert(board.rgb.end(), {level, level, level});
        }
    }
    const std::uint8_t grey = static_cast<std::uint8_t>(EncodeSrgb(0.5));  // 188, not the 128 of a byte mean.
    EXPECT_TRUE(Downscale(board, 0.5).rgb == Uniform(4, 4, grey, grey, grey).rgb);
}

TEST(DownscaleTest, ScaleOneReturnsThePictureUnchanged) {
    Image image{37, 23, {}};
    for (int i = 0; i < image.width * image.height * 3; ++i) {
        image.rgb.push_back(static_cast<std::uint8_t>(i * 151 + 7));
    }
    const Image same = Downscale(image, 1.0);
    EXPECT_EQ(same.width, image.width);
    EXPECT_EQ(same.height, image.height);
    EXPECT_TRUE(same.rgb == image.rgb);
}

struct BadScaleCase {
    const char* name;
    double scale;
};
TOVREL_PRINT_CASE_AS_NAME(BadScaleCase)

const BadScaleCase kBadScaleCases[] = {
    {"Zero", 0.0},
    {"Negative", -0.5},
    {"JustAboveOne", 1.0000001},
    {"Two", 2.0},
    {"NotANumber", std::numeric_limits<double>::quiet_NaN()},
    {"Infinite", std::numeric_limits<double>::infinity()},
};

class DownscaleBadScaleTest : public testing::TestWithParam<BadScaleCase> {};

TEST_P(DownscaleBadScaleTest, Throws) {
    EXPECT_THROW(Downscale(Uniform(4, 4, 255, 255, 255), GetParam().scale), std::invalid_argument);
}

INSTANTIATE_TEST_SUITE_P(Scales, DownscaleBadScaleTest, testing::ValuesIn(kBadScaleCases), CaseName());

}  // namespace
