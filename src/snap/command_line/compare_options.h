// The comparison's own command-line values: what --against names, the two tolerances and the pixel
// specks. Pure text handling: no GL, no files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The scene --against names when its text is decimal digits only (read as tovrel reads a test
// number); nothing for any other text, which names a file of saved figures.
std::optional<int> AgainstScene(std::string_view text);

// A matrix tolerance: a decimal number as --scale takes one (decimal_text.h), so at least 0.
// Nothing, with a one-line reason in *reason, for anything else.
std::optional<double> ParseTolerance(std::string_view text, std::string* reason);

// A pixel tolerance: the colour difference per channel, decimal digits only, 0 to 255.
std::optional<int> ParsePixelTolerance(std::string_view text, std::string* reason);

// The pixels a frame may hold in specks without counting (PixelRule): decimal digits only, 0 to 999.
std::optional<int> ParsePixelSpecks(std::string_view text, std::string* reason);
