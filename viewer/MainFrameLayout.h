// Where the main window's search controls, labels and job list stand in its client area: the 96-dpi table scaled to
// the screen, the right-hand controls kept at the right edge and the list filling the rest. A label whose text needs
// more than its place grows into the free space beside it (the count to the right, the right-aligned label to the
// left), and the window opens wider when that is not enough; in a narrower window the count goes first.
#pragma once

#include "viewer/DPI.h"
#include "viewer/PixelRect.h"
#include "viewer/PixelSize.h"

class MainFrameLayout {
public:
    enum Control { HistoryCount, SearchConditionText, SearchColumn, SearchBox, JobListView };

    // The widths the two labels' texts need, in pixels of the screen; 0 takes the table's width.
    struct TextWidths {
        int historyCount;
        int searchConditionText;
    };

    explicit MainFrameLayout(const DPI &dpi, TextWidths texts = {});

    // The client area the window opens with: both labels whole.
    PixelSize initialClientSize() const;
    // The smallest client area the window can be made.
    PixelSize minimumClientSize() const;
    // The control's place in a client area of the given size. The labels get less than their texts need only in a
    // window narrower than it opened: the search label first, the count only where it would reach the column choice.
    PixelRect place(Control control, PixelSize client) const;

private:
    PixelRect tablePlace(Control control, PixelSize client) const;
    int countWidth() const;
    int labelWidth() const;

    DPI dpi;
    TextWidths texts;
};
