// The screen resolution that scales every layout number of the viewer's windows, which are given at 96 dpi.
#pragma once

class DPI {
public:
    // Without a screen to read: 96 dpi both ways.
    DPI();
    DPI(int dpiX, int dpiY);
    virtual ~DPI();
    DPI(const DPI &) = default;
    DPI &operator=(const DPI &) = default;

    // x and widths by the horizontal resolution, y and heights by the vertical one.
    int scaleX(int value) const;
    int scaleY(int value) const;

    int dpiX;
    int dpiY;
};
