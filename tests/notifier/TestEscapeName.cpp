/*
 * Runs names through escapeName in a table, expecting a reserved character to turn into an
 * underscore and two uppercase hex digits.
 */
#include "notifier/EscapeName.h"

#include <gtest/gtest.h>

namespace {

TEST(EscapeName, WritesTheTenReservedCharactersAsHex) {
    struct Case {
        std::u16string in;
        std::u16string out;
    };
    // An underscore already in the name passes through unescaped, so the mapping cannot be
    // reversed.
    const Case cases[] = {
        {u"", u""},
        {u"Fax Printer", u"Fax Printer"},
        {u"a/b:c", u"a_2Fb_3Ac"},
        {u"\t\"*/:<>?\\|", u"_09_22_2A_2F_3A_3C_3E_3F_5C_7C"},
        {u"under_score", u"under_score"},
        {u"\\\\server\\fax", u"_5C_5Cserver_5Cfax"},
        {u"Fäx 東京", u"Fäx 東京"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(escapeName(c.in), c.out);
    // One escaped text stands for both names: they share an instance.
    EXPECT_EQ(escapeName(u"a*b"), escapeName(u"a_2Ab"));
}

} // namespace
