#include "viewer/FaxHistoryDetailLayout.h"

#include "viewer/LayoutRule.h"

namespace {

struct ControlLayout {
    PixelRect at96;
    LayoutRule rule;
};

// Indexed by FaxHistoryDetailLayout::Control. The count label has no rule: it keeps its place.
constexpr ControlLayout controlLayouts[] = {
    {{342, 8, 166, 23}, {100, 0, 0, 0}},     // image button moves right
    {{30, 33, 478, 246}, {0, 0, 100, 0}},    // job information widens
    {{30, 309, 478, 126}, {0, 0, 100, 100}}, // destinations widen and grow
    {{30, 290, 270, 15}, {0, 0, 0, 0}},      // destination count stays
    {{312, 446, 98, 23}, {100, 100, 0, 0}},  // OK to the bottom right
    {{420, 446, 98, 23}, {100, 100, 0, 0}},  // Help to the bottom right
};

constexpr PixelSize clientAt96{538, 487};

} // namespace

FaxHistoryDetailLayout::FaxHistoryDetailLayout(const DPI &dpi) : dpi(dpi) {}

PixelSize FaxHistoryDetailLayout::initialClientSize() const {
    return {dpi.scaleX(clientAt96.width), dpi.scaleY(clientAt96.height)};
}

PixelRect FaxHistoryDetailLayout::initialPlace(Control control) const {
    const PixelRect &r = controlLayouts[control].at96;
    return {dpi.scaleX(r.x), dpi.scaleY(r.y), dpi.scaleX(r.width), dpi.scaleY(r.height)};
}

PixelRect FaxHistoryDetailLayout::place(Control control, PixelSize client) const {
    const PixelSize initial = initialClientSize();
    return controlLayouts[control].rule.apply(initialPlace(control), client.width - initial.width,
                                              client.height - initial.height);
}
