// Frames read back from the window's back buffer, and pixel probes on them.
#pragma once

#include <gtest/gtest.h>

#include <vector>

struct Rgb {
    float r;
    float g;
    float b;
};

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // Rows from the bottom, as glReadPixels returns them.

    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    Rgb At(int x, int y) const;
};

// Reads the whole back buffer of the current window.
Frame ReadBackBuffer();

// The frame that the last glutSwapBuffers presented, read just before the swap, and the number of swaps.
// Test binaries link with -Wl,--wrap=glutSwapBuffers so the scene code stays untouched.
const Frame& LastSwappedFrame();
int SwapCount();

constexpr float kProbeTolerance = 3.0f / 255.0f;
constexpr Rgb kWhite{1.0f, 1.0f, 1.0f};
constexpr Rgb kRed{1.0f, 0.0f, 0.0f};
constexpr Rgb kGreen{0.0f, 1.0f, 0.0f};
constexpr Rgb kBlue{0.0f, 0.0f, 1.0f};

// The pixel at (x, y), window coordinates from the bottom left, is the expected colour.
testing::AssertionResult PixelIs(const Frame& frame, int x, int y, Rgb expected,
                                 float tolerance = kProbeTolerance);
// Some pixel in the 3 x 3 block around (x, y) is the expected colour: for the 2-pixel axis lines.
testing::AssertionResult PixelNearIs(const Frame& frame, int x, int y, Rgb expected,
                                     float tolerance = kProbeTolerance);
// A span of red, from lowest to highest.
struct RedRange {
    float lowest;
    float highest;
};
// Any lit red: the global ambient 0.2 is the darkest a red face can be, full diffuse light the
// brightest. For a face whose shade is known, pass the range LitRedShade (shade.h) computes.
constexpr RedRange kAnyLitRed{0.2f, 1.0f};

// The pixel is lit red within the range (plus the probe tolerance), green and blue near 0.
testing::AssertionResult PixelIsLitRed(const Frame& frame, int x, int y, RedRange red = kAnyLitRed);
