/*
 * Builds ZIP archives in a temporary folder and checks what ZipAccess lists, reads and refuses in
 * them. A lookup by name behaves differently before and after getEntryNames or getEntryMap has
 * built the list, because until then the archive itself is searched. Several tests therefore
 * repeat a read on both sides of that call, and the order of calls inside a test matters. Refusals
 * are checked together with the state of the output string, which readEntry and readEntryAt treat
 * differently.
 */
#include "viewer/ZipAccess.h"

#include "common/StringUtility.h"
#include "platform/HelpFileSize.h"
#include "tests/TestSupport.h"
#include "tests/help/HelpFiles.h"

#include <gtest/gtest.h>

using testsupport::TempDir;
using testsupport::ZipEntry;

namespace {

class ZipAccessTest : public ::testing::Test {
protected:
    // Every call writes to the same path, so a second call in one test replaces the archive the
    // first one wrote. The result may be null, so callers assert it before use.
    std::unique_ptr<ZipAccess> archiveOf(const std::vector<ZipEntry> &entries) {
        const std::string path = dir.path() + "/help.hlz";
        testsupport::writeZip(path, entries);
        return ZipAccess::create(fromUtf8(path));
    }

    TempDir dir;
};

// Each pointer is copied into a string of its own, so the pointers need to stay valid only during
// the call. That permits passing c_str() of temporaries.
std::vector<std::u16string> names(std::initializer_list<const char16_t *> list) {
    return std::vector<std::u16string>(list.begin(), list.end());
}

TEST_F(ZipAccessTest, ListsFilesLowerCasedInNameOrderWithoutFolders) {
    auto zip = archiveOf(
        {{"Vr500Help_JAPANESE.chm", "j"}, {"docs/", "", true}, {"Docs/Inner.HTM", "i"}, {"a_english.chm", "e"}});
    ASSERT_TRUE(zip);
    // Order is that of the lowered names: unlowered, "Docs" and "Vr500" would come before
    // "a_english" because capitals sort first. The folder entry "docs/" is dropped, leaving three
    // of four.
    EXPECT_EQ(zip->getEntryNames(), names({u"a_english.chm", u"docs/inner.htm", u"vr500help_japanese.chm"}));
    EXPECT_EQ(zip->getEntryMap().size(), 3u);
}

TEST_F(ZipAccessTest, ReadsAnEntryByAnySpellingOfItsName) {
    for (const bool listedFirst : {false, true}) {
        for (const char16_t *name :
             {u"Docs/Inner.HTM", u"docs/inner.htm", u"./docs/inner.htm", u"/docs/inner.htm", u"docs\\inner.htm"}) {
            // A new object for each spelling, since a list built in an earlier round would stay
            // with the object and hide the unlisted lookup.
            auto zip = archiveOf({{"Docs/Inner.HTM", "inner bytes"}, {"other.htm", "other"}});
            ASSERT_TRUE(zip);
            if (listedFirst)
                zip->getEntryNames();
            // Filled beforehand to show that readEntry replaces the content and does not append to
            // it.
            std::string bytes = "left over";
            EXPECT_TRUE(zip->readEntry(name, bytes)) << toUtf8(name) << " listed first: " << listedFirst;
            EXPECT_EQ(bytes, "inner bytes");
        }
    }
}

TEST_F(ZipAccessTest, AMissingEntryIsNotRead) {
    auto zip = archiveOf({{"a.htm", "a"}});
    std::string bytes = "left over";
    EXPECT_FALSE(zip->readEntry(u"b.htm", bytes));
    // A failed read also empties the string, so old bytes cannot pass for the entry's.
    EXPECT_EQ(bytes, "");
    zip->getEntryNames();
    EXPECT_FALSE(zip->readEntry(u"b.htm", bytes));
}

TEST_F(ZipAccessTest, EntriesThatWouldLeaveTheirFolderAreNeitherListedNorRead) {
    // The unsafe names cover a leading "..", an absolute path, a climb that starts inside a
    // folder, a backslash and a trailing "..". The backslash is refused in a stored name, although
    // a caller may use one when asking for a properly stored entry.
    const std::vector<ZipEntry> entries = {
        {"../english.chm", "1"}, {"/abs_english.chm", "2"}, {"a/../../english.chm", "3"}, {"dir\\english.chm", "4"},
        {"a/..", "5"},           {"ok_english.chm", "ok"}};
    auto zip = archiveOf(entries);
    ASSERT_TRUE(zip);
    std::string bytes;
    // Before any list is built the names are looked up in the archive itself.
    EXPECT_FALSE(zip->readEntry(u"../english.chm", bytes));
    EXPECT_FALSE(zip->readEntry(u"a/../../english.chm", bytes));
    EXPECT_EQ(zip->getEntryNames(), names({u"ok_english.chm"}));
    for (const ZipEntry &entry : entries) {
        if (entry.bytes != "ok") {
            EXPECT_FALSE(zip->readEntry(fromUtf8(entry.name), bytes)) << entry.name;
        }
    }
    EXPECT_FALSE(ZipAccess::isSafeEntryName(u""));
    // Only a whole path part equal to ".." is unsafe; dots within a longer part, as in "..b" or
    // "c..d", are allowed.
    EXPECT_TRUE(ZipAccess::isSafeEntryName(u"a/..b/c..d"));
}

TEST_F(ZipAccessTest, AnEntryFailingItsCrcCheckIsNotRead) {
    auto zip = archiveOf({{"bad.chm", std::string(5000, 'x'), false, true}, {"good.chm", std::string(5000, 'y')}});
    ASSERT_TRUE(zip);
    std::string bytes;
    EXPECT_FALSE(zip->readEntry(u"bad.chm", bytes));
    EXPECT_TRUE(zip->readEntry(u"good.chm", bytes));
    EXPECT_EQ(bytes, std::string(5000, 'y'));
    // Once listed, the damaged entry must still be refused.
    zip->getEntryNames();
    EXPECT_FALSE(zip->readEntry(u"bad.chm", bytes));
}

TEST_F(ZipAccessTest, ALongNameIsReadWholeAndNotTakenForAnother) {
    const std::string longName = std::string(292, 'l') + "_english.chm"; // 304 bytes
    // Both names are over 255 bytes and share their first 260, so a comparison on a shortened name
    // would confuse them.
    const std::string prefix = longName.substr(0, 260);
    auto zip = archiveOf({{longName, "long"}, {prefix, "prefix"}});
    ASSERT_TRUE(zip);
    std::string bytes;
    // Looked up by name in the archive itself, a name of 256 bytes or more is not found.
    EXPECT_FALSE(zip->readEntry(fromUtf8(longName), bytes));
    EXPECT_EQ(zip->getEntryTime(fromUtf8(longName)).year, 0);
    // Building the list makes the long names readable. The prefix sorts first, being the shorter
    // of two names with the same beginning.
    EXPECT_EQ(zip->getEntryNames(), names({fromUtf8(prefix).c_str(), fromUtf8(longName).c_str()}));
    EXPECT_TRUE(zip->readEntry(fromUtf8(longName), bytes));
    EXPECT_EQ(bytes, "long");
    EXPECT_TRUE(zip->readEntry(fromUtf8(prefix), bytes));
    EXPECT_EQ(bytes, "prefix");
}

TEST_F(ZipAccessTest, NamesEqualOnceLoweredKeepTheFirstEntry) {
    auto zip = archiveOf({{"HELP_english.chm", "first"}, {"help_ENGLISH.chm", "second"}});
    ASSERT_TRUE(zip);
    EXPECT_EQ(zip->getEntryNames(), names({u"help_english.chm"}));
    std::string bytes;
    EXPECT_TRUE(zip->readEntry(u"help_english.chm", bytes));
    EXPECT_EQ(bytes, "first");
}

TEST_F(ZipAccessTest, ReadEntryAtAppends) {
    auto zip = archiveOf({{"a.htm", "abc"}});
    const auto map = zip->getEntryMap();
    std::string bytes = "x";
    // Unlike readEntry, this keeps what the string holds: "x" plus "abc" gives "xabc".
    ASSERT_TRUE(zip->readEntryAt(map.at(u"a.htm"), bytes));
    EXPECT_EQ(bytes, "xabc");
    EXPECT_FALSE(zip->readEntryAt(ZipAccess::EntryPosition{999999, 7}, bytes));
}

TEST_F(ZipAccessTest, EntryTimeOfAnEntryAndOfNone) {
    auto zip = archiveOf({{"Docs/A.htm", "a"}});
    const ZipDateTime time = zip->getEntryTime(u"docs\\a.HTM");
    EXPECT_EQ(time.year, 2026);
    EXPECT_EQ(time.month, 12);
    EXPECT_EQ(time.day, 24);
    EXPECT_EQ(time.hour, 10);
    EXPECT_EQ(time.minute, 45);
    // ZIP's DOS time field counts seconds in steps of two, so an even value like 30 survives
    // storage.
    EXPECT_EQ(time.second, 30);
    const ZipDateTime none = zip->getEntryTime(u"missing.htm");
    // Year 0 marks a missing entry, while month and day stay at 1.
    EXPECT_EQ((std::vector<int>{none.year, none.month, none.day, none.hour, none.minute, none.second}),
              (std::vector<int>{0, 1, 1, 0, 0, 0}));
}

TEST_F(ZipAccessTest, NoObjectForAMissingOrBrokenArchive) {
    EXPECT_FALSE(ZipAccess::create(fromUtf8(dir.path() + "/missing.hlz")));
    testsupport::writeWholeFile(dir.path() + "/text.hlz", "not an archive");
    EXPECT_FALSE(ZipAccess::create(fromUtf8(dir.path() + "/text.hlz")));
    EXPECT_FALSE(ZipAccess::create(u""));
}

TEST_F(ZipAccessTest, AnArchiveOfFoldersListsNothingAtEveryCall) {
    auto zip = archiveOf({{"docs/", "", true}, {"more/", "", true}});
    ASSERT_TRUE(zip);
    EXPECT_TRUE(zip->getEntryNames().empty());
    // Asked again after an empty result, the list must still be empty.
    EXPECT_TRUE(zip->getEntryMap().empty());
    std::string bytes;
    EXPECT_FALSE(zip->readEntry(u"a.htm", bytes));
}

// An entry larger than a help file may be is not read, whether the size it states says so or the bytes it inflates
// to do; one of the bound itself is read whole. A refused entry leaves the bytes read before it as they were.
TEST_F(ZipAccessTest, AnEntryPastTheHelpFileBoundIsNotRead) {
    constexpr uint64_t bound = platform::HELP_FILE_MAX_BYTES;
    // An empty statedSize leaves the true size in the archive. With 1000 stated for bound + 4096
    // zeros, only counting the inflated bytes can reveal the excess; with bound + 1 stated for
    // 1000 zeros, the stated size alone causes the refusal.
    const struct {
        const char *name;
        uint64_t zeros;
        std::optional<uint64_t> statedSize;
        bool read;
    } cases[] = {
        {"at_bound.chm", bound, {}, true},
        {"past_bound.chm", bound + 1, {}, false},       // a true huge entry, compressed small
        {"states_less.chm", bound + 4096, 1000, false}, // its stated size lies
        {"states_more.chm", 1000, bound + 1, false},    // its stated size lies the other way
    };
    std::vector<ZipEntry> entries;
    for (const auto &c : cases)
        entries.push_back({c.name, "", false, false, c.zeros, c.statedSize});
    const std::string path = dir.path() + "/help.hlz";
    testsupport::writeZip(path, entries);
    for (const bool listedFirst : {false, true}) {
        // The file is written once, but each pass opens it anew so that the first pass starts
        // without a list.
        auto zip = ZipAccess::create(fromUtf8(path));
        ASSERT_TRUE(zip);
        if (listedFirst)
            zip->getEntryNames();
        for (const auto &c : cases) {
            std::string bytes = "left over";
            EXPECT_EQ(zip->readEntry(fromUtf8(c.name), bytes), c.read) << c.name << " listed first: " << listedFirst;
            EXPECT_EQ(bytes.size(), c.read ? c.zeros : 0) << c.name;
        }
        const auto map = zip->getEntryMap();
        std::string bytes = "x";
        EXPECT_FALSE(zip->readEntryAt(map.at(u"states_less.chm"), bytes));
        // The entry states an acceptable size, so the excess shows only while inflating; whatever
        // was appended by then must be gone again, leaving "x".
        EXPECT_EQ(bytes, "x");
    }
}

} // namespace
