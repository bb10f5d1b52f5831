/*
 * Decodes a whole GIF with giflib, then composes its frames one by one on a canvas of the screen's
 * size. Each frame is checked, drawn over the canvas, stored as a full picture, and only then
 * disposed of, so the canvas is ready for the next frame. The first fault ends playback with no
 * result and a reason in the caller's string.
 */
#include "gif_playback.h"

#include <gif_lib.h>

#include <cstring>
#include <memory>

namespace {

// The loop count takes two neighbouring blocks: the application block with its 11-byte name, then
// a continuation block with the count. That is why the loop stops one short of the end.
int LoopCount(const SavedImage& first) {
    for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
        const ExtensionBlock& block = first.ExtensionBlocks[i];
        const ExtensionBlock& data = first.ExtensionBlocks[i + 1];
        if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
            std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0 && data.Function == CONTINUE_EXT_FUNC_CODE &&
            data.ByteCount >= 3 && data.Bytes[0] == 1) {
            // The count is stored low byte first: bytes 44 and 1 give 44 + 256 = 300.
            return data.Bytes[1] | data.Bytes[2] << 8;
        }
    }
    return -1;
}

// Rows run from the top without padding, three bytes a pixel: in a picture 10 wide, (3, 2) starts
// at byte (2 * 10 + 3) * 3 = 69.
std::uint8_t* PixelAt(Image& image, int x, int y) {
    return &image.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                       static_cast<std::size_t>(x)) *
                      3];
}

// Copies the frame's rectangle from one picture to another of the same size.
void CopyRect(const GifImageDesc& rect, const Image& from, Image& to) {
    for (int y = rect.Top; y < rect.Top + rect.Height; ++y) {
        const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(from.width) +
                                static_cast<std::size_t>(rect.Left)) *
                               3;
        std::memcpy(&to.rgb[at], &from.rgb[at], static_cast<std::size_t>(rect.Width) * 3);
    }
}

}  // namespace

std::optional<PlayedGif> PlayGif(const std::string& path, std::string* error) {
    int code = 0;
    GifFileType* file = DGifOpenFileName(path.c_str(), &code);
    if (file == nullptr) {
        *error = "giflib cannot open " + path + ": " + GifErrorString(code);
        return std::nullopt;
    }
    const auto close = [](GifFileType* open) {
        int ignored = 0;
        DGifCloseFile(open, &ignored);
    };
    // From here on every return closes the file through this owner.
    const std::unique_ptr<GifFileType, decltype(close)> owner(file, close);
    if (DGifSlurp(file) != GIF_OK) {
        *error = "giflib cannot decode " + path + ": " + GifErrorString(file->Error);
        return std::nullopt;
    }
    PlayedGif played;
    Image background{file->SWidth, file->SHeight, {}};
    for (int i = 0; i < file->SWidth * file->SHeight; ++i) {
        background.rgb.insert(background.rgb.end(), kGifBackground, kGifBackground + 3);
    }
    Image canvas = background;
    for (int i = 0; i < file->ImageCount; ++i) {
        const SavedImage& frame = file->SavedImages[i];
        const GifImageDesc& rect = frame.ImageDesc;
        const ColorMapObject* table = rect.ColorMap != nullptr ? rect.ColorMap : file->SColorMap;
        const std::string which = "frame " + std::to_string(i);
        std::string fault;
        if (table == nullptr) fault = which + " has no colour table";
        if (rect.Interlace) fault = which + " is interlaced";
        if (rect.Left < 0 || rect.Top < 0 || rect.Left + rect.Width > file->SWidth ||
            rect.Top + rect.Height > file->SHeight) {
            fault = which + " lies outside the screen";
        }
        // Must come before any drawing: the loop below dereferences the table and writes to the
        // canvas without checks of its own.
        if (!fault.empty()) {
            *error = fault;
            return std::nullopt;
        }
        GraphicsControlBlock control{};
        const bool has_control = DGifSavedExtensionToGCB(file, i, &control) == GIF_OK;
        // Taken before drawing, since DISPOSE_PREVIOUS puts these pixels back afterwards.
        const Image before = canvas;
        for (int y = 0; y < rect.Height; ++y) {
            for (int x = 0; x < rect.Width; ++x) {
                const int index = frame.RasterBits[y * rect.Width + x];
                // Tested before the table's size, so a transparent index may lie beyond the table.
                if (has_control && index == control.TransparentColor) continue;
                if (index >= table->ColorCount) {
                    *error = which + " uses colour " + std::to_string(index) + " beyond its table";
                    return std::nullopt;
                }
                const GifColorType& colour = table->Colors[index];
                std::uint8_t* pixel = PixelAt(canvas, rect.Left + x, rect.Top + y);
                pixel[0] = colour.Red;
                pixel[1] = colour.Green;
                pixel[2] = colour.Blue;
            }
        }
        // Stored before disposal, which changes only what the next frame is drawn over.
        played.frames.push_back(canvas);
        played.delays.push_back(has_control ? control.DelayTime : -1);
        const int disposal = has_control ? control.DisposalMode : DISPOSAL_UNSPECIFIED;
        played.disposals.push_back(disposal);
        if (disposal == DISPOSE_BACKGROUND) CopyRect(rect, background, canvas);
        if (disposal == DISPOSE_PREVIOUS) CopyRect(rect, before, canvas);
    }
    // With no images there is no first frame to look at, and the count stays -1.
    if (file->ImageCount > 0) played.loop_count = LoopCount(file->SavedImages[0]);
    return played;
}
