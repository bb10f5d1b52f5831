// A picture in memory: 8-bit RGB, rows from the top, as image files store them.
#pragma once

#include <cstdint>
#include <vector>

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3 bytes, row after row from the top.
};
