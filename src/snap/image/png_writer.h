// Writes a picture as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "snap/image/image.h"

// Throws std::runtime_error with a one-line reason when the file cannot be written.
void WritePng(const std::string& path, const Image& image);
// The same pixels as WritePng writes, encoded in memory for pictures embedded in other files, and
// quicker: one row filter and run-length compression, which suit the scenes' flat backgrounds.
std::vector<std::uint8_t> EncodePng(const Image& image);
