#include "viewer/FaxHistoryDetailLayout.h"
#include "viewer/FaxHistorySettingsLayout.h"
#include "viewer/MainFrameLayout.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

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

// A label whose text needs more than the table's width grows into the free space beside it: the count to the right,
// the right-aligned label to the left.
TEST(MainFrameLayout, TextsGrowIntoTheFreeSpaceBesideThem) {
    const MainFrameLayout at96{DPI(96, 96), {245, 129}};
    const PixelSize client{800, 500};
    EXPECT_EQ(at96.initialClientSize(), client);
    EXPECT_EQ(at96.place(MainFrameLayout::HistoryCount, client), (PixelRect{12, 23, 245, 23}));
    EXPECT_EQ(at96.place(MainFrameLayout::SearchConditionText, client), (PixelRect{305, 23, 129, 23}));
    EXPECT_EQ(at96.place(MainFrameLayout::SearchColumn, client), (PixelRect{438, 20, 186, 23}));
    // Texts shorter than the table's widths keep the table's places.
    const MainFrameLayout shorter{DPI(96, 96), {99, 36}};
    EXPECT_EQ(shorter.place(MainFrameLayout::HistoryCount, client), (PixelRect{12, 23, 160, 23}));
    EXPECT_EQ(shorter.place(MainFrameLayout::SearchConditionText, client), (PixelRect{342, 23, 92, 23}));

    const MainFrameLayout at192{DPI(192, 192), {491, 258}};
    const PixelSize client192{1600, 1000};
    EXPECT_EQ(at192.initialClientSize(), client192);
    EXPECT_EQ(at192.place(MainFrameLayout::HistoryCount, client192), (PixelRect{24, 46, 491, 46}));
    EXPECT_EQ(at192.place(MainFrameLayout::SearchConditionText, client192), (PixelRect{610, 46, 258, 46}));
}

// Where the free space is not enough the window opens wider, with both texts whole and the count's gap kept.
TEST(MainFrameLayout, TheWindowOpensWiderWhereTheTextsNeedIt) {
    const MainFrameLayout layout{DPI(96, 96), {300, 150}};
    const PixelSize initial = layout.initialClientSize();
    EXPECT_EQ(initial, (PixelSize{840, 500}));
    EXPECT_EQ(layout.minimumClientSize(), (PixelSize{600, 300}));
    EXPECT_EQ(layout.place(MainFrameLayout::HistoryCount, initial), (PixelRect{12, 23, 300, 23}));
    EXPECT_EQ(layout.place(MainFrameLayout::SearchConditionText, initial), (PixelRect{324, 23, 150, 23}));
}

// Made narrower than it opened, the search label gives way first; the count reaches at most up to the column choice.
TEST(MainFrameLayout, ANarrowWindowKeepsTheCountBeforeTheLabel) {
    const PixelSize minimum{600, 300};
    const MainFrameLayout english{DPI(96, 96), {173, 73}};
    EXPECT_EQ(english.place(MainFrameLayout::HistoryCount, minimum), (PixelRect{12, 23, 173, 23}));
    EXPECT_EQ(english.place(MainFrameLayout::SearchConditionText, minimum), (PixelRect{197, 23, 37, 23}));
    const MainFrameLayout table{DPI(96, 96)};
    EXPECT_EQ(table.place(MainFrameLayout::SearchConditionText, minimum), (PixelRect{184, 23, 50, 23}));
    // A count longer than the room before the column choice gets that room; the label none.
    const MainFrameLayout longer{DPI(96, 96), {245, 129}};
    EXPECT_EQ(longer.place(MainFrameLayout::HistoryCount, minimum), (PixelRect{12, 23, 214, 23}));
    EXPECT_EQ(longer.place(MainFrameLayout::SearchConditionText, minimum), (PixelRect{238, 23, 0, 23}));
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

namespace {

using Settings = FaxHistorySettingsLayout;

Settings::TextWidths settingsTexts(std::initializer_list<std::pair<Settings::Control, int>> widths) {
    Settings::TextWidths texts{};
    for (const auto &[control, width] : widths)
        texts[control] = width;
    return texts;
}

struct SettingsCase {
    const char *name;
    Settings::TextWidths texts;
    int clientWidth;
    std::vector<std::pair<Settings::Control, PixelRect>> places;
};

// A text that needs more than its place grows into the free space to its right (the buttons to the left); what it
// pushes moves along, and the dialog grows where the free space is not enough.
TEST(FaxHistorySettingsLayout, TextsGrowAndTheDialogWithThemWhereNeeded) {
    const SettingsCase cases[] = {
        {"texts that fit",
         settingsTexts({{Settings::SaveNumberLabel, 160}, {Settings::HistoryOnlyButton, 78}}),
         458,
         {{Settings::SaveNumberLabel, {30, 23, 164, 15}}, {Settings::HistoryOnlyButton, {78, 110, 145, 23}}}},
        {"a longer label, free space beside it",
         settingsTexts({{Settings::SaveNumberLabel, 246}}),
         458,
         {{Settings::SaveNumberLabel, {30, 23, 246, 15}}, {Settings::HelpButton, {342, 176, 98, 23}}}},
        {"a label beyond the group box's edge",
         settingsTexts({{Settings::SaveNumberLabel, 420}}),
         480,
         {{Settings::SaveNumberLabel, {30, 23, 420, 15}},
          {Settings::SaveContentsGroup, {30, 80, 398, 64}},
          {Settings::OkButton, {148, 176, 98, 23}},
          {Settings::HelpButton, {364, 176, 98, 23}}}},
        {"a first choice that pushes the second",
         settingsTexts({{Settings::HistoryOnlyButton, 170}}),
         483,
         {{Settings::HistoryOnlyButton, {78, 110, 170, 23}},
          {Settings::HistoryAndImageButton, {251, 110, 180, 23}},
          {Settings::SaveContentsGroup, {30, 80, 423, 64}}}},
        {"a wider button pushes those on its left",
         settingsTexts({{Settings::CancelButton, 120}}),
         458,
         {{Settings::OkButton, {104, 176, 98, 23}},
          {Settings::CancelButton, {212, 176, 120, 23}},
          {Settings::HelpButton, {342, 176, 98, 23}}}},
        {"buttons beyond the left margin",
         settingsTexts({{Settings::OkButton, 150}, {Settings::CancelButton, 150}, {Settings::HelpButton, 150}}),
         518,
         {{Settings::OkButton, {30, 176, 150, 23}},
          {Settings::CancelButton, {190, 176, 150, 23}},
          {Settings::HelpButton, {350, 176, 150, 23}}}},
    };
    for (const SettingsCase &c : cases) {
        const Settings layout(DPI(96, 96), c.texts);
        EXPECT_EQ(layout.clientSize(), (PixelSize{c.clientWidth, 217})) << c.name;
        for (const auto &[control, place] : c.places)
            EXPECT_EQ(layout.place(control), place) << c.name << " " << control;
    }
}

// The buttons keep their right edges, the count its left one; the dialog opens wider where the free space is not
// enough, and its dynamic layout starts from there.
TEST(FaxHistoryDetailLayout, TextsGrowIntoTheFreeSpaceAndTheDialogWhereNeeded) {
    using Detail = FaxHistoryDetailLayout;
    const Detail image{DPI(), {189, 0, 0, 0, 0, 0}};
    EXPECT_EQ(image.initialClientSize(), (PixelSize{538, 487}));
    EXPECT_EQ(image.initialPlace(Detail::ImageButton), (PixelRect{319, 8, 189, 23}));
    const Detail help{DPI(), {0, 0, 0, 0, 0, 120}};
    EXPECT_EQ(help.initialPlace(Detail::HelpButton), (PixelRect{398, 446, 120, 23}));
    EXPECT_EQ(help.initialPlace(Detail::OkButton), (PixelRect{290, 446, 98, 23}));
    const Detail count{DPI(), {0, 0, 0, 400, 0, 0}};
    EXPECT_EQ(count.initialPlace(Detail::DestinationCount), (PixelRect{30, 290, 400, 15}));
    EXPECT_EQ(count.initialClientSize(), (PixelSize{538, 487}));

    const Detail wide{DPI(), {500, 0, 0, 0, 0, 0}};
    const PixelSize initial = wide.initialClientSize();
    EXPECT_EQ(initial, (PixelSize{560, 487}));
    EXPECT_EQ(wide.initialPlace(Detail::ImageButton), (PixelRect{30, 8, 500, 23}));
    EXPECT_EQ(wide.initialPlace(Detail::JobInfoList), (PixelRect{30, 33, 500, 246}));
    EXPECT_EQ(wide.initialPlace(Detail::OkButton), (PixelRect{334, 446, 98, 23}));
    EXPECT_EQ(wide.place(Detail::DestinationList, {initial.width + 100, initial.height + 50}),
              (PixelRect{30, 309, 600, 176}));
    const Detail longCount{DPI(), {0, 0, 0, 500, 0, 0}};
    EXPECT_EQ(longCount.initialClientSize(), (PixelSize{560, 487}));
    EXPECT_EQ(longCount.initialPlace(Detail::DestinationCount), (PixelRect{30, 290, 500, 15}));
}

} // namespace
