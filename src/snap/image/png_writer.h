// Writes a picture as a PNG file.
#pragma once

#include <string>

#include "snap/image/image.h"

// Throws std::runtime_error with a one-line reason when the file cannot be written.
void WritePng(const std::string& path, const Image& image);
