// Scales a picture down for the web.
#pragma once

#include "snap/image/image.h"

// The picture scaled by 0 < scale <= 1; scale 1 returns it unchanged.
Image Downscale(const Image& image, double scale);
