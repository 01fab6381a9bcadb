#include "viewer/FaxHistorySettingsLayout.h"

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

} // namespace

FaxHistorySettingsLayout::FaxHistorySettingsLayout(const DPI &dpi) : dpi(dpi) {}

PixelSize FaxHistorySettingsLayout::clientSize() const {
    return {dpi.scaleX(clientAt96.width), dpi.scaleY(clientAt96.height)};
}

PixelRect FaxHistorySettingsLayout::place(Control control) const {
    const PixelRect &r = placesAt96[control];
    return {dpi.scaleX(r.x), dpi.scaleY(r.y), dpi.scaleX(r.width), dpi.scaleY(r.height)};
}
