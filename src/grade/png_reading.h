// A PNG file read back into a picture in memory, for the diff picture of a learner's frame and the
// reference's. The learner's file is untrusted: libpng checks it, and pictures larger than a frame can
// be are refused.
#pragma once

#include <optional>
#include <string>

#include "snap/image/image.h"

// Nothing when the file is missing, is not a PNG, or is larger than 4096 x 4096.
std::optional<Image> ReadPngImage(const std::string& path);
// The same, from a PNG file's bytes in memory.
std::optional<Image> ReadPngBytes(const std::string& bytes);

// A learner's picture file's bytes: empty when it is missing, not a plain file (their link could name
// a file of the teacher's) or larger than a frame's picture can be.
std::string PlainFileBytes(const std::string& path);
