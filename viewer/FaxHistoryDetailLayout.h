// Where the detail dialog's controls stand: their 96-dpi places scaled to the screen, and how they follow a client
// area larger than the initial one. A button or label whose text needs more than its place grows into the free space
// beside it (the buttons at the right to the left, the count to the right), and the dialog opens wider when that is
// not enough.
#pragma once

#include "viewer/DPI.h"
#include "viewer/PixelRect.h"
#include "viewer/PixelSize.h"

#include <array>

class FaxHistoryDetailLayout {
public:
    enum Control { ImageButton, JobInfoList, DestinationList, DestinationCount, OkButton, HelpButton, controlCount };
    // The width each control needs to show its text whole, in pixels of the screen; 0 takes the table's width.
    using TextWidths = std::array<int, controlCount>;

    explicit FaxHistoryDetailLayout(const DPI &dpi, const TextWidths &texts = {});

    // The client area the dialog opens with, which is also its minimum.
    PixelSize initialClientSize() const;
    PixelRect initialPlace(Control control) const;
    // The control's place in a client area of the given size.
    PixelRect place(Control control, PixelSize client) const;

private:
    PixelRect tablePlace(Control control) const;

    DPI dpi;
    std::array<PixelRect, controlCount> places{};
    int growth = 0;
};
