/*
 * Sizes a page in two steps: naturalPageSize evens out unequal resolutions by changing the height
 * alone, then shownPageSize zooms that size and shrinks it until area and longest side fit their
 * bounds.
 */
#include "tools/preview/PageSize.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double MAX_RATIO = 4.0;

// The clamp comes before the cast, so that a huge length cannot overflow int.
int toSide(double length) {
    return static_cast<int>(std::clamp(std::round(length), 1.0, static_cast<double>(MAX_PAGE_PIXELS)));
}

} // namespace

QSize naturalPageSize(QSize pixels, int dotsPerMeterX, int dotsPerMeterY) {
    if (dotsPerMeterX <= 0 || dotsPerMeterY <= 0 || dotsPerMeterX == dotsPerMeterY)
        return pixels;
    // At 8000 by 4000 dots per metre the ratio is 2, so 1728 x 1100 pixels become 1728 x 2200.
    const double ratio = std::clamp(static_cast<double>(dotsPerMeterX) / dotsPerMeterY, 1 / MAX_RATIO, MAX_RATIO);
    return QSize(pixels.width(), toSide(pixels.height() * ratio));
}

QSize shownPageSize(QSize natural, int zoomPercent, QSize room) {
    const double width = std::max(1, natural.width());
    const double height = std::max(1, natural.height());
    double zoom = zoomPercent == 0 ? std::min(std::max(1, room.width()) / width, std::max(1, room.height()) / height)
                                   : zoomPercent / 100.0;
    zoom = std::min({zoom, std::sqrt(MAX_PAGE_PIXELS / (width * height)), MAX_SHOWN_SIDE / std::max(width, height)});
    // A page of one very long side keeps within the bound once its short side is rounded up to a pixel.
    const int shownWidth = toSide(width * zoom);
    return QSize(shownWidth, std::min(toSide(height * zoom), static_cast<int>(MAX_PAGE_PIXELS / shownWidth)));
}
