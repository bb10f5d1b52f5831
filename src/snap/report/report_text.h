// How the tools write a number, a point, a pixel rectangle, a colour and a count, for the text report,
// the comparison's findings, the pages' tables and the grader's outputs alike. Pure text: the
// sentences around them are their callers'.
#pragma once

#include <glm/glm.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "snap/report/screen_rect.h"

// A number with this many decimals; -0 shows as 0, and NaN as nan whatever its sign bit.
std::string FixedNumber(double value, int decimals);
// A number as short as it is exact to 4 decimals: 2, 0.5, 1.4.
std::string ShortNumber(double value);
// Four significant digits, small or large ones with an exponent: 0.0001221, 3.052e-05.
std::string SignificantNumber(double value);

// "(a, b, c)".
std::string Bracketed(const std::vector<std::string>& parts);
// "(1.00, 0.50, 0.00)": each number with this many decimals.
std::string FixedNumbers(const std::vector<double>& values, int decimals);
// "(0, 1, 0.5)": each number as short as it is exact.
std::string ShortNumbers(const std::vector<double>& values);
// "(1.50, -2.00, 0.00)".
std::string PointText(const glm::dvec3& point, int decimals);
// "(1.00, 0.50, 0.00)" or, with its alpha, "(1.00, 0.50, 0.00, 1.00)".
std::string ColourText(const std::array<float, 4>& colour, bool alpha);

// A pixel of the window: "(12, 40)".
std::string PixelText(int x, int y);
// "(100, 50) to (180, 130)", or "off screen" for no rectangle.
std::string ScreenText(const std::optional<ScreenRect>& screen);
// x, y, width, height as "(0, 0), 800 x 600".
std::string ViewportText(const std::array<int, 4>& viewport);

// "1 solid", "3 solids", "0 solids".
template <typename Count>
std::string Plural(Count count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}
