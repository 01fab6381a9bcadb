// The 23 language names of the message catalog, in the catalog's order, for tests that go through every language.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

inline const std::vector<std::u16string> catalogLanguages = {
    u"english", u"japanese",  u"czech",   u"hungarian", u"turkish", u"simplifiedchinese", u"traditionalchinese",
    u"korean",  u"french",    u"german",  u"italian",   u"spanish", u"portuguese",        u"dutch",
    u"danish",  u"norwegian", u"swedish", u"finnish",   u"polish",  u"brazilian",         u"catalan",
    u"greek",   u"russian"};

} // namespace testsupport
