// An animated GIF decoded with giflib and played back as a viewer shows it: each frame drawn over
// what the frame before left once its disposal method is done (kept, cleared to the background, or
// put back as it was before that frame). Shared by the GIF writer's tests and the tool's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "snap/image/image.h"

// The transparent background, where no frame has drawn or a frame was cleared away: shown in a
// colour that the tests' pictures never hold.
constexpr std::uint8_t kGifBackground[3] = {255, 0, 255};

struct PlayedGif {
    std::vector<Image> frames;   // The whole picture while each frame is shown.
    std::vector<int> delays;     // Centiseconds; -1 for a frame without a graphics control extension.
    std::vector<int> disposals;  // Each frame's disposal method: DISPOSE_DO_NOT, DISPOSE_BACKGROUND, ...
    int loop_count = -1;         // -1: no NETSCAPE2.0 loop extension before the first frame.
};

// Nothing, with the reason in *error, when giflib cannot read the file or a frame is interlaced, lies
// outside the screen or has no colour table.
std::optional<PlayedGif> PlayGif(const std::string& path, std::string* error);
