#include "viewer/FaxHistorySettingsLayout.h"

#include <algorithm>

namespace {

// Indexed by FaxHistorySettingsLayout::Control.
constexpr PixelRect placesAt96[] = {
    {30, 23, 164, 15},   // "Number of results to save"
    {30, 40, 164, 23},   // its choices
    {30, 80, 398, 64},   // "Contents to save"
    {78, 110, 145, 23},  // log only
    {226, 110, 180, 23}, // log and image
    {126, 176, 98, 23},  // OK
    {234, 176, 98, 23},  // Cancel
    {342, 176, 98, 23},  // Help
};

constexpr PixelSize clientAt96{458, 217};
int right(const PixelRect &r) {
    return r.x + r.width;
}

// How far a control reaches to the right of its place in the table.
int beyond(const PixelRect &r, const PixelRect &table) {
    return std::max(0, right(r) - right(table));
}

} // namespace

FaxHistorySettingsLayout::FaxHistorySettingsLayout(const DPI &dpi, const TextWidths &texts) : dpi(dpi), texts(texts) {
    arrange();
}

PixelSize FaxHistorySettingsLayout::clientSize() const {
    return client;
}

PixelRect FaxHistorySettingsLayout::place(Control control) const {
    return places[control];
}

PixelRect FaxHistorySettingsLayout::tablePlace(Control control) const {
    const PixelRect &r = placesAt96[control];
    return {dpi.scaleX(r.x), dpi.scaleY(r.y), dpi.scaleX(r.width), dpi.scaleY(r.height)};
}

PixelRect FaxHistorySettingsLayout::widened(Control control) const {
    PixelRect r = tablePlace(control);
    r.width = std::max(r.width, texts[control]);
    return r;
}

void FaxHistorySettingsLayout::arrange() {
    for (Control c : {SaveNumberLabel, SaveNumberBox, HistoryOnlyButton, HistoryAndImageButton, SaveContentsGroup})
        places[c] = widened(c);
    // A first choice that grows moves the second along, and the group box grows round them.
    PixelRect &second = places[HistoryAndImageButton];
    second.x += beyond(places[HistoryOnlyButton], tablePlace(HistoryOnlyButton));
    PixelRect &group = places[SaveContentsGroup];
    group.width =
        std::max(group.width, tablePlace(SaveContentsGroup).width + beyond(second, tablePlace(HistoryAndImageButton)));

    // The buttons stand at the right edge; one that grows pushes those on its left further left.
    const Control buttons[] = {HelpButton, CancelButton, OkButton};
    int pushed = 0;
    for (Control c : buttons) {
        places[c] = widened(c);
        pushed += places[c].width - tablePlace(c).width;
        places[c].x -= pushed;
    }
    // Wider where a control reaches beyond the group box's right edge, or the buttons beyond the left margin.
    const int rightEdge = right(tablePlace(SaveContentsGroup));
    int growth = std::max(0, tablePlace(SaveNumberLabel).x - places[OkButton].x);
    for (Control c : {SaveNumberLabel, SaveNumberBox, SaveContentsGroup})
        growth = std::max(growth, right(places[c]) - rightEdge);
    for (Control c : buttons)
        places[c].x += growth;
    client = {dpi.scaleX(clientAt96.width) + growth, dpi.scaleY(clientAt96.height)};
}
