// The preview's sizing sums: a page's natural size from its resolutions, and the size it is shown at.
#include "tools/preview/PageSize.h"

#include <gtest/gtest.h>

namespace {

constexpr int dpm(double dpi) {
    return static_cast<int>(dpi / 0.0254 + 0.5);
}

TEST(PageSizeTest, NaturalSizeStretchesRowsByTheResolutionRatioKeptWithinFourToOne) {
    const struct {
        int dotsX, dotsY;
        QSize natural;
    } cases[] = {
        {dpm(204), dpm(98), {1728, 2379}},                                       // a standard fax page
        {dpm(204), dpm(196), {1728, 1190}},                                      // a fine one
        {dpm(200), dpm(200), {1728, 1143}},                                      // equal resolutions
        {0, dpm(98), {1728, 1143}},                                              // none stated
        {dpm(204), -5, {1728, 1143}},        {dpm(20000), dpm(1), {1728, 4572}}, // damaged: clamped to 4:1
        {dpm(204), dpm(0.41), {1728, 4572}}, {dpm(1), dpm(20000), {1728, 286}},  // and to 1:4
    };
    for (const auto &c : cases)
        EXPECT_EQ(naturalPageSize(QSize(1728, 1143), c.dotsX, c.dotsY), c.natural) << c.dotsX << " x " << c.dotsY;
}

TEST(PageSizeTest, ShownSizeFollowsTheZoomWithinThePixelAndSideBounds) {
    const struct {
        QSize natural;
        int zoom;
        QSize room;
        QSize shown;
    } cases[] = {
        {{1728, 2379}, 100, {600, 500}, {1728, 2379}},
        {{1728, 2379}, 50, {600, 500}, {864, 1190}},
        {{1728, 2379}, 25, {600, 500}, {432, 595}},
        {{1728, 2379}, 0, {600, 500}, {363, 500}},       // fit: the height decides
        {{1728, 600}, 0, {600, 500}, {600, 208}},        // fit: the width decides
        {{20000, 20000}, 100, {600, 500}, {5793, 5792}}, // 32 MP at most, aspect kept
        {{1, 33554432}, 100, {600, 500}, {1, 32767}},    // no side over 32767
        {{100000, 10}, 25, {600, 500}, {25000, 3}},
        {{100000, 10}, 100, {600, 500}, {32767, 3}},
        {{0, 0}, 100, {600, 500}, {1, 1}},
        {{1728, 2379}, 0, {0, 0}, {1, 1}},
    };
    for (const auto &c : cases) {
        const QSize shown = shownPageSize(c.natural, c.zoom, c.room);
        EXPECT_EQ(shown, c.shown) << c.natural.width() << " x " << c.natural.height() << " at " << c.zoom;
        EXPECT_LE(int64_t(shown.width()) * shown.height(), MAX_PAGE_PIXELS);
    }
}

} // namespace
