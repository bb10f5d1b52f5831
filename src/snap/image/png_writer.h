// Writes a picture as a PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "snap/image/image.h"

// Throws std::runtime_error with a one-line reason when the file cannot be written.
void WritePng(const std::string& path, const Image& image);
// The bytes WritePng would write, in memory: for pictures embedded in other files.
std::vector<std::uint8_t> EncodePng(const Image& image);
