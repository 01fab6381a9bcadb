/*
 * Pins down the arithmetic that places the viewer's windows, working up from single numbers to a
 * whole dialog. Rounded integer division comes first, then scaling by screen resolution, the frame
 * around a client area, percentage rules for resizing, and last the detail dialog's layout,
 * checked against fixed rectangles at 96 and 192 DPI. No test here opens a window.
 */
#include "viewer/DPI.h"
#include "viewer/FaxHistoryDetailLayout.h"
#include "viewer/LayoutRule.h"
#include "viewer/MulDiv.h"
#include "viewer/WindowSize.h"

#include <gtest/gtest.h>

namespace {

struct MulDivCase {
    int number, numerator, denominator, expected;
};

// -1 is the result both for a zero divisor and for a quotient too large for an int, such as
// 2000000000 * 2 / 1. The same number times 192 / 192 must succeed, so the range has to be judged
// after the division, on a product held in a wider type.
TEST(MulDiv, RoundsToNearestWithHalvesAwayFromZero) {
    const MulDivCase cases[] = {
        {154, 144, 96, 231},
        {154, 96, 96, 154},
        {23, 120, 96, 29}, // 28.75
        {1, 144, 96, 2},   // 1.5 rounds up
        {-1, 144, 96, -2}, // -1.5 rounds away from zero
        {5, 1, -2, -3},    // -2.5 rounds away from zero
        {0, 192, 96, 0},
        {7, 0, 96, 0},
        {1, 1, 0, -1},                         // no divisor
        {2000000000, 2, 1, -1},                // beyond 32 bits
        {2000000000, 192, 96 * 2, 2000000000}, // the product alone may exceed 32 bits
    };
    for (const auto &c : cases)
        EXPECT_EQ(mulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << " * " << c.numerator << " / " << c.denominator;
}

TEST(DPI, WithoutAScreenEveryValueStaysAsGivenAt96) {
    const DPI none;
    EXPECT_EQ(none.dpiX, 96);
    EXPECT_EQ(none.dpiY, 96);
    for (int value : {0, 1, 23, 154, 538, 800})
        EXPECT_EQ(none.scaleX(value), value);
    const DPI at96(96, 96);
    EXPECT_EQ(at96.scaleY(487), 487);
}

// Unequal resolutions show a mix-up of the axes: 800 becomes 800 * 192 / 96 = 1600 across, while
// 500 becomes 500 * 120 / 96 = 625 down.
TEST(DPI, ScalesWidthsByTheHorizontalAndHeightsByTheVerticalResolution) {
    const DPI at144(144, 144);
    EXPECT_EQ(at144.scaleX(154), 231);
    const DPI mixed(192, 120);
    EXPECT_EQ(mixed.scaleX(800), 1600);
    EXPECT_EQ(mixed.scaleY(500), 625);
    EXPECT_EQ(mixed.scaleY(23), 29);
}

TEST(WindowSize, AddsWhatTheFrameAddsToTheClientArea) {
    // A window 32 pixels wider and 56 higher than its client area.
    EXPECT_EQ(calcWindowSizeFrom({432, 356}, {400, 300}, 800, 500), (PixelSize{832, 556}));
    // A window without a frame is its client area.
    EXPECT_EQ(calcWindowSizeFrom({640, 480}, {640, 480}, 538, 487), (PixelSize{538, 487}));
}

// The percentages stand for x, y, width and height in that order; x and width take a share of the
// horizontal change, y and height of the vertical one. Half of 101 is 50.5 and rounds to 51, so x
// goes from 30 to 81; half of 41 rounds to 21, so the height goes from 126 to 147.
TEST(LayoutRule, MovesAndSizesByPercentagesOfTheChange) {
    const PixelRect initial{30, 309, 478, 126};
    EXPECT_EQ((LayoutRule{0, 0, 100, 100}.apply(initial, 100, 40)), (PixelRect{30, 309, 578, 166}));
    EXPECT_EQ((LayoutRule{100, 100, 0, 0}.apply(initial, 100, 40)), (PixelRect{130, 349, 478, 126}));
    EXPECT_EQ((LayoutRule{50, 0, 0, 50}.apply(initial, 101, 41)), (PixelRect{81, 309, 478, 147}));
    EXPECT_EQ((LayoutRule{}.apply(initial, 100, 40)), initial);
}

using Control = FaxHistoryDetailLayout::Control;

struct DetailPlace {
    Control control;
    PixelRect at96;
    PixelRect at192;
};

TEST(FaxHistoryDetailLayout, OpensAt538By487ScaledWithEveryPlaceScaled) {
    const FaxHistoryDetailLayout at96{DPI()};
    const FaxHistoryDetailLayout at192{DPI(192, 192)};
    EXPECT_EQ(at96.initialClientSize(), (PixelSize{538, 487}));
    EXPECT_EQ(at192.initialClientSize(), (PixelSize{1076, 974}));
    const DetailPlace places[] = {
        {Control::ImageButton, {342, 8, 166, 23}, {684, 16, 332, 46}},
        {Control::JobInfoList, {30, 33, 478, 246}, {60, 66, 956, 492}},
        {Control::DestinationList, {30, 309, 478, 126}, {60, 618, 956, 252}},
        {Control::DestinationCount, {30, 290, 270, 15}, {60, 580, 540, 30}},
        {Control::OkButton, {312, 446, 98, 23}, {624, 892, 196, 46}},
        {Control::HelpButton, {420, 446, 98, 23}, {840, 892, 196, 46}},
    };
    for (const auto &p : places) {
        EXPECT_EQ(at96.initialPlace(p.control), p.at96) << p.control;
        EXPECT_EQ(at192.initialPlace(p.control), p.at192) << p.control;
        // The initial client area gives the initial places.
        EXPECT_EQ(at192.place(p.control, at192.initialClientSize()), p.at192) << p.control;
    }
}

// The destination list takes up all the extra height, 126 + 100 = 226, while the information list
// above it only widens. That way the lists cannot run into each other or into the buttons, which
// move down by the same 100.
TEST(FaxHistoryDetailLayout, GrowingMovesTheButtonsAndWidensTheListsWhileTheCountStays) {
    const FaxHistoryDetailLayout layout{DPI()};
    const PixelSize larger{538 + 200, 487 + 100};
    EXPECT_EQ(layout.place(Control::ImageButton, larger), (PixelRect{542, 8, 166, 23}));
    EXPECT_EQ(layout.place(Control::JobInfoList, larger), (PixelRect{30, 33, 678, 246}));
    EXPECT_EQ(layout.place(Control::DestinationList, larger), (PixelRect{30, 309, 678, 226}));
    EXPECT_EQ(layout.place(Control::DestinationCount, larger), (PixelRect{30, 290, 270, 15}));
    EXPECT_EQ(layout.place(Control::OkButton, larger), (PixelRect{512, 546, 98, 23}));
    EXPECT_EQ(layout.place(Control::HelpButton, larger), (PixelRect{620, 546, 98, 23}));
}

} // namespace
