/*
 * Decodes PNGs into RGB pictures through libpng's simplified API, and reads a picture file's bytes
 * with checks on what kind of file it is. Both readers begin the read from their own source and
 * share FinishRead for the rest.
 */
#include "grade/png_reading.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr png_uint_32 kLargestSide = 4096;
constexpr long long kMostPictureBytes = 64LL << 20;  // Far more than a frame's PNG, as a run may write.

// The picture of a read begun, or nothing when it is too large or cannot be finished.
std::optional<Image> FinishRead(png_image& file) {
    // Checked on the header's figures, before any pixel memory is taken: the largest picture needs
    // 4096 * 4096 * 3 bytes, 48 MiB.
    if (file.width == 0 || file.height == 0 || file.width > kLargestSide || file.height > kLargestSide) {
        png_image_free(&file);
        return std::nullopt;
    }
    // Must come before PNG_IMAGE_SIZE, which counts the bytes per pixel from the format.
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

std::optional<Image> ReadPngImage(const std::string& path) {
    png_image file{};
    file.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&file, path.c_str()) == 0) return std::nullopt;
    return FinishRead(file);
}

std::optional<Image> ReadPngBytes(const std::string& bytes) {
    // PlainFileBytes returns an empty string for a file it refuses, which so ends as no picture.
    if (bytes.empty()) return std::nullopt;
    png_image file{};
    file.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&file, bytes.data(), bytes.size()) == 0) return std::nullopt;
    return FinishRead(file);
}

std::string PlainFileBytes(const std::string& path) {
    // O_NOFOLLOW refuses a link as the path's last part; O_NONBLOCK keeps the open of a named pipe
    // from waiting for a writer.
    const int file = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) return "";
    std::string bytes;
    struct stat status {};
    // Asked of the open descriptor, so the file checked is the file read.
    if (fstat(file, &status) == 0 && S_ISREG(status.st_mode) && status.st_size <= kMostPictureBytes) {
        bytes.resize(static_cast<std::size_t>(status.st_size));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t got = read(file, bytes.data() + done, bytes.size() - done);
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        // A file that shrank meanwhile, or a failed read, leaves only the bytes that arrived.
        bytes.resize(done);
    }
    close(file);
    return bytes;
}
