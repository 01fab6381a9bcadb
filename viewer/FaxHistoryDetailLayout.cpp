#include "viewer/FaxHistoryDetailLayout.h"

#include "viewer/LayoutRule.h"

#include <algorithm>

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

FaxHistoryDetailLayout::FaxHistoryDetailLayout(const DPI &dpi, const TextWidths &texts) : dpi(dpi) {
    using Control = FaxHistoryDetailLayout::Control;
    for (int c = 0; c < controlCount; ++c) {
        places[c] = tablePlace(static_cast<Control>(c));
        places[c].width = std::max(places[c].width, texts[c]);
    }
    // The buttons keep their right edges and grow to the left; OK moves left of a grown Help.
    for (Control c : {ImageButton, HelpButton, OkButton})
        places[c].x -= places[c].width - tablePlace(c).width;
    places[OkButton].x -= places[HelpButton].width - tablePlace(HelpButton).width;
    // Wider where a button reaches beyond the lists' left edge or the count beyond their right edge.
    const PixelRect list = tablePlace(JobInfoList);
    const PixelRect &count = places[DestinationCount];
    growth = std::max({0, list.x - places[ImageButton].x, list.x - places[OkButton].x,
                       count.x + count.width - (list.x + list.width)});
    for (int c = 0; c < controlCount; ++c)
        places[c] = controlLayouts[c].rule.apply(places[c], growth, 0);
}

PixelSize FaxHistoryDetailLayout::initialClientSize() const {
    return {dpi.scaleX(clientAt96.width) + growth, dpi.scaleY(clientAt96.height)};
}

PixelRect FaxHistoryDetailLayout::initialPlace(Control control) const {
    return places[control];
}

PixelRect FaxHistoryDetailLayout::place(Control control, PixelSize client) const {
    const PixelSize initial = initialClientSize();
    return controlLayouts[control].rule.apply(initialPlace(control), client.width - initial.width,
                                              client.height - initial.height);
}

PixelRect FaxHistoryDetailLayout::tablePlace(Control control) const {
    const PixelRect &r = controlLayouts[control].at96;
    return {dpi.scaleX(r.x), dpi.scaleY(r.y), dpi.scaleX(r.width), dpi.scaleY(r.height)};
}
