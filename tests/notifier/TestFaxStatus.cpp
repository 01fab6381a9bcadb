/*
 * Checks how a job's status word becomes a balloon's icon, text and title, and how a long UTF-8
 * title is cut to UTF-16 units.
 */
#include "notifier/FaxStatus.h"

#include <gtest/gtest.h>

namespace {

TEST(FaxStatus, BalloonRecordFollowsTheStatusWord) {
    ::setenv("LANG", "C", 1);
    struct Case {
        const char *status;
        int icon;
        std::u16string text;
    };
    const Case cases[] = {
        {"success", 1, u"Completed"},
        {"pending", 2, u"Failed"},
        {"error", 3, u"Failed"},
        {"sending", 3, u"Failed"},
    };
    for (const auto &c : cases) {
        const NotifyRecord record = FaxStatus::makeRecord("Office Fax", c.status);
        EXPECT_EQ(record.icon, c.icon) << c.status;
        EXPECT_EQ(record.text, c.text) << c.status;
        EXPECT_EQ(record.title, u"Office Fax");
    }
}

TEST(FaxStatus, BalloonTitleIsCutTo47UnitsAtACharacterBoundary) {
    EXPECT_EQ(FaxStatus::balloonTitle(std::string(60, 'p')), std::u16string(47, u'p'));
    EXPECT_EQ(FaxStatus::balloonTitle(std::string(47, 'p')), std::u16string(47, u'p'));
    // 46 letters and then a character outside the basic plane: its pair would straddle the cut.
    const std::string name = std::string(46, 'p') + "\xF0\x9F\x93\xA0" + "tail";
    // U+1F4E0 would take units 47 and 48, so the title stops at 46 rather than keep half a pair.
    EXPECT_EQ(FaxStatus::balloonTitle(name), std::u16string(46, u'p'));
    // 45 letters and the pair make 47 units exactly; just the tail goes.
    const std::string fits = std::string(45, 'p') + "\xF0\x9F\x93\xA0" + "tail";
    EXPECT_EQ(FaxStatus::balloonTitle(fits), std::u16string(45, u'p') + u"\U0001F4E0");
}

} // namespace
