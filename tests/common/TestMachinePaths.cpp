/*
 * Checks the paths the platform functions give with a test root in force and without one, and the
 * folder modes they make and accept. The first two tests take a ScopedRoot before they ask for a
 * path; the last removes VR500_ROOT and so works in the machine's own runtime folder.
 */
#include "platform/MachinePaths.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Keeps the sticky, setuid and setgid bits, so a shared folder reads 01777 and not 0777. A path
// that lstat cannot read gives 0, which no test here expects.
mode_t modeOf(const std::string &path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(MachinePaths, EverythingMovesBelowTheRoot) {
    testsupport::ScopedRoot root;
    EXPECT_EQ(platform::printerStoreFolder(), root.path() + "/printers");
    EXPECT_EQ(platform::commonAppDataFolder(), root.path() + "/ProgramData");
    EXPECT_EQ(platform::kernelObjectFolder(), root.path() + "/objects");
    EXPECT_EQ(platform::userSessionFolder(42), root.path() + "/session-42");
    EXPECT_EQ(platform::notifierSettingsFile(), root.path() + "/etc/notifier.json");
    EXPECT_EQ(platform::accessSettingsFile(), root.path() + "/etc/access.json");
    EXPECT_EQ(platform::traceFolder(), root.path() + "/trace");
    EXPECT_EQ(platform::runtimeFolder(), root.path());
}

TEST(MachinePaths, SharedAndUserFoldersGetTheirModesAndAreChecked) {
    testsupport::ScopedRoot root;
    const std::string shared = root.path() + "/a/shared";
    ASSERT_TRUE(platform::ensureSharedFolder(shared));
    EXPECT_EQ(modeOf(shared), 01777u);
    const std::string mine = root.path() + "/mine";
    ASSERT_TRUE(platform::ensureUserFolder(mine, ::geteuid()));
    EXPECT_EQ(modeOf(mine), 0700u);
    ::chmod(mine.c_str(), 0755);
    // The folder exists and belongs to the caller, yet 0755 lets others in: the mode is checked
    // and not silently put right.
    EXPECT_FALSE(platform::ensureUserFolder(mine, ::geteuid()));
    ::chmod(shared.c_str(), 0755);
    EXPECT_FALSE(platform::ensureSharedFolder(shared));
}

// Without a root the trace folder sits beside the object folder in the runtime folder: making it first must not close
// the runtime folder to other users, who make their own folders and register their traces there.
TEST(MachinePaths, DefaultTraceFolderLeavesTheRuntimeFolderShared) {
    ::unsetenv("VR500_ROOT");
    EXPECT_EQ(platform::kernelObjectFolder(), "/dev/shm/vr500/objects");
    EXPECT_EQ(platform::accessSettingsFile(), "/etc/vr500/access.json");
    ASSERT_TRUE(platform::ensureSharedFolder(platform::traceFolder()));
    EXPECT_EQ(modeOf(platform::runtimeFolder()), 01777u);
    EXPECT_TRUE(platform::ensureSharedFolder(platform::runtimeFolder()));
}

} // namespace
