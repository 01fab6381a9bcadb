/*
 * Runs the file functions on real files in a temporary folder: reads, whole-file writes, copies,
 * listings, modes and groups, and the path locks behind them. The functions get their UTF-16 paths
 * from wide(), while setup and independent checks use the narrow at(). Tests that change something
 * process-wide, such as the umask or a size limit, put it back before they assert. The lock tests
 * add a second process as holder and run the blocked write on another thread, so that the test can
 * watch it wait.
 */
#include "common/FileAccess.h"
#include "common/StringUtility.h"
#include "tests/TestSupport.h"
#include "tests/common/LockHolderProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <grp.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

namespace fs = std::filesystem;
using testsupport::readWholeFile;
using testsupport::writeWholeFile;

class FileAccessTest : public ::testing::Test {
protected:
    testsupport::ScopedRoot root;
    testsupport::TempDir dir;

    std::string at(const std::string &relative) const { return dir.path() + "/" + relative; }
    std::u16string wide(const std::string &relative) const { return fromUtf8(at(relative)); }
};

mode_t modeOf(const std::string &path) {
    // lstat looks at a link itself instead of its target. The mask keeps the set-id and sticky
    // bits beside the permissions, so a setgid folder shows as 02770.
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

std::vector<std::string> sortedNarrow(const std::vector<std::u16string> &list) {
    std::vector<std::string> narrow;
    for (const auto &entry : list)
        narrow.push_back(toUtf8(entry));
    // Sorting makes the comparison independent of the order in which a folder is walked.
    std::sort(narrow.begin(), narrow.end());
    return narrow;
}

TEST_F(FileAccessTest, ExistFileAnswersForFilesFoldersAndOddNames) {
    writeWholeFile(at("a.txt"), "x");
    fs::create_directory(at("folder"));
    fs::create_symlink(at("nowhere"), at("dangling"));
    // A link counts by its own name, so the dangling one exists. Wildcards are taken literally,
    // letter case counts, and a trailing slash finds nothing even when the folder is there.
    struct Case {
        std::string path;
        bool exists;
    } cases[] = {
        {"a.txt", true},  {"folder", true}, {"dangling", true}, {"missing.txt", false},  {"*.txt", false},
        {"a.tx?", false}, {"A.TXT", false}, {"folder/", false}, {"folder/a.txt", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(existFile(wide(c.path)), c.exists) << c.path;
    EXPECT_FALSE(existFile(u""));
}

TEST_F(FileAccessTest, ExistFileTakesARelativeNameWithoutAFolder) {
    writeWholeFile(at("plain"), "x");
    const auto previous = fs::current_path();
    // The current folder belongs to the whole process and must be restored. The checks in between
    // are EXPECTs, since a failed ASSERT would return before the restore.
    fs::current_path(dir.path());
    EXPECT_TRUE(existFile(u"plain"));
    EXPECT_FALSE(existFile(u"other"));
    fs::current_path(previous);
}

TEST_F(FileAccessTest, ReadFileCases) {
    writeWholeFile(at("ten"), "0123456789");
    writeWholeFile(at("empty"), "");
    // A refused read empties out, while a successful one with nothing to deliver leaves it as it
    // was. The length is clipped to what is left: offset 7 with length 100 gives the last three of
    // ten bytes. Offset 10 of ten bytes fails, yet offset 0 of an empty file succeeds.
    struct Case {
        std::string file;
        uint64_t offset;
        uint32_t length;
        bool ok;
        std::string out; // starts as "old"
    } cases[] = {
        {"ten", 0, 0xFFFFFFFFu, true, "0123456789"}, // the whole file, length clipped
        {"ten", 3, 4, true, "3456"},
        {"ten", 7, 100, true, "789"}, // the rest
        {"ten", 9, 1, true, "9"},
        {"ten", 10, 1, false, ""},              // offset at the end
        {"ten", 11, 1, false, ""},              // beyond
        {"ten", 0, 0, true, "old"},             // nothing asked: untouched
        {"empty", 0, 0xFFFFFFFFu, true, "old"}, // nothing there: untouched
        {"missing", 0, 10, false, ""},
        {"", 0, 10, false, ""}, // the folder itself
    };
    for (const auto &c : cases) {
        std::string out = "old";
        EXPECT_EQ(readFile(wide(c.file), out, c.offset, c.length), c.ok) << c.file << " " << c.offset;
        EXPECT_EQ(out, c.out) << c.file << " " << c.offset;
    }
}

TEST_F(FileAccessTest, ReadFileRefusesAFifoWithoutHanging) {
    // Opening a FIFO for reading normally blocks until a writer comes, and here none does.
    ASSERT_EQ(::mkfifo(at("pipe").c_str(), 0600), 0);
    std::string out = "old";
    EXPECT_FALSE(readFile(wide("pipe"), out));
    EXPECT_EQ(out, "");
}

TEST_F(FileAccessTest, WriteFileCreatesTheFolderAndReplacesWhole) {
    ASSERT_TRUE(writeFile(wide("a/b/c.txt"), "first version, longer"));
    EXPECT_EQ(readWholeFile(at("a/b/c.txt")), "first version, longer");
    // This text is shorter than the first, so writing over the old bytes without cutting the file
    // would leave a tail.
    ASSERT_TRUE(writeFile(wide("a/b/c.txt"), "second"));
    EXPECT_EQ(readWholeFile(at("a/b/c.txt")), "second");
    ASSERT_TRUE(writeFile(wide("a/b/c.txt"), ""));
    EXPECT_TRUE(fs::exists(at("a/b/c.txt")));
    EXPECT_EQ(fs::file_size(at("a/b/c.txt")), 0u);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(at("a/b")), fs::directory_iterator()), 1);
}

TEST_F(FileAccessTest, WriteFileRoundTripsLargeBinaryContent) {
    // The pattern repeats every 251 bytes, a prime, so a block dropped or repeated at a
    // power-of-two buffer boundary changes the content. The odd 17 bytes make the last block a
    // partial one, and the pattern includes zero bytes.
    std::string bytes(3 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 131 % 251);
    ASSERT_TRUE(writeFile(wide("big.bin"), bytes));
    std::string back;
    ASSERT_TRUE(readFile(wide("big.bin"), back));
    EXPECT_EQ(back, bytes);
}

TEST_F(FileAccessTest, FailedWriteLeavesTheOldFileAndNoLeftover) {
    // A folder in the target's place cannot be replaced by a file.
    fs::create_directories(at("taken/inner"));
    EXPECT_FALSE(writeFile(wide("taken"), "new"));
    EXPECT_TRUE(fs::is_directory(at("taken/inner")));
    // The folder part is a file: nothing can be created below it.
    writeWholeFile(at("plain"), "keep");
    EXPECT_FALSE(writeFile(wide("plain/child"), "new"));
    EXPECT_EQ(readWholeFile(at("plain")), "keep");
    // The two entries are "taken" and "plain"; a third would be a leftover temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST_F(FileAccessTest, WriteFileReplacesALinkInsteadOfWritingThroughIt) {
    writeWholeFile(at("victim"), "precious");
    fs::create_symlink(at("victim"), at("link"));
    ASSERT_TRUE(writeFile(wide("link"), "new"));
    // Writing through the link would have changed this file; only the link's own name is replaced.
    EXPECT_EQ(readWholeFile(at("victim")), "precious");
    EXPECT_FALSE(fs::is_symlink(at("link")));
    EXPECT_EQ(readWholeFile(at("link")), "new");
}

TEST_F(FileAccessTest, WriteFileKeepsTheModeOfAnExistingFile) {
    writeWholeFile(at("kept"), "old");
    ::chmod(at("kept").c_str(), 0640);
    ASSERT_TRUE(writeFile(wide("kept"), "new"));
    EXPECT_EQ(modeOf(at("kept")), 0640u);
}

TEST_F(FileAccessTest, RulesSetTheModeWhateverTheUmask) {
    const AccessRules everyone = everyoneFullAccess();
    // A umask of 077 strips the group and other bits from newly created files and folders, so the
    // 0660 and 02770 below show that the mode is set explicitly. Results are collected first and
    // asserted once the umask is back, because an early return would leave it changed for later
    // tests.
    const mode_t previous = ::umask(077);
    const bool wrote = writeFile(wide("shared/file"), "x", &everyone);
    const bool made = createDirectories(wide("open/deeper"), &everyone);
    const bool plain = writeFile(wide("private"), "x");
    // No such account exists, so these rules cannot be applied; the write still succeeds and the
    // file gets the default mode.
    const AccessRules unknown = {AccessRule{TrusteeKind::account, true, GENERIC_ALL, u"no-such-account-vr500"}};
    const bool fallback = writeFile(wide("fallback"), "x", &unknown);
    ::umask(previous);
    ASSERT_TRUE(wrote && made && plain && fallback);
    EXPECT_EQ(modeOf(at("fallback")), 0600u); // no descriptor: the default
    // Everyone is the owner and the fax users' group, which the test's access settings name.
    EXPECT_EQ(modeOf(at("shared/file")), 0660u);
    EXPECT_EQ(modeOf(at("shared")), 0700u); // the folder part is made without rules
    // Both levels that createDirectories made carry the rules. The setgid bit makes what is
    // created below take the folder's group.
    EXPECT_EQ(modeOf(at("open")), 02770u);
    EXPECT_EQ(modeOf(at("open/deeper")), 02770u);
    EXPECT_EQ(modeOf(at("private")), 0600u);
}

// Another group than the process's own, so that only an explicit change of group can give it.
TEST_F(FileAccessTest, SharedPlacesGetTheFaxUsersGroupSetExplicitly) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give a place a group of which it is not a member";
    const struct group *daemon = ::getgrnam("daemon");
    ASSERT_NE(daemon, nullptr);
    // The settings must name the group before the first shared place is made.
    root.writeAccessSettings("daemon");
    const AccessRules everyone = everyoneFullAccess();
    ASSERT_TRUE(createDirectories(wide("folder/below"), &everyone));
    ASSERT_TRUE(writeFile(wide("folder/file"), "x", &everyone));
    for (const char *place : {"folder", "folder/below", "folder/file"}) {
        struct stat st {};
        ASSERT_EQ(::lstat(at(place).c_str(), &st), 0) << place;
        EXPECT_EQ(st.st_gid, daemon->gr_gid) << place;
    }
    EXPECT_EQ(modeOf(at("folder/below")), 02770u);
    EXPECT_EQ(modeOf(at("folder/file")), 0660u);
}

TEST_F(FileAccessTest, WithoutTheFaxUsersGroupSharedPlacesKeepTheOpenModes) {
    root.writeAccessSettings("no-such-group-for-vr500");
    const AccessRules everyone = everyoneFullAccess();
    const mode_t previous = ::umask(077);
    const bool made = createDirectories(wide("open"), &everyone);
    const bool wrote = writeFile(wide("open/file"), "x", &everyone);
    ::umask(previous);
    ASSERT_TRUE(made && wrote);
    // With no group to share through, access is opened to everyone and the setgid bit is absent.
    // The modes are full in spite of the umask of 077.
    EXPECT_EQ(modeOf(at("open")), 0777u);
    EXPECT_EQ(modeOf(at("open/file")), 0666u);
}

TEST_F(FileAccessTest, DeleteFileAndIsDirectory) {
    writeWholeFile(at("f"), "x");
    fs::create_directory(at("d"));
    // isDirectory follows a link and deleteFile does not: "dlink" counts as a directory, yet
    // deleting it removes just the link and "d" remains. A real folder is refused by deleteFile.
    fs::create_directory_symlink(at("d"), at("dlink"));
    EXPECT_TRUE(isDirectory(wide("d")));
    EXPECT_TRUE(isDirectory(wide("dlink")));
    EXPECT_FALSE(isDirectory(wide("f")));
    EXPECT_FALSE(isDirectory(wide("missing")));
    EXPECT_FALSE(deleteFile(wide("d")));
    EXPECT_TRUE(deleteFile(wide("dlink")));
    EXPECT_TRUE(fs::is_directory(at("d")));
    EXPECT_TRUE(deleteFile(wide("f")));
    EXPECT_FALSE(fs::exists(at("f")));
    EXPECT_FALSE(deleteFile(wide("f")));
}

TEST_F(FileAccessTest, CopyFileCases) {
    writeWholeFile(at("src"), "source bytes");
    writeWholeFile(at("existing"), "target bytes");
    EXPECT_TRUE(copyFile(wide("src"), wide("new/sub/copy"), false));
    EXPECT_EQ(readWholeFile(at("new/sub/copy")), "source bytes");
    // Without the overwrite flag an existing target makes the copy fail and keeps its content.
    EXPECT_FALSE(copyFile(wide("src"), wide("existing"), false));
    EXPECT_EQ(readWholeFile(at("existing")), "target bytes");
    EXPECT_TRUE(copyFile(wide("src"), wide("existing"), true));
    EXPECT_EQ(readWholeFile(at("existing")), "source bytes");
    EXPECT_FALSE(copyFile(wide("missing"), wide("other"), true));
    EXPECT_FALSE(fs::exists(at("other")));
    fs::create_directory(at("folder"));
    // A folder is no valid source, and like a missing one it must not leave an empty target
    // behind.
    EXPECT_FALSE(copyFile(wide("folder"), wide("other"), true));
    EXPECT_FALSE(fs::exists(at("other")));
}

TEST_F(FileAccessTest, CopyFileOntoItselfKeepsTheFile) {
    writeWholeFile(at("self"), "do not lose me");
    // The hard link is a second name for the same file, and "/./self" a second spelling of the
    // same path, so comparing the path strings would catch neither. Emptying the target before
    // reading the source would lose the content in these cases.
    fs::create_hard_link(at("self"), at("alias"));
    EXPECT_FALSE(copyFile(wide("self"), wide("self"), true));
    EXPECT_FALSE(copyFile(wide("self"), wide("alias"), true));
    EXPECT_FALSE(copyFile(fromUtf8(dir.path() + "/./self"), wide("self"), true));
    EXPECT_EQ(readWholeFile(at("self")), "do not lose me");
}

TEST_F(FileAccessTest, CopyFileOntoAFolderFailsAndLeavesNothingBehind) {
    writeWholeFile(at("src"), "bytes");
    fs::create_directories(at("target/inner"));
    EXPECT_FALSE(copyFile(wide("src"), wide("target"), true));
    EXPECT_TRUE(fs::is_directory(at("target/inner")));
    // Just "src" and "target" may be there; a third entry would be a temporary copy.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

TEST_F(FileAccessTest, CopiesInOppositeDirectionsDoNotDeadlock) {
    writeWholeFile(at("one"), "1");
    writeWholeFile(at("two"), "2");
    // If each copy locked its source first and its target second, this thread could hold "one" and
    // wait for "two" while the other holds "two" and waits for "one". The many rounds give the two
    // threads more chances to meet in that state.
    auto forth = std::async(std::launch::async, [&] {
        for (int i = 0; i < 200; ++i)
            copyFile(wide("one"), wide("two"), true);
    });
    auto back = std::async(std::launch::async, [&] {
        for (int i = 0; i < 200; ++i)
            copyFile(wide("two"), wide("one"), true);
    });
    ASSERT_EQ(forth.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    ASSERT_EQ(back.wait_for(std::chrono::seconds(60)), std::future_status::ready);
}

TEST_F(FileAccessTest, CreateDirectoriesCases) {
    EXPECT_TRUE(createDirectories(wide("x/y/z")));
    EXPECT_TRUE(fs::is_directory(at("x/y/z")));
    EXPECT_TRUE(createDirectories(wide("x/y/z/")));
    EXPECT_TRUE(createDirectories(wide("x")));
    writeWholeFile(at("file"), "x");
    // The result is true even though a file stands in the way and nothing is made. A caller that
    // needs the folder has to ask isDirectory afterwards.
    EXPECT_TRUE(createDirectories(wide("file/below")));
    EXPECT_FALSE(isDirectory(wide("file/below")));
    EXPECT_TRUE(createDirectories(u""));
}

TEST_F(FileAccessTest, GetFileListWalksRealFoldersOnly) {
    fs::create_directories(at("top/sub/deeper"));
    fs::create_directories(at("elsewhere"));
    writeWholeFile(at("top/a.tif"), "a");
    writeWholeFile(at("top/sub/b.tif"), "b");
    writeWholeFile(at("top/sub/deeper/c.txt"), "c");
    writeWholeFile(at("elsewhere/secret"), "s");
    // Links and the pipe are left out of the listing, and the linked folder is not entered, so
    // nothing of "elsewhere" may show up under "top".
    fs::create_directory_symlink(at("elsewhere"), at("top/linked"));
    fs::create_symlink(at("elsewhere/secret"), at("top/filelink"));
    ASSERT_EQ(::mkfifo(at("top/pipe").c_str(), 0600), 0);
    const std::string top = at("top/");
    const std::vector<std::string> expected = {top + "a.tif", top + "sub/b.tif", top + "sub/deeper/c.txt"};
    EXPECT_EQ(sortedNarrow(getFileList(fromUtf8(top))), expected);
    // The folder may be given with or without its trailing slash, and the paths come out the same.
    // A missing folder or a plain file gives an empty list, with no separate sign of failure.
    EXPECT_EQ(sortedNarrow(getFileList(wide("top"))), expected);
    EXPECT_TRUE(getFileList(wide("missing/")).empty());
    EXPECT_TRUE(getFileList(wide("top/a.tif")).empty());
}

TEST_F(FileAccessTest, GetFileListFollowsTheGivenFolderWhenItIsALink) {
    fs::create_directories(at("real"));
    writeWholeFile(at("real/f"), "f");
    fs::create_directory_symlink(at("real"), at("via"));
    // The listed path keeps the name that was given, "via/f", instead of the resolved "real/f".
    EXPECT_EQ(sortedNarrow(getFileList(wide("via/"))), std::vector<std::string>{at("via/f")});
}

// Files may grow only to a limit while it lives: writes beyond it come up short and then fail.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Past the limit the kernel sends SIGXFSZ, whose default action ends the process. When it
        // is ignored, the write fails with an error that the code under test can handle.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        // Just the soft limit is lowered. The hard limit stays as it was, so the destructor may
        // raise the soft one again without privileges.
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        // The handler comes back after the limit, so the default action is not in force while the
        // low limit still holds.
        std::signal(SIGXFSZ, previousHandler_);
    }

private:
    rlimit previous_{};
    void (*previousHandler_)(int);
};

TEST_F(FileAccessTest, AWriteThatFailsHalfwayLeavesTheOldFileWhole) {
    writeWholeFile(at("doc"), "old content");
    writeWholeFile(at("big"), std::string(5000, 'b'));
    writeWholeFile(at("copy"), "old copy");
    bool wrote = true;
    bool copied = true;
    bool copiedNew = true;
    {
        // The limit covers the whole process, so the scope holds just the three calls, and the
        // checks with their output come after it. Each call tries to write 5000 bytes and can get
        // no further than 1000.
        FileSizeLimit limit(1000);
        wrote = writeFile(wide("doc"), std::string(5000, 'n'));
        copied = copyFile(wide("big"), wide("copy"), true);
        copiedNew = copyFile(wide("big"), wide("fresh"), false);
    }
    EXPECT_FALSE(wrote);
    EXPECT_FALSE(copied);
    EXPECT_FALSE(copiedNew);
    EXPECT_EQ(readWholeFile(at("doc")), "old content");
    EXPECT_EQ(readWholeFile(at("copy")), "old copy");
    EXPECT_FALSE(fs::exists(at("fresh")));
    // The three entries are "doc", "big" and "copy"; partial files must be gone.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
}

TEST_F(FileAccessTest, WithoutTheLockNothingIsTouched) {
    writeWholeFile(at("present"), "keep");
    fs::create_directory(at("folder"));
    writeWholeFile(at("folder/inside"), "x");
    // The kernel-object folder cannot be made: no lock can be had.
    writeWholeFile(root.path() + "/objects", "not a folder");
    // When the lock cannot be had, out stays "old", whereas a read that fails on a missing file
    // empties it. existFile and isDirectory say false for things that are there, so false does not
    // prove absence. createDirectories says true though nothing is made.
    std::string out = "old";
    EXPECT_FALSE(readFile(wide("present"), out));
    EXPECT_EQ(out, "old");
    EXPECT_FALSE(existFile(wide("present")));
    EXPECT_FALSE(isDirectory(wide("folder")));
    EXPECT_FALSE(writeFile(wide("present"), "new"));
    EXPECT_FALSE(writeFile(wide("created"), "new"));
    EXPECT_FALSE(deleteFile(wide("present")));
    EXPECT_FALSE(copyFile(wide("present"), wide("copy"), true));
    EXPECT_TRUE(createDirectories(wide("made/below")));
    EXPECT_TRUE(getFileList(wide("folder/")).empty());
    EXPECT_EQ(readWholeFile(at("present")), "keep");
    for (const char *absent : {"created", "copy", "made"})
        EXPECT_FALSE(fs::exists(at(absent))) << absent;
}

std::string lockFileOf(const std::string &path) {
    // The name must be the one under which the file functions lock this path; otherwise the tests
    // below would look for a waiter on the wrong lock file.
    return platform::NamedLock::lockFilePath("Global\\" + path);
}

// False means that the work was still going on after 30 seconds; get() would then block, so
// callers test this first.
bool finishes(std::future<bool> &work) {
    return work.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
}

TEST_F(FileAccessTest, AnotherProcessHoldingThePathLockBlocksWriteFileUntilItLetsGo) {
    const std::string target = at("shared.txt");
    LockHolderProcess holder(dir.path(), "path", target);
    // The holder must report its lock before the write starts, or the write could get there first
    // and nothing would block.
    ASSERT_TRUE(holder.says("locked"));
    auto write = std::async(std::launch::async, [&] { return writeFile(fromUtf8(target), "written"); });
    // A waiter on the lock file proves that the write has started and is blocked. Without this
    // step the missing target could just mean that the thread had not run yet.
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::someoneWaitsForLockOn(lockFileOf(target)); }));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_EQ(holder.letGo(), 0);
    ASSERT_TRUE(finishes(write));
    EXPECT_TRUE(write.get());
    EXPECT_EQ(readWholeFile(target), "written");
}

TEST_F(FileAccessTest, AKilledHolderFreesThePathLock) {
    const std::string target = at("shared.txt");
    LockHolderProcess holder(dir.path(), "path", target);
    ASSERT_TRUE(holder.says("locked"));
    auto write = std::async(std::launch::async, [&] { return writeFile(fromUtf8(target), "written"); });
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::someoneWaitsForLockOn(lockFileOf(target)); }));
    // An end by signal is reported the way a shell does, as 128 plus the signal number: 128 + 9 =
    // 137. SIGKILL leaves the holder no chance to release anything itself, so the write below can
    // succeed only if the lock goes with the process.
    EXPECT_EQ(holder.kill(), 128 + SIGKILL);
    ASSERT_TRUE(finishes(write));
    EXPECT_TRUE(write.get());
    EXPECT_EQ(readWholeFile(target), "written");
}

TEST_F(FileAccessTest, SlashDirectionSharesALockAndLetterCaseDoesNot) {
    const std::string target = at("Folder/File");
    LockHolderProcess holder(dir.path(), "path", target);
    ASSERT_TRUE(holder.says("locked"));
    std::string backslashed = target;
    std::replace(backslashed.begin(), backslashed.end(), '/', '\\');
    std::string lowered = target;
    // This lowers the letters of the whole path, the temporary folder's included. On a
    // case-sensitive file system that is a different file, so it must get a lock of its own.
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), ::tolower);
    platform::NamedLock sameLock = createGlobalMutex(fromUtf8(backslashed));
    platform::NamedLock otherLock = createGlobalMutex(fromUtf8(lowered));
    // The holder has the path with forward slashes, and the backslashed form must run into that
    // same lock.
    EXPECT_FALSE(sameLock.tryWait());
    EXPECT_TRUE(otherLock.tryWait());
    // Only this lock was obtained, so only this one is released.
    otherLock.release();
}

TEST(FileAccessPaths, NormalizePathSeparatorKeepsNativePaths) {
    // The separator asked for has no effect: a path with mixed slashes comes back unchanged, even
    // for a character that is no separator at all.
    for (char16_t separator : {u'/', u'\\', u'x'}) {
        EXPECT_EQ(normalizePathSeparator(u"/a/b\\c", separator), u"/a/b\\c");
        EXPECT_EQ(normalizePathSeparator(u"", separator), u"");
    }
}

} // namespace
