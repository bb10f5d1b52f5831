// Placeholders until the writers land.
#include <stdexcept>

#include "snap/image/gif_writer.h"
#include "snap/image/png_writer.h"
#include "snap/image/resample.h"

void WritePng(const std::string& /*path*/, const Image& /*image*/) { throw std::runtime_error("no PNG yet"); }
struct GifWriter::State {};
GifWriter::GifWriter(const std::string& /*path*/, int /*delay_centiseconds*/) {
    throw std::runtime_error("no GIF yet");
}
GifWriter::~GifWriter() = default;
void GifWriter::AddFrame(const Image& /*frame*/) {}
void GifWriter::Finish() {}
Image Downscale(const Image& image, double /*scale*/) { return image; }
