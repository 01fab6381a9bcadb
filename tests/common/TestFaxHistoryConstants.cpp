/*
 * Compares narrow constants with their wide twins, so that changing one form alone fails here.
 */
#include "common/FaxHistoryConstants.h"

#include <gtest/gtest.h>

#include <string>

namespace {

template <typename Narrow, typename Wide> void expectSameWord(Narrow narrow, Wide wide) {
    // The sizes must agree before the loop indexes both. Widening char by char gives the right
    // unit only for ASCII text.
    ASSERT_EQ(narrow.size(), wide.size());
    for (size_t i = 0; i < narrow.size(); ++i)
        EXPECT_EQ(static_cast<char16_t>(narrow[i]), wide[i]) << narrow;
}

TEST(FaxHistoryConstants, NarrowAndWideFormsCarryTheSameText) {
    expectSameWord(fhc::windowslogonusername, fhc::windowslogonusernameW);
    expectSameWord(fhc::othersCommunicationError, fhc::othersCommunicationErrorW);
    expectSameWord(fhc::savecontentsHistoryAndImage, fhc::savecontentsHistoryAndImageW);
    EXPECT_EQ(fhc::coverletterOff, fhc::notificationOff);
    EXPECT_EQ(fhc::ui::savenum, fhc::savenumW);
    EXPECT_EQ(fhc::ui::statusToolTitle, u"status_tool_title");
}

} // namespace
