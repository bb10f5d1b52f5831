/*
 * Formats numbers, points, colours and pixel positions as text, keeping no state between calls.
 * Fixed-decimal values all pass through FixedNumber, whose result ShortNumber trims further; the
 * list forms format each value and leave the brackets to Bracketed. SignificantNumber formats on
 * its own.
 */
#include "snap/report/report_text.h"

#include <cmath>
#include <cstdio>

std::string FixedNumber(double value, int decimals) {
    if (std::isnan(value)) return "nan";
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string result = text;
    // Checked on the rounded text, not the value: -0.004 at 2 decimals prints "-0.00" and becomes
    // "0.00", while "-0.01" keeps its sign.
    if (result.find_first_not_of("-0.") == std::string::npos && result[0] == '-') result.erase(0, 1);
    return result;
}

std::string ShortNumber(double value) {
    std::string text = FixedNumber(value, 4);
    if (text.find('.') != std::string::npos) {
        // The point stops the trimming, so "100.0000" becomes "100." and then "100"; "nan" and
        // "inf" have no point and skip this.
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

std::string SignificantNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

std::string Bracketed(const std::vector<std::string>& parts) {
    std::string text;
    // The separator precedes each part but the first, so an empty list gives "()".
    for (std::size_t i = 0; i < parts.size(); ++i) text += (i == 0 ? "" : ", ") + parts[i];
    return "(" + text + ")";
}

std::string FixedNumbers(const std::vector<double>& values, int decimals) {
    std::vector<std::string> parts;
    parts.reserve(values.size());
    for (const double value : values) parts.push_back(FixedNumber(value, decimals));
    return Bracketed(parts);
}

std::string ShortNumbers(const std::vector<double>& values) {
    std::vector<std::string> parts;
    parts.reserve(values.size());
    for (const double value : values) parts.push_back(ShortNumber(value));
    return Bracketed(parts);
}

std::string PointText(const glm::dvec3& point, int decimals) {
    return FixedNumbers({point.x, point.y, point.z}, decimals);
}

std::string ColourText(const std::array<float, 4>& colour, bool alpha) {
    std::vector<double> channels(colour.begin(), colour.end());
    // Alpha is the last of the four channels.
    if (!alpha) channels.pop_back();
    return FixedNumbers(channels, 2);
}

std::string PixelText(int x, int y) { return Bracketed({std::to_string(x), std::to_string(y)}); }

std::string ScreenText(const std::optional<ScreenRect>& screen) {
    if (!screen) return "off screen";
    // The second pair is exclusive: 100 to 180 is 80 pixels wide.
    return PixelText(screen->left, screen->top) + " to " + PixelText(screen->right, screen->bottom);
}

std::string ViewportText(const std::array<int, 4>& viewport) {
    return PixelText(viewport[0], viewport[1]) + ", " + std::to_string(viewport[2]) + " x " +
           std::to_string(viewport[3]);
}
