// Whether two pictures of a frame differ in a way that counts. Two rasterisations of nearly equal
// vertices round an edge apart here and there: lone pixels, or two that touch, scattered along edges.
// A few such specks leave the frame agreeing; a group of touching differing pixels larger than a speck
// (a solid missing, moved or shaded otherwise), or more specks than the bound (a whole edge moved), make
// every differing pixel count.
#pragma once

#include <vector>

#include "snap/image/image.h"

struct PixelRule {
    int tolerance = 0;  // Per colour channel, 0 to 255: channels further apart differ.
    int specks = 10;    // Speck pixels a frame may hold and agree; 0: every differing pixel counts.
};

// The most pixels that touch, across, down or diagonally, in a speck.
inline constexpr int kMostSpeckPixels = 2;

enum class PixelVerdict { kAgrees, kSpeck, kCounts };

// Each pixel of two pictures of one size, row after row from the top; empty when every pixel agrees.
// A pixel differs when some channel differs by more than the tolerance. The differing pixels are
// specks, which do not count, when each group of them that touches (across, down or diagonally) holds
// at most kMostSpeckPixels and they are at most `specks` in all; otherwise every one of them counts.
std::vector<PixelVerdict> JudgePixels(const Image& here, const Image& there, const PixelRule& rule);
