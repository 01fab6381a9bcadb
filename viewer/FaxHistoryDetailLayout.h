// Where the detail dialog's controls stand: their 96-dpi places scaled to the screen, and how they follow a client
// area larger than the initial one.
#pragma once

#include "viewer/DPI.h"
#include "viewer/PixelRect.h"
#include "viewer/PixelSize.h"

class FaxHistoryDetailLayout {
public:
    enum Control { ImageButton, JobInfoList, DestinationList, DestinationCount, OkButton, HelpButton };

    explicit FaxHistoryDetailLayout(const DPI &dpi);

    // The client area the dialog opens with, which is also its minimum.
    PixelSize initialClientSize() const;
    PixelRect initialPlace(Control control) const;
    // The control's place in a client area of the given size.
    PixelRect place(Control control, PixelSize client) const;

private:
    DPI dpi;
};
