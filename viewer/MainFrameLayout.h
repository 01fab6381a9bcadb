// Where the main window's search controls, labels and job list stand in its client area: the 96-dpi table scaled to
// the screen, the right-hand controls kept at the right edge and the list filling the rest.
#pragma once

#include "viewer/DPI.h"
#include "viewer/PixelRect.h"
#include "viewer/PixelSize.h"

class MainFrameLayout {
public:
    enum Control { HistoryCount, SearchConditionText, SearchColumn, SearchBox, JobListView };

    explicit MainFrameLayout(const DPI &dpi);

    // The client area the window opens with.
    PixelSize initialClientSize() const;
    // The smallest client area the window can be made.
    PixelSize minimumClientSize() const;
    // The control's place in a client area of the given size.
    PixelRect place(Control control, PixelSize client) const;

private:
    DPI dpi;
};
