#include "viewer/MainFrameLayout.h"

namespace {

// x of the right-hand controls counts back from the right edge; the list's width and height are what is left.
struct ControlLayout {
    int x;
    bool fromRight;
    int y;
    int width;
    int height;
};

// Indexed by MainFrameLayout::Control; the list's width and height are not used.
constexpr ControlLayout controlLayouts[] = {
    {12, false, 23, 160, 23}, // count text
    {458, true, 23, 92, 23},  // label of the column choice
    {362, true, 20, 186, 23}, // column choice
    {174, true, 20, 154, 23}, // search box
    {0, false, 51, 0, 0},     // job list
};

constexpr PixelSize initialClientAt96{800, 500};
constexpr PixelSize minimumClientAt96{600, 300};

} // namespace

MainFrameLayout::MainFrameLayout(const DPI &dpi) : dpi(dpi) {}

PixelSize MainFrameLayout::initialClientSize() const {
    return {dpi.scaleX(initialClientAt96.width), dpi.scaleY(initialClientAt96.height)};
}

PixelSize MainFrameLayout::minimumClientSize() const {
    return {dpi.scaleX(minimumClientAt96.width), dpi.scaleY(minimumClientAt96.height)};
}

PixelRect MainFrameLayout::place(Control control, PixelSize client) const {
    const ControlLayout &c = controlLayouts[control];
    const int y = dpi.scaleY(c.y);
    if (control == JobListView)
        return {0, y, client.width, client.height - y};
    const int x = c.fromRight ? client.width - dpi.scaleX(c.x) : dpi.scaleX(c.x);
    return {x, y, dpi.scaleX(c.width), dpi.scaleY(c.height)};
}
