#include "viewer/FaxHistorySettingsLayout.h"
#include "viewer/MainFrameLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(MainFrameLayout, TheTableAt96Dpi) {
    const MainFrameLayout layout{DPI(96, 96)};
    const PixelSize client{800, 500};
    EXPECT_EQ(layout.initialClientSize(), (PixelSize{800, 500}));
    EXPECT_EQ(layout.minimumClientSize(), (PixelSize{600, 300}));
    EXPECT_EQ(layout.place(MainFrameLayout::HistoryCount, client), (PixelRect{12, 23, 160, 23}));
    EXPECT_EQ(layout.place(MainFrameLayout::SearchConditionText, client), (PixelRect{342, 23, 92, 23}));
    EXPECT_EQ(layout.place(MainFrameLayout::SearchColumn, client), (PixelRect{438, 20, 186, 23}));
    EXPECT_EQ(layout.place(MainFrameLayout::SearchBox, client), (PixelRect{626, 20, 154, 23}));
    EXPECT_EQ(layout.place(MainFrameLayout::JobListView, client), (PixelRect{0, 51, 800, 449}));
}

// Offsets from the right edge and from the top scale; the list's width is the client's own.
TEST(MainFrameLayout, TheTableAt192Dpi) {
    const MainFrameLayout layout{DPI(192, 192)};
    const PixelSize client{1600, 1000};
    EXPECT_EQ(layout.initialClientSize(), client);
    EXPECT_EQ(layout.minimumClientSize(), (PixelSize{1200, 600}));
    EXPECT_EQ(layout.place(MainFrameLayout::SearchColumn, client), (PixelRect{1600 - 724, 40, 372, 46}));
    EXPECT_EQ(layout.place(MainFrameLayout::SearchBox, client), (PixelRect{1600 - 348, 40, 308, 46}));
    EXPECT_EQ(layout.place(MainFrameLayout::HistoryCount, client), (PixelRect{24, 46, 320, 46}));
    EXPECT_EQ(layout.place(MainFrameLayout::JobListView, client), (PixelRect{0, 102, 1600, 898}));
}

// A window made wider keeps the search controls at the right edge; x and y scale by their own resolutions.
TEST(MainFrameLayout, RightHandControlsFollowTheRightEdge) {
    const MainFrameLayout layout{DPI(144, 96)};
    const PixelSize client{1000, 400};
    EXPECT_EQ(layout.place(MainFrameLayout::SearchConditionText, client), (PixelRect{1000 - 687, 23, 138, 23}));
    EXPECT_EQ(layout.place(MainFrameLayout::SearchBox, client), (PixelRect{1000 - 261, 20, 231, 23}));
    EXPECT_EQ(layout.place(MainFrameLayout::JobListView, client), (PixelRect{0, 51, 1000, 349}));
}

TEST(FaxHistorySettingsLayout, PlacesScaleWithTheScreen) {
    const FaxHistorySettingsLayout at96{DPI(96, 96)};
    EXPECT_EQ(at96.clientSize(), (PixelSize{458, 217}));
    EXPECT_EQ(at96.place(FaxHistorySettingsLayout::HistoryAndImageButton), (PixelRect{226, 110, 180, 23}));
    EXPECT_EQ(at96.place(FaxHistorySettingsLayout::OkButton), (PixelRect{126, 176, 98, 23}));
    const FaxHistorySettingsLayout at192{DPI(192, 192)};
    EXPECT_EQ(at192.clientSize(), (PixelSize{916, 434}));
    EXPECT_EQ(at192.place(FaxHistorySettingsLayout::SaveContentsGroup), (PixelRect{60, 160, 796, 128}));
    EXPECT_EQ(at192.place(FaxHistorySettingsLayout::HelpButton), (PixelRect{684, 352, 196, 46}));
}

} // namespace
