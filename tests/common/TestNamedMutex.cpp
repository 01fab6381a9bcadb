/*
 * Exercises NamedMutex and the NamedLock beneath it across threads and real processes.
 * LockHolderProcess keeps a name open or locked in a child, while probe asks a further process,
 * and freeForOtherThreads another thread, whether the lock can be had. The lock layer sees a mutex
 * name with "Global\\" in front; machine-wide names have their files in the root's objects folder,
 * user-scope names in the user's session folder. Where it matters who opened first, a test reads
 * the child's answer before it opens the name itself.
 */
#include "common/NamedMutex.h"
#include "common/StringUtility.h"
#include "platform/MachinePaths.h"
#include "platform/NamedLock.h"
#include "tests/TestSupport.h"
#include "tests/common/LockHolderProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <future>
#include <pwd.h>
#include <set>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::readWholeFile;
using testsupport::writeWholeFile;

// Whether another process could take the lock right now.
std::string probe(const std::string &lockName, const std::vector<std::string> &environment = {},
                  std::vector<std::string> command = {testsupport::binaryPath("lock_holder")}) {
    // The arguments go after whatever the command holds, so a caller can pass one that first
    // switches to another user. The answer is "busy\n" or "locked\n".
    command.insert(command.end(), {"try", lockName});
    return testsupport::runProcess(command, environment).output;
}

// The owning thread may enter its mutex again, so asking from the caller's thread would succeed
// even while it holds the lock. std::launch::async forces a new thread, and a lock that was won is
// given back at once, so asking changes nothing.
bool freeForOtherThreads(const std::string &lockName) {
    return std::async(std::launch::async,
                      [&] {
                          platform::NamedLock lock = platform::NamedLock::open(lockName);
                          const bool got = lock.tryWait();
                          if (got)
                              lock.release();
                          return got;
                      })
        .get();
}

// The root is a member, so it is in force before a test body starts and outlives the mutexes and
// child processes that are local to the body.
class NamedMutexTest : public ::testing::Test {
protected:
    testsupport::ScopedRoot root;
};

TEST_F(NamedMutexTest, TwoProcessesSeeCreatedTrueThenFalse) {
    LockHolderProcess first(root.path(), "open", "instance", 1);
    ASSERT_EQ(first.created(), "created 1");
    LockHolderProcess second(root.path(), "open", "instance", 2);
    ASSERT_EQ(second.created(), "created 0");
    NamedMutex here(u"instance");
    EXPECT_FALSE(here.isCreated());
    // A death by signal is reported as 128 plus the signal number, here 128 + 9 = 137.
    EXPECT_EQ(first.kill(), 128 + SIGKILL);
    EXPECT_EQ(second.letGo(), 0);
    // This process still holds a handle.
    LockHolderProcess third(root.path(), "open", "instance", 3);
    EXPECT_EQ(third.created(), "created 0");
}

TEST_F(NamedMutexTest, TheNameIsCreatedAgainOnceEveryHolderIsGone) {
    {
        LockHolderProcess first(root.path(), "open", "marker", 1);
        ASSERT_EQ(first.created(), "created 1");
        // A killed process cannot tidy up after itself, so the name has to count as new because
        // nobody holds it, whatever is left on disk.
        EXPECT_EQ(first.kill(), 128 + SIGKILL);
    }
    auto mutex = std::make_unique<NamedMutex>(u"marker");
    EXPECT_TRUE(mutex->isCreated());
    NamedMutex again(u"marker");
    EXPECT_FALSE(again.isCreated());
    // Only the handle that created the name closes here. The second one keeps the name alive, so
    // the next opener still gets false.
    mutex.reset();
    EXPECT_FALSE(NamedMutex(u"marker").isCreated());
}

TEST_F(NamedMutexTest, AHolderKilledWithSigkillFreesTheMutex) {
    LockHolderProcess holder(root.path(), "mutex", "global-lock");
    ASSERT_TRUE(holder.says("locked"));
    NamedMutex mutex(u"global-lock");
    EXPECT_EQ(probe("Global\\global-lock"), "busy\n");
    // The token is a temporary that dies at the end of the return statement, so the mutex is free
    // again once the future is ready. The last probe relies on this.
    auto taken = std::async(std::launch::async, [&] { return mutex.lock().isLocked(); });
    const std::string lockFile = platform::NamedLock::lockFilePath("Global\\global-lock");
    // Killing the holder before the thread really waits would let it find a free lock, and the
    // wake-up of a waiter would go untested.
    ASSERT_TRUE(testsupport::waitUntil([&] { return testsupport::someoneWaitsForLockOn(lockFile); }));
    EXPECT_EQ(holder.kill(), 128 + SIGKILL);
    ASSERT_EQ(taken.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(taken.get());
    EXPECT_EQ(probe("Global\\global-lock"), "locked\n");
}

TEST_F(NamedMutexTest, ReentrantForTheOwningThreadAndReleasedOncePerToken) {
    NamedMutex mutex(u"nested");
    NamedMutexLock outer = mutex.lock();
    NamedMutexLock inner = mutex.lock();
    ASSERT_TRUE(outer.isLocked() && inner.isLocked());
    EXPECT_EQ(probe("Global\\nested"), "busy\n");
    // An early unlock and the token's end together give up one level only.
    inner.unlock();
    inner = NamedMutexLock();
    EXPECT_FALSE(freeForOtherThreads("Global\\nested"));
    EXPECT_EQ(probe("Global\\nested"), "busy\n");
    // Two locks less the one level given up by inner leave one. This release brings it to zero and
    // lets in other threads and processes alike.
    outer.unlock();
    EXPECT_TRUE(freeForOtherThreads("Global\\nested"));
    EXPECT_EQ(probe("Global\\nested"), "locked\n");
}

TEST_F(NamedMutexTest, AMovedTokenReleasesOnce) {
    NamedMutex mutex(u"moved");
    // Keeps one level in hand. If both first and second released at the end of the block, this
    // level would go too and the check after the block would find the mutex free.
    NamedMutexLock outer = mutex.lock();
    {
        NamedMutexLock first = mutex.lock();
        NamedMutexLock second = std::move(first);
        EXPECT_FALSE(first.isLocked());
        EXPECT_TRUE(second.isLocked());
    }
    EXPECT_FALSE(freeForOtherThreads("Global\\moved"));
    outer = NamedMutexLock();
    EXPECT_TRUE(freeForOtherThreads("Global\\moved"));
}

TEST_F(NamedMutexTest, ThreadsWithTheirOwnObjectsAreSerialised) {
    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            // Each thread opens its own object, so what keeps the threads apart is the name and
            // not a shared object.
            NamedMutex mutex(u"serial");
            for (int i = 0; i < 200; ++i) {
                NamedMutexLock token = mutex.lock();
                // fetch_add returns the value before the addition, so anything but 0 means that
                // another thread is between lock and release. The yield below gives such a thread
                // more chance to show up.
                if (inside.fetch_add(1) != 0)
                    ++overlaps;
                std::this_thread::yield();
                inside.fetch_sub(1);
            }
        });
    }
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(overlaps.load(), 0);
}

TEST_F(NamedMutexTest, ThreadsOpeningAtOnceInAFreshRootAllGetTheMutexAndOneCreatesIt) {
    std::atomic<int> created{0};
    std::atomic<int> locked{0};
    std::atomic<int> looked{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            // Holds the threads back until all are started, so that they meet the missing folder
            // and lock file as nearly together as possible.
            while (!go)
                std::this_thread::yield();
            NamedMutex mutex(u"first");
            created += mutex.isCreated();
            // The token is released at the end of this statement. Kept until the wait below, it
            // would shut the other seven threads out and looked would stay at 1.
            locked += mutex.lock().isLocked();
            // Everyone holds the mutex open until all have looked.
            ++looked;
            // If a thread could leave early as the only holder, the name would end with it and a
            // late opener would create it a second time, making the count 2.
            while (looked < 8)
                std::this_thread::yield();
        });
    }
    go = true;
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(created.load(), 1);
    EXPECT_EQ(locked.load(), 8);
}

TEST_F(NamedMutexTest, ABackslashAfterTheNamespaceIsRefused) {
    // The prefix that NamedMutex adds already holds the one backslash a machine-wide name may
    // have, so this name brings one too many.
    NamedMutex mutex(u"printer\\user");
    EXPECT_FALSE(mutex.isCreated());
    NamedMutexLock token = mutex.lock();
    EXPECT_FALSE(token.isLocked());
    EXPECT_FALSE(platform::NamedLock::open("Global\\a\\b").isOpen());
    EXPECT_FALSE(platform::NamedLock::open("").isOpen());
    // A refused name must leave nothing on disk: the folder is either still missing or empty.
    EXPECT_TRUE(!fs::exists(root.path() + "/objects") || fs::is_empty(root.path() + "/objects"));
}

TEST_F(NamedMutexTest, ALockThatCannotBeOpenedWaitsOnTheMutexsOwnHandle) {
    NamedMutex mutex(u"stranded");
    ASSERT_TRUE(mutex.isCreated());
    // The kernel-object folder moves away: no new handle can be opened by name, the open one still works.
    testsupport::TempDir elsewhere;
    fs::rename(root.path() + "/objects", elsewhere.path() + "/objects");
    // The probe's child runs with the moved folder as its root and looks for the access settings
    // below it.
    fs::copy(root.path() + "/etc", elsewhere.path() + "/etc");
    // A plain file in the folder's place keeps the folder from being made again, which would let
    // the open by name succeed.
    writeWholeFile(root.path() + "/objects", "not a folder");
    ASSERT_FALSE(platform::NamedLock::open("Global\\stranded").isOpen());
    const std::vector<std::string> movedRoot = {"VR500_ROOT=" + elsewhere.path()};
    {
        NamedMutexLock token = mutex.lock();
        EXPECT_TRUE(token.isLocked());
        // A rename keeps the files themselves, so the child opens the very lock file behind this
        // process's old handle and the two really compete.
        EXPECT_EQ(probe("Global\\stranded", movedRoot), "busy\n");
    }
    EXPECT_EQ(probe("Global\\stranded", movedRoot), "locked\n");
}

TEST_F(NamedMutexTest, NamesMapToDistinctFilesOfTheFaxUsers) {
    // Longer than the 255 bytes a file name may have, so it cannot be used as it is. The second
    // long name differs only in its 301st byte, so cutting both short would merge them.
    const std::string longName(300, 'n');
    const std::vector<std::string> names = {
        "simple", "Simple", "with/slash",  "..",     ".hidden",      "percent%41",
        "A",      "%41",    "caf\xc3\xa9", longName, longName + "x", "#" + std::string(64, 'a'),
    };
    // Under this umask a plain create loses the group bits: 0660 becomes 0600. The modes checked
    // below hold only if they are set regardless of the umask.
    const mode_t previous = ::umask(077);
    // The last holder removes the lock file, so the mutexes stay open until the files have been
    // examined.
    std::vector<std::unique_ptr<NamedMutex>> open;
    for (const std::string &name : names) {
        open.push_back(std::make_unique<NamedMutex>(fromUtf8(name)));
        EXPECT_TRUE(open.back()->isCreated()) << name;
    }
    ::umask(previous);
    const std::string folder = root.path() + "/objects";
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    // Sticky: no member removes another's lock file. The group is the one the test's access settings name.
    EXPECT_EQ(st.st_mode & 07777, 03770u);
    EXPECT_EQ(st.st_gid, ::getegid());
    std::set<std::string> files;
    for (const std::string &name : names) {
        const fs::path file = platform::NamedLock::lockFilePath("Global\\" + name);
        EXPECT_EQ(file.parent_path(), fs::path(folder)) << name;
        EXPECT_LE(file.filename().string().size(), 255u) << name;
        ASSERT_EQ(::lstat(file.c_str(), &st), 0) << name;
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, 0660u) << name;
        EXPECT_EQ(st.st_gid, ::getegid()) << name;
        files.insert(file);
    }
    // The set drops duplicates, so equal sizes mean that no two names share a file.
    EXPECT_EQ(files.size(), names.size());
}

TEST_F(NamedMutexTest, EveryFaxUserOpensAndLocksTheSameMutex) {
    const std::string usersGroup = testsupport::installedUsersGroupId();
    if (::geteuid() != 0 || usersGroup.empty())
        GTEST_SKIP() << "needs root and the fax users' group to run the holder as nobody";
    // Without search permission on the root, nobody could reach neither the program nor the lock
    // files below it.
    ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
    // Names the installed group before any mutex is opened, so the folder and files are made under
    // these settings and not the test's usual ones.
    root.writeAccessSettings(testsupport::installedUsersGroup);
    // The program is copied below the root because nobody may have no way into the build folder.
    // The result is a command to which the holder and probe add their own arguments.
    const std::vector<std::string> asNobody =
        testsupport::asUser("nobody", {testsupport::copyProgram("lock_holder", root.path() + "/bin")}, usersGroup);
    const mode_t previous = ::umask(077);
    NamedMutex rootsFirst(u"made-by-root");
    ::umask(previous);
    ASSERT_TRUE(rootsFirst.isCreated());
    {
        LockHolderProcess nobody(root.path(), "mutex", "made-by-root", 1, asNobody);
        EXPECT_EQ(nobody.created(), "created 0");
        ASSERT_TRUE(nobody.says("locked"));
        EXPECT_EQ(probe("Global\\made-by-root"), "busy\n");
        EXPECT_EQ(nobody.letGo(), 0);
    }
    // The other way round: nobody makes the file, and root has to be able to open and lock it
    // afterwards.
    LockHolderProcess nobody(root.path(), "open", "made-by-nobody", 2, asNobody);
    ASSERT_EQ(nobody.created(), "created 1");
    NamedMutex later(u"made-by-nobody");
    EXPECT_FALSE(later.isCreated());
    NamedMutexLock token = later.lock();
    EXPECT_TRUE(token.isLocked());
    EXPECT_EQ(probe("Global\\made-by-nobody", {}, asNobody), "busy\n");
}

TEST_F(NamedMutexTest, TheLastHolderRemovesTheLockFile) {
    // The path follows from the name alone, so it can be asked for before the file exists and
    // after it is gone.
    const std::string file = platform::NamedLock::lockFilePath("Global\\gone");
    {
        NamedMutex first(u"gone");
        NamedMutex second(u"gone");
        LockHolderProcess other(root.path(), "open", "gone", 1);
        ASSERT_EQ(other.created(), "created 0");
        EXPECT_TRUE(fs::exists(file));
        EXPECT_EQ(other.letGo(), 0);
        EXPECT_TRUE(fs::exists(file)) << "removed while this process still holds it";
    }
    // symlink_status looks at the entry itself, so even a link that leads nowhere would count as
    // left behind.
    EXPECT_FALSE(fs::exists(fs::symlink_status(file)));
    // Made again by the next opener.
    NamedMutex again(u"gone");
    EXPECT_TRUE(again.isCreated());
    EXPECT_TRUE(fs::exists(file));
}

// Processes that open, take and close one name as fast as they can, while its file comes and goes: never two
// holders at once, and no file left at the end.
TEST_F(NamedMutexTest, RemovingTheLockFileRacesWithNoOpener) {
    const std::string marker = root.path() + "/inside";
    std::vector<pid_t> cyclers;
    for (int i = 0; i < 4; ++i)
        cyclers.push_back(testsupport::spawnProcess(
            {testsupport::binaryPath("lock_holder"), "cycle", "Global\\busy", marker, "300"}));
    // Waiting begins only after all four are started, so their work can overlap. The file is
    // looked for after the last one has ended, when no holder remains.
    for (pid_t pid : cyclers)
        EXPECT_EQ(testsupport::waitProcess(pid), 0) << "exit 3: two holders at once";
    EXPECT_FALSE(fs::exists(fs::symlink_status(platform::NamedLock::lockFilePath("Global\\busy"))));
}

// The folder above is open to every account, which may make the object folder first: root takes it over.
TEST_F(NamedMutexTest, AnObjectFolderMadeByAnOutsiderIsTakenOverByRoot) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to give the folder to nobody";
    const passwd *nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    const std::string folder = root.path() + "/objects";
    fs::create_directory(folder);
    ASSERT_EQ(::chown(folder.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    // Set apart from the creation, since the umask would have narrowed the mode of a new folder.
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    // Root finds a folder of nobody's with mode 0777. Opening the mutex has to turn it into root's
    // own with 03770, the mode a newly made one gets, and still yield a usable lock.
    NamedMutex mutex(u"taken-over");
    EXPECT_TRUE(mutex.lock().isLocked());
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_gid, ::getegid());
    EXPECT_EQ(st.st_mode & 07777, 03770u);
}

TEST_F(NamedMutexTest, ALinkInPlaceOfTheLockFileIsRefused) {
    const std::string file = platform::NamedLock::lockFilePath("Global\\planted");
    fs::create_directories(root.path() + "/objects");
    fs::permissions(root.path() + "/objects", fs::perms(01777));
    // The target exists and is a plain file, so code that followed the link would find something
    // to open and lock.
    writeWholeFile(root.path() + "/target", "");
    fs::create_symlink(root.path() + "/target", file);
    NamedMutex mutex(u"planted");
    EXPECT_FALSE(mutex.isCreated());
    // A mutex that could not be opened still hands out a token, but one that holds nothing;
    // callers have to ask isLocked.
    EXPECT_FALSE(mutex.lock().isLocked());
}

} // namespace

namespace {

// Gives each user-scope test a root of its own, so the session folder is missing until the test or
// the mutex makes it.
class UserNamedMutexTest : public ::testing::Test {
protected:
    testsupport::ScopedRoot root;
};

// A user's own mutex takes any name, lives in the user's folder and is unreachable for the machine-wide namespace.
TEST_F(UserNamedMutexTest, AnyNameIsTakenInTheUsersOwnFolder) {
    // Three backslashes once the escapes are read, where a single one is enough for a machine-wide
    // name to be refused.
    const std::u16string name = u"instance\\\\server\\Office Fax";
    NamedMutex first(name, NamedMutex::Scope::User);
    ASSERT_TRUE(first.isCreated());
    NamedMutex second(name, NamedMutex::Scope::User);
    EXPECT_FALSE(second.isCreated());
    EXPECT_TRUE(second.lock().isLocked());

    // The prefix is part of the lock name in user scope too. What separates the scopes is the
    // folder, reached through userLockFilePath and not lockFilePath.
    const std::string file = platform::NamedLock::userLockFilePath(toUtf8(u"Global\\" + name));
    EXPECT_EQ(fs::path(file).parent_path().string(), platform::userSessionFolder(::geteuid()));
    struct stat st {};
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::lstat(platform::userSessionFolder(::geteuid()).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// Whoever holds the same name in the machine-wide namespace does not make a user's mutex look taken.
TEST_F(UserNamedMutexTest, TheMachineWideNameDoesNotStandInTheWay) {
    LockHolderProcess other(root.path(), "open", "viewer-instance", 1);
    ASSERT_EQ(other.created(), "created 1");
    NamedMutex mine(u"viewer-instance", NamedMutex::Scope::User);
    // If both scopes led to one file, the child's earlier open would make this false.
    EXPECT_TRUE(mine.isCreated());
    EXPECT_EQ(other.letGo(), 0);
}

// A user folder that someone else made, or opened up, is not used.
TEST_F(UserNamedMutexTest, AUserFolderOpenToOthersIsRefused) {
    const std::string folder = platform::userSessionFolder(::geteuid());
    fs::create_directories(folder);
    // Set explicitly because the umask would otherwise take bits away from the new folder. The
    // caller owns it, so the mode alone is the reason for the refusal.
    fs::permissions(folder, fs::perms(0777));
    NamedMutex mutex(u"instance", NamedMutex::Scope::User);
    EXPECT_FALSE(mutex.isCreated());
}

} // namespace
