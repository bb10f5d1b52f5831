// A PNG file read back into a picture in memory, for the diff picture of a learner's frame and the
// reference's. The learner's file is untrusted: libpng checks it, and pictures larger than a frame can
// be are refused.
#pragma once

#include <optional>
#include <string>

#include "snap/image/image.h"

// A PNG file's bytes decoded; nothing when they are not a PNG, or one larger than 4096 x 4096.
std::optional<Image> ReadPngBytes(const std::string& bytes);

// A picture file's bytes, `inside` reached from `folder` through no link (learner_files.h): empty
// when it is missing, not a plain file (a learner's link could name a file of the teacher's) or
// larger than a frame's picture can be.
std::string PictureFileBytes(const std::string& folder, const std::string& inside);
