#pragma once

// A rectangle in pixels: its top-left corner in its parent's client area and its size.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect &) const = default;
};
