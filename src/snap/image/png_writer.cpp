// Writes 8-bit RGB PNG files through libpng. A write that fails removes the file it had started; choosing a
// temporary name and renaming it afterwards stays the caller's part.
#include "snap/image/png_writer.h"

#include <png.h>
#include <zlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

// Where the error callback leaves libpng's reason before jumping back into Encode.
struct PngFailure {
    std::jmp_buf jump;
    char reason[256];
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp reason) {
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->reason, sizeof failure->reason, "%s", reason);
    std::longjmp(failure->jump, 1);
}

void OnPngWarning(png_structp /*png*/, png_const_charp /*message*/) {}

// Writes through stdio ourselves so that a short write reports the system's reason (disk full, ...).
void WriteBytes(png_structp png, png_bytep data, std::size_t length) {
    auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, file) != length) {
        png_error(png, std::strerror(errno));
    }
}

void FlushBytes(png_structp png) {
    auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
    if (std::fflush(file) != 0) {
        png_error(png, std::strerror(errno));
    }
}

// Encodes the picture into an open file; false with failure->reason set when libpng gave up. Only
// trivially destructible locals live here, since libpng leaves by longjmp.
bool Encode(std::FILE* file, const Image& image, PngFailure* failure, bool quick) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, failure, OnPngError, OnPngWarning);
    if (png == nullptr) {
        std::snprintf(failure->reason, sizeof failure->reason, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(failure->reason, sizeof failure->reason, "out of memory");
        return false;
    }
    if (setjmp(failure->jump) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, file, WriteBytes, FlushBytes);
    if (quick) {
        png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
        png_set_compression_level(png, 6);
        png_set_compression_strategy(png, Z_RLE);
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(image.width) * 3;
    for (std::size_t row = 0; row < static_cast<std::size_t>(image.height); ++row) {
        png_write_row(png, image.rgb.data() + row * stride);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool IsRegularFile(std::FILE* file) {
    struct stat status {};
    return fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
}

void CheckSize(const std::string& path, const Image& image) {
    if (image.width < 1 || image.height < 1 ||
        image.rgb.size() !=
            static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3) {
        throw std::invalid_argument("cannot write " + path + ": the picture's bytes do not match its size");
    }
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const Image& image) {
    CheckSize("a PNG", image);
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* memory = open_memstream(&buffer, &size);
    if (memory == nullptr)
        throw std::runtime_error(std::string("cannot encode a PNG: ") + std::strerror(errno));
    PngFailure failure{};
    const bool encoded = Encode(memory, image, &failure, true);
    std::fclose(memory);  // Sets buffer and size to the whole stream.
    std::vector<std::uint8_t> bytes(buffer, buffer + (encoded ? size : 0));
    std::free(buffer);
    if (!encoded) throw std::runtime_error(std::string("cannot encode a PNG: ") + failure.reason);
    return bytes;
}

void WritePng(const std::string& path, const Image& image) {
    CheckSize(path, image);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    }
    const bool regular = IsRegularFile(file);  // Never remove a device such as /dev/full.
    PngFailure failure{};
    bool written = Encode(file, image, &failure, false);
    std::string reason = failure.reason;
    if (written && std::fflush(file) != 0) {
        written = false;
        reason = std::strerror(errno);
    }
    if (std::fclose(file) != 0 && written) {
        written = false;
        reason = std::strerror(errno);
    }
    if (!written) {
        if (regular) {
            std::remove(path.c_str());
        }
        throw std::runtime_error("cannot write " + path + ": " + reason);
    }
}
