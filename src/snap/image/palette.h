// Colour tables of at most 256 entries for the snapshot pictures, and the pictures as indices into them.
// Built for white backgrounds, pure axis colours and shades of lit red, not for photographs: no dithering.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "snap/image/image.h"

using Rgb = std::array<std::uint8_t, 3>;

// A picture as indices into its own colour table.
struct IndexedImage {
    std::vector<Rgb> palette;           // 1 to 256 entries, no duplicates.
    std::vector<std::uint8_t> indices;  // One per pixel, rows from the top.
};

// Every colour exactly when the picture has at most 256. Otherwise white, pure red, green and blue stay
// exact, the shades (r, 0, 0) stay exact while they fit (else within 1), and median cut shares what is left
// among the other colours; each pixel then takes its nearest entry. The same picture gives the same result.
IndexedImage Quantize(const Image& image);
