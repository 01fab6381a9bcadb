// Where the settings dialog's controls stand: their 96-dpi places scaled to the screen. A control whose text needs
// more than its place grows to the right (the buttons, at the right edge, to the left); what it pushes moves along,
// and the dialog grows where the free space beside it is not enough.
#pragma once

#include "viewer/DPI.h"
#include "viewer/PixelRect.h"
#include "viewer/PixelSize.h"

#include <array>

class FaxHistorySettingsLayout {
public:
    enum Control {
        SaveNumberLabel,
        SaveNumberBox,
        SaveContentsGroup,
        HistoryOnlyButton,
        HistoryAndImageButton,
        OkButton,
        CancelButton,
        HelpButton,
        controlCount
    };
    // The width each control needs to show its text whole, in pixels of the screen; 0 takes the table's width.
    using TextWidths = std::array<int, controlCount>;

    explicit FaxHistorySettingsLayout(const DPI &dpi, const TextWidths &texts = {});

    PixelSize clientSize() const;
    PixelRect place(Control control) const;

private:
    PixelRect tablePlace(Control control) const;
    // The table's place made as wide as the text needs, at the same x.
    PixelRect widened(Control control) const;
    void arrange();

    DPI dpi;
    TextWidths texts;
    std::array<PixelRect, controlCount> places{};
    PixelSize client{};
};
