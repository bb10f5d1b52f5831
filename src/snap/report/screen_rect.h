// Where a solid lands in the window: a pixel rectangle, as the report and its pages give it.
#pragma once

// A pixel rectangle in the window, origin at the top left, right and bottom exclusive.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
