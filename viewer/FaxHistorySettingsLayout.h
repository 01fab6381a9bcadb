// Where the settings dialog's controls stand: their 96-dpi places scaled to the screen.
#pragma once

#include "viewer/DPI.h"
#include "viewer/PixelRect.h"
#include "viewer/PixelSize.h"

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
        HelpButton
    };

    explicit FaxHistorySettingsLayout(const DPI &dpi);

    PixelSize clientSize() const;
    PixelRect place(Control control) const;

private:
    DPI dpi;
};
