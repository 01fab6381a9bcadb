// How a control follows its dialog's growing client area: percentages of the change that move it and size it.
#pragma once

#include "viewer/PixelRect.h"

struct LayoutRule {
    int moveX = 0;
    int moveY = 0;
    int sizeX = 0;
    int sizeY = 0;

    // The control's place when the client area is dx wider and dy higher than when initial was taken.
    PixelRect apply(PixelRect initial, int dx, int dy) const;
};
