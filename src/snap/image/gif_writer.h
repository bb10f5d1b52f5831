// Writes pictures of one size as a looping animated GIF.
#pragma once

#include <memory>
#include <string>

#include "snap/image/image.h"

class GifWriter {
public:
    // Starts the file; each frame is shown for delay_centiseconds. Throws std::runtime_error.
    GifWriter(const std::string& path, int delay_centiseconds);
    ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // Adds one frame; every frame has the size of the first.
    void AddFrame(const Image& frame);
    // Adds one frame shown for its own time, 0 to 65535 centiseconds.
    void AddFrame(const Image& frame, int delay_centiseconds);
    // Ends the file; nothing may be added afterwards.
    void Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};
