/*
 * Reads the window's pixels into a Frame and checks single pixels against expected colours.
 * ReadBackBuffer fills the bytes, Frame::At turns them into channels from 0 to 1, and the PixelIs
 * family compares those within a tolerance. A failed check returns a message with the place, the
 * expected colour and the observed one.
 */
#include "frame.h"

#include <GL/glut.h>

#include <cmath>
#include <sstream>

namespace {

std::string Format(Rgb colour) {
    std::ostringstream text;
    text << "(" << colour.r << ", " << colour.g << ", " << colour.b << ")";
    return text.str();
}

std::string Describe(int x, int y, const std::string& expected, Rgb observed) {
    std::ostringstream text;
    text << "at (" << x << ", " << y << ") expected " << expected << ", observed " << Format(observed);
    return text.str();
}

// Each channel must be within the tolerance on its own, the limit included; differences are not
// summed.
bool Matches(Rgb expected, Rgb observed, float tolerance) {
    return std::fabs(expected.r - observed.r) <= tolerance &&
           std::fabs(expected.g - observed.g) <= tolerance && std::fabs(expected.b - observed.b) <= tolerance;
}

}  // namespace

// Three bytes a pixel, row after row without padding: in a frame 800 wide, (5, 2) starts at byte
// (2 * 800 + 5) * 3 = 4815. Nothing is checked here, so callers ask Contains first.
Rgb Frame::At(int x, int y) const {
    const std::size_t index =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    const auto channel = [this, index](std::size_t offset) {
        return static_cast<float>(rgb[index + offset]) / 255.0f;
    };
    return {channel(0), channel(1), channel(2)};
}

// Needs a current GLUT window, and must run before the buffers are swapped, as a swap leaves the
// back buffer undefined. Row 0 is the bottom one.
Frame ReadBackBuffer() {
    Frame frame;
    frame.width = glutGet(GLUT_WINDOW_WIDTH);
    frame.height = glutGet(GLUT_WINDOW_HEIGHT);
    frame.rgb.resize(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height) * 3);
    // The default alignment of 4 would pad rows: at width 5, 15 bytes become 16, skewing the
    // picture and overrunning the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, frame.width, frame.height, GL_RGB, GL_UNSIGNED_BYTE, frame.rgb.data());
    return frame;
}

testing::AssertionResult PixelIs(const Frame& frame, int x, int y, Rgb expected, float tolerance) {
    if (!frame.Contains(x, y)) {
        return testing::AssertionFailure() << "(" << x << ", " << y << ") lies outside the frame";
    }
    const Rgb observed = frame.At(x, y);
    if (Matches(expected, observed, tolerance)) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << Describe(x, y, Format(expected), observed);
}

// Passes if any pixel of the 3 x 3 block matches, which forgives an edge rasterised one pixel off.
// Neighbours outside the frame are skipped.
testing::AssertionResult PixelNearIs(const Frame& frame, int x, int y, Rgb expected, float tolerance) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            if (frame.Contains(x + dx, y + dy) && Matches(expected, frame.At(x + dx, y + dy), tolerance)) {
                return testing::AssertionSuccess();
            }
        }
    }
    // The failure message reads the centre pixel, so it must lie inside.
    if (!frame.Contains(x, y)) {
        return testing::AssertionFailure() << "(" << x << ", " << y << ") lies outside the frame";
    }
    return testing::AssertionFailure() << "near " << Describe(x, y, Format(expected), frame.At(x, y));
}

testing::AssertionResult PixelIsLitRed(const Frame& frame, int x, int y, RedRange red) {
    if (!frame.Contains(x, y)) {
        return testing::AssertionFailure() << "(" << x << ", " << y << ") lies outside the frame";
    }
    // The probe tolerance covers the 8-bit rounding of the interpolated shade.
    const Rgb observed = frame.At(x, y);
    // Red may lie anywhere in the range, since shading varies it, while green and blue must stay
    // near 0.
    if (observed.r >= red.lowest - kProbeTolerance && observed.r <= red.highest + kProbeTolerance &&
        observed.g <= kProbeTolerance && observed.b <= kProbeTolerance) {
        return testing::AssertionSuccess();
    }
    std::ostringstream expected;
    expected << "lit red (red " << red.lowest << " to " << red.highest << ", green and blue 0)";
    return testing::AssertionFailure() << Describe(x, y, expected.str(), observed);
}
