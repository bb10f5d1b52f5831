#include "grade/learner/png_reading.h"

#include <png.h>

#include "grade/isolation/learner_files.h"

namespace {

constexpr png_uint_32 kLargestSide = 4096;
constexpr std::size_t kMostPictureBytes = 64 << 20;  // Far more than a frame's PNG, as a run may write.

// The picture of a read begun, or nothing when it is too large or cannot be finished.
std::optional<Image> FinishRead(png_image& file) {
    if (file.width == 0 || file.height == 0 || file.width > kLargestSide || file.height > kLargestSide) {
        png_image_free(&file);
        return std::nullopt;
    }
    file.format = PNG_FORMAT_RGB;
    Image image;
    image.width = static_cast<int>(file.width);
    image.height = static_cast<int>(file.height);
    image.rgb.resize(PNG_IMAGE_SIZE(file));
    if (png_image_finish_read(&file, nullptr, image.rgb.data(), 0, nullptr) == 0) {
        png_image_free(&file);
        return std::nullopt;
    }
    return image;
}

}  // namespace

std::optional<Image> ReadPngBytes(const std::string& bytes) {
    if (bytes.empty()) return std::nullopt;
    png_image file{};
    file.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&file, bytes.data(), bytes.size()) == 0) return std::nullopt;
    return FinishRead(file);
}

std::string PictureFileBytes(const std::string& folder, const std::string& inside) {
    return ReadLearnerFile(folder, inside, kMostPictureBytes).bytes.value_or("");
}
