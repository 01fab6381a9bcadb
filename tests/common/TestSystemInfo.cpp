#include "MachinePaths.h"
#include "StringUtility.h"
#include "SystemInfo.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(SystemInfo, QuotePath) {
    const struct {
        std::u16string path;
        std::u16string quoted;
    } cases[] = {
        {u"/opt/vr500/bin/vr500zkc", u"/opt/vr500/bin/vr500zkc"},
        {u"/opt/my programs/vr500zkc", u"\"/opt/my programs/vr500zkc\""},
        {u"/opt/my \"programs\"/a", u"\"/opt/my programs/a\""},
        {u"\"/opt/my programs/a\"", u"\"/opt/my programs/a\""},
        {u"\"/opt/a \"b\" c\"", u"\"/opt/a \"b\" c\""},
        {u"/opt/a\"b", u"/opt/a\"b"},
        {u"/opt/tab\there", u"/opt/tab\there"},
        {u"\"", u"\""},
    };
    for (const auto &c : cases) {
        std::u16string quoted = u"old";
        EXPECT_TRUE(quotePath(c.path, quoted)) << toUtf8(c.path);
        EXPECT_EQ(quoted, c.quoted) << toUtf8(c.path);
    }
    std::u16string untouched = u"old";
    EXPECT_FALSE(quotePath(u"", untouched));
    EXPECT_EQ(untouched, u"old");
}

TEST(SystemInfo, UserNamesAreTheBareAccountName) {
    const struct passwd *entry = ::getpwuid(::geteuid());
    ASSERT_NE(entry, nullptr);
    const std::u16string expected = fromUtf8(entry->pw_name);
    SystemInfo info;
    EXPECT_EQ(getProcessUserName(), expected);
    EXPECT_EQ(info.getUserName(true), expected);
    EXPECT_EQ(info.getUserName(false), expected);
    EXPECT_FALSE(info.isImpersonating());
}

TEST(SystemInfo, CommonAppDataFolderIsMadeSharedWithoutTrailingSeparator) {
    testsupport::ScopedRoot root;
    const std::u16string path = SystemInfo().getCommonAppDataPath();
    EXPECT_EQ(toUtf8(path), root.path() + "/ProgramData");
    struct stat st {};
    ASSERT_EQ(::lstat(toUtf8(path).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 01777u);
    EXPECT_EQ(SystemInfo().getCommonAppDataPath(), path);
}

TEST(SystemInfo, NoCommonAppDataFolderWhenItCannotBeShared) {
    testsupport::ScopedRoot root;
    testsupport::writeWholeFile(root.path() + "/ProgramData", "not a folder");
    EXPECT_EQ(SystemInfo().getCommonAppDataPath(), u"");
}

} // namespace
