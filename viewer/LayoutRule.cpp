/*
 * Moves and sizes a rectangle by rounded percentages: dx 15 with moveX 50 adds 8.
 */
#include "viewer/LayoutRule.h"

#include "viewer/MulDiv.h"

PixelRect LayoutRule::apply(PixelRect initial, int dx, int dy) const {
    return {initial.x + mulDiv(dx, moveX, 100), initial.y + mulDiv(dy, moveY, 100),
            initial.width + mulDiv(dx, sizeX, 100), initial.height + mulDiv(dy, sizeY, 100)};
}
