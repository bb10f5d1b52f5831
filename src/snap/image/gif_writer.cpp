// Streams frames into a looping GIF through giflib. Each frame is encoded when added, with its own colour
// table; after the first, only the rectangle that changed since the frame before is stored, left in place
// over the earlier frames. A writer that fails, or is destroyed unfinished, removes its file.
#include "snap/image/gif_writer.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "snap/image/palette.h"

namespace {

// The NETSCAPE2.0 application extension: its sub-block 1 holds the loop count, 0 for forever.
constexpr char kLoopApplication[] = "NETSCAPE2.0";
constexpr GifByteType kLoopForever[] = {1, 0, 0};

// The part of a frame to store, in pixels.
struct Rect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The smallest rectangle holding every pixel that differs between two pictures of one size; a single
// pixel when nothing does, since a frame still has to be stored to keep its time on screen.
Rect ChangedRect(const Image& before, const Image& after) {
    const std::size_t stride = static_cast<std::size_t>(after.width) * 3;
    int top = after.height;
    int bottom = -1;
    int left = after.width;
    int right = -1;
    for (int y = 0; y < after.height; ++y) {
        const std::uint8_t* row_before = before.rgb.data() + static_cast<std::size_t>(y) * stride;
        const std::uint8_t* row_after = after.rgb.data() + static_cast<std::size_t>(y) * stride;
        if (std::memcmp(row_before, row_after, stride) == 0) {
            continue;
        }
        top = std::min(top, y);
        bottom = y;
        for (int x = 0; x < left; ++x) {
            if (std::memcmp(row_before + static_cast<std::size_t>(x) * 3,
                            row_after + static_cast<std::size_t>(x) * 3, 3) != 0) {
                left = x;
                break;
            }
        }
        for (int x = after.width - 1; x > right; --x) {
            if (std::memcmp(row_before + static_cast<std::size_t>(x) * 3,
                            row_after + static_cast<std::size_t>(x) * 3, 3) != 0) {
                right = x;
                break;
            }
        }
    }
    if (bottom < 0) {
        return {0, 0, 1, 1};
    }
    return {left, top, right - left + 1, bottom - top + 1};
}

Image Crop(const Image& image, const Rect& rect) {
    Image part;
    part.width = rect.width;
    part.height = rect.height;
    part.rgb.resize(static_cast<std::size_t>(rect.width) * static_cast<std::size_t>(rect.height) * 3);
    const std::size_t row_bytes = static_cast<std::size_t>(rect.width) * 3;
    for (int y = 0; y < rect.height; ++y) {
        const std::size_t from =
            (static_cast<std::size_t>(rect.top + y) * static_cast<std::size_t>(image.width) +
             static_cast<std::size_t>(rect.left)) *
            3;
        std::memcpy(part.rgb.data() + static_cast<std::size_t>(y) * row_bytes, image.rgb.data() + from,
                    row_bytes);
    }
    return part;
}

bool HasValidBytes(const Image& image) {
    return image.width >= 1 && image.height >= 1 && image.width <= 0xFFFF && image.height <= 0xFFFF &&
           image.rgb.size() ==
               static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3;
}

}  // namespace

struct GifWriter::State {
    std::string path;
    int delay_centiseconds = 0;
    GifFileType* gif = nullptr;  // Null once the file is closed.
    bool regular_file = false;   // Only a regular file is removed on failure, never a device.
    bool started = false;        // The screen and the loop extension are written.
    Image previous;              // The frame before, to store only what changed.

    // Closes and removes the unfinished file, then reports the reason.
    [[noreturn]] void Fail(const std::string& reason) {
        Abandon();
        throw std::runtime_error("cannot write " + path + ": " + reason);
    }

    [[noreturn]] void FailWithGifError() { Fail(GifErrorString(gif->Error)); }

    void Abandon() {
        if (gif != nullptr) {
            EGifCloseFile(gif, nullptr);
            gif = nullptr;
            if (regular_file) {
                std::remove(path.c_str());
            }
        }
    }

    void StartFile(int width, int height) {
        EGifSetGifVersion(gif, true);
        if (EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) == GIF_ERROR) {
            FailWithGifError();
        }
        if (EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
            EGifPutExtensionBlock(gif, 11, kLoopApplication) == GIF_ERROR ||
            EGifPutExtensionBlock(gif, 3, kLoopForever) == GIF_ERROR ||
            EGifPutExtensionTrailer(gif) == GIF_ERROR) {
            FailWithGifError();
        }
        started = true;
    }

    void PutFrame(const Image& part, const Rect& rect, int delay) {
        const IndexedImage indexed = Quantize(part);
        int bits = 1;  // A colour table has 2 to 256 entries, a power of 2.
        while ((std::size_t{1} << static_cast<unsigned>(bits)) < indexed.palette.size()) {
            ++bits;
        }
        std::vector<GifColorType> colours(std::size_t{1} << static_cast<unsigned>(bits),
                                          GifColorType{0, 0, 0});
        for (std::size_t i = 0; i < indexed.palette.size(); ++i) {
            colours[i] = {indexed.palette[i][0], indexed.palette[i][1], indexed.palette[i][2]};
        }
        ColorMapObject table{static_cast<int>(colours.size()), bits, false, colours.data()};

        GraphicsControlBlock control{DISPOSE_DO_NOT, false, delay, NO_TRANSPARENT_COLOR};
        GifByteType control_bytes[4];
        EGifGCBToExtension(&control, control_bytes);
        if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control_bytes) == GIF_ERROR ||
            EGifPutImageDesc(gif, rect.left, rect.top, rect.width, rect.height, false, &table) == GIF_ERROR) {
            FailWithGifError();
        }
        // giflib takes rows as writable pointers but only reads them.
        std::vector<GifPixelType> row(static_cast<std::size_t>(rect.width));
        for (int y = 0; y < rect.height; ++y) {
            const auto begin = indexed.indices.begin() + static_cast<std::ptrdiff_t>(y) * rect.width;
            std::copy(begin, begin + rect.width, row.begin());
            if (EGifPutLine(gif, row.data(), rect.width) == GIF_ERROR) {
                FailWithGifError();
            }
        }
    }
};

GifWriter::GifWriter(const std::string& path, int delay_centiseconds) : state_(std::make_unique<State>()) {
    if (delay_centiseconds < 0 || delay_centiseconds > 0xFFFF) {
        throw std::invalid_argument("a GIF frame's delay must be 0 to 65535 centiseconds");
    }
    state_->path = path;
    state_->delay_centiseconds = delay_centiseconds;
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (file < 0) {
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    }
    struct stat status {};
    state_->regular_file = fstat(file, &status) == 0 && S_ISREG(status.st_mode);
    int error = 0;
    state_->gif = EGifOpenFileHandle(file, &error);
    if (state_->gif == nullptr) {
        close(file);
        if (state_->regular_file) {
            std::remove(path.c_str());
        }
        throw std::runtime_error("cannot write " + path + ": " + GifErrorString(error));
    }
}

GifWriter::~GifWriter() { state_->Abandon(); }

void GifWriter::AddFrame(const Image& frame) { AddFrame(frame, state_->delay_centiseconds); }

void GifWriter::AddFrame(const Image& frame, int delay_centiseconds) {
    if (delay_centiseconds < 0 || delay_centiseconds > 0xFFFF) {
        throw std::invalid_argument("a GIF frame's delay must be 0 to 65535 centiseconds");
    }
    if (state_->gif == nullptr) {
        throw std::logic_error("the GIF " + state_->path + " is already finished or failed");
    }
    if (!HasValidBytes(frame)) {
        throw std::invalid_argument("a GIF frame's bytes do not match its size (at most 65535 x 65535)");
    }
    Rect rect{0, 0, frame.width, frame.height};
    if (!state_->started) {
        state_->StartFile(frame.width, frame.height);
        state_->PutFrame(frame, rect, delay_centiseconds);
    } else {
        if (frame.width != state_->previous.width || frame.height != state_->previous.height) {
            throw std::invalid_argument("every GIF frame must have the size of the first, " +
                                        std::to_string(state_->previous.width) + " x " +
                                        std::to_string(state_->previous.height));
        }
        rect = ChangedRect(state_->previous, frame);
        state_->PutFrame(Crop(frame, rect), rect, delay_centiseconds);
    }
    state_->previous = frame;
}

void GifWriter::Finish() {
    if (state_->gif == nullptr) {
        throw std::logic_error("the GIF " + state_->path + " is already finished or failed");
    }
    if (!state_->started) {
        state_->Fail("a GIF needs at least one frame");
    }
    int error = 0;
    const int closed = EGifCloseFile(state_->gif, &error);
    state_->gif = nullptr;
    if (closed == GIF_ERROR) {
        if (state_->regular_file) {
            std::remove(state_->path.c_str());
        }
        throw std::runtime_error("cannot write " + state_->path + ": " + GifErrorString(error));
    }
}
