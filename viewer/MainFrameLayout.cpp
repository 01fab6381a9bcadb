#include "viewer/MainFrameLayout.h"

#include <algorithm>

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
// What keeps a grown text from touching the next one: the count's own margin from the left edge.
constexpr int textGapAt96 = 12;

} // namespace

MainFrameLayout::MainFrameLayout(const DPI &dpi, TextWidths texts) : dpi(dpi), texts(texts) {}

PixelSize MainFrameLayout::initialClientSize() const {
    // The count at its place, a gap, the label, and the right-hand controls behind the label's right edge.
    const PixelRect count = tablePlace(HistoryCount, {});
    const PixelRect label = tablePlace(SearchConditionText, {});
    const int labelRightFromEdge = -(label.x + label.width);
    const int needed = count.x + countWidth() + dpi.scaleX(textGapAt96) + labelWidth() + labelRightFromEdge;
    return {std::max(dpi.scaleX(initialClientAt96.width), needed), dpi.scaleY(initialClientAt96.height)};
}

PixelSize MainFrameLayout::minimumClientSize() const {
    return {dpi.scaleX(minimumClientAt96.width), dpi.scaleY(minimumClientAt96.height)};
}

PixelRect MainFrameLayout::place(Control control, PixelSize client) const {
    PixelRect place = tablePlace(control, client);
    if (control != HistoryCount && control != SearchConditionText)
        return place;
    const int gap = dpi.scaleX(textGapAt96);
    PixelRect count = tablePlace(HistoryCount, client);
    // The count is whole wherever the column choice leaves room for it.
    const int countRoom = tablePlace(SearchColumn, client).x - gap - count.x;
    count.width = std::max(0, std::min(countWidth(), countRoom));
    if (control == HistoryCount)
        return count;
    // The label grows to the left from its right edge, up to the count.
    const int right = place.x + place.width;
    place.x = std::max(right - labelWidth(), count.x + count.width + gap);
    place.width = std::max(0, right - place.x);
    return place;
}

PixelRect MainFrameLayout::tablePlace(Control control, PixelSize client) const {
    const ControlLayout &c = controlLayouts[control];
    const int y = dpi.scaleY(c.y);
    if (control == JobListView)
        return {0, y, client.width, client.height - y};
    const int x = c.fromRight ? client.width - dpi.scaleX(c.x) : dpi.scaleX(c.x);
    return {x, y, dpi.scaleX(c.width), dpi.scaleY(c.height)};
}

int MainFrameLayout::countWidth() const {
    return std::max(dpi.scaleX(controlLayouts[HistoryCount].width), texts.historyCount);
}

int MainFrameLayout::labelWidth() const {
    return std::max(dpi.scaleX(controlLayouts[SearchConditionText].width), texts.searchConditionText);
}
