// The history database as two real users share it: root and nobody, each writing through the other's files.
#include "source/FaxHistoryStorage.h"

#include "tests/FaxPrinter.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testsupport::asUser;
using testsupport::readWholeFile;
using testsupport::runProcess;

const std::string printer = "Shared Fax";

class FaxHistoryStorageUsersTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to use the history as root and as nobody";
        ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
        // nobody is a fax user here, in the installed group; root passes every check anyway.
        usersGroup = testsupport::installedUsersGroupId();
        if (usersGroup.empty())
            GTEST_SKIP() << "needs the fax users' group that scripts/setup.sh makes";
        root.writeAccessSettings(testsupport::installedUsersGroup);
        testsupport::makeFaxPrinter(printer);
        probe = testsupport::copyProgram("history_probe", root.path() + "/bin");
        database = testsupport::historyDatabasePath(printer);
        const struct passwd *entry = ::getpwnam("nobody");
        ASSERT_TRUE(entry);
        nobodyUid = entry->pw_uid;
        nobodyGid = entry->pw_gid;
    }

    // The launcher of a program run as the given user ("root" runs it as the test does).
    std::vector<std::string> as(const std::string &user, const std::vector<std::string> &argv) const {
        return user == "root" ? argv : asUser("nobody", argv, usersGroup);
    }
    testsupport::ProcessResult history(const std::string &user, const std::vector<std::string> &args) const {
        std::vector<std::string> argv{probe};
        argv.insert(argv.end(), args.begin(), args.end());
        return runProcess(as(user, argv));
    }
    // A file only its owner may write, outside the history.
    std::string privateFile(const std::string &user) {
        const std::string folder = root.path() + "/own-" + user;
        fs::create_directories(folder);
        const std::string file = folder + "/secret";
        testsupport::writeWholeFile(file, "");
        ::chmod(file.c_str(), 0600);
        if (user != "root") {
            EXPECT_EQ(::chown(folder.c_str(), nobodyUid, nobodyGid), 0);
            EXPECT_EQ(::chown(file.c_str(), nobodyUid, nobodyGid), 0);
        }
        return file;
    }
    uid_t ownerOf(const std::string &path) const {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 ? st.st_uid : static_cast<uid_t>(-1);
    }

    testsupport::ScopedRoot root;
    std::string usersGroup;
    std::string probe;
    std::string database;
    uid_t nobodyUid = 0;
    gid_t nobodyGid = 0;
};

TEST_F(FaxHistoryStorageUsersTest, ALinkPlantedByTheOtherUserIsNeverWrittenThrough) {
    const struct {
        const char *suffix;
        bool wal;
    } names[] = {{"", false}, {"-journal", false}, {"-wal", true}, {"-shm", true}};
    for (const auto &[planter, writer] : {std::pair{"nobody", "root"}, std::pair{"root", "nobody"}}) {
        for (const auto &name : names) {
            SCOPED_TRACE(std::string(planter) + " plants at FAXHistory.qdb" + name.suffix + ", " + writer + " writes");
            fs::remove_all(fs::path(database).parent_path());
            ASSERT_EQ(history(writer, {"store", printer, "first"}).exitCode, 0);
            if (name.wal)
                testsupport::execSql(database, "PRAGMA journal_mode = WAL;");
            const std::string target = privateFile(writer);
            const std::string link = database + name.suffix;
            if (name.suffix[0] == '\0')
                fs::remove(link);
            ASSERT_FALSE(fs::exists(fs::symlink_status(link)));
            ASSERT_EQ(runProcess(as(planter, {"/bin/ln", "-s", target, link})).exitCode, 0);
            ASSERT_EQ(ownerOf(link), std::string(planter) == "root" ? 0u : nobodyUid);

            const auto stored = history(writer, {"store", printer, "second"});
            EXPECT_NE(stored.exitCode, 0) << "reported stored through a link";
            EXPECT_EQ(readWholeFile(target), "");
            EXPECT_TRUE(fs::is_symlink(link));
            std::cout << "[   INFO   ] " << planter << "'s link at FAXHistory.qdb" << name.suffix << ", " << writer
                      << " stores: " << (stored.exitCode == 0 ? "stored" : "not stored") << ", "
                      << readWholeFile(target).size() << " bytes written through it\n";
        }
    }
}

// A folder on the way to the history swapped for a link would carry the database and its side files elsewhere.
TEST_F(FaxHistoryStorageUsersTest, AFolderOfTheHistoryPathSwappedForALinkIsNeverWrittenThrough) {
    const fs::path folder = fs::path(database).parent_path();
    for (const fs::path &swapped : {folder, folder.parent_path()}) {
        SCOPED_TRACE("nobody swaps " + swapped.filename().string() + " for a link, root writes");
        fs::remove_all(folder);
        ASSERT_EQ(history("root", {"store", printer, "first"}).exitCode, 0);
        const std::string target = root.path() + "/own-root/" + swapped.filename().string();
        fs::remove_all(target);
        fs::create_directories(target);
        ::chmod(target.c_str(), 0700);
        if (swapped == folder.parent_path())
            fs::create_directory(target + "/history");
        ASSERT_EQ(runProcess(as("nobody", {"/bin/mv", swapped.string(), swapped.string() + ".away"})).exitCode, 0);
        ASSERT_EQ(runProcess(as("nobody", {"/bin/ln", "-s", target, swapped.string()})).exitCode, 0);

        EXPECT_NE(history("root", {"store", printer, "second"}).exitCode, 0) << "reported stored through a link";
        std::vector<std::string> written;
        for (const auto &entry : fs::recursive_directory_iterator(target))
            if (!entry.is_directory())
                written.push_back(entry.path().string());
        EXPECT_TRUE(written.empty()) << written.front();
        fs::remove(swapped);
        fs::rename(swapped.string() + ".away", swapped);
    }
}

// A history folder one fax user made is the other's too: the other stores its jobs there, and its pruning deletes the
// images of the first user's jobs.
TEST_F(FaxHistoryStorageUsersTest, TheOtherUserStoresInAFolderTheFirstMadeAndPrunesItsImages) {
    testsupport::setSaveOptions(printer, "1000", "historyandimage");
    const std::string folder = FaxHistoryStorage::getSaveFolderPath(printer);
    {
        const auto storage = FaxHistoryStorage::create(printer);
        ASSERT_TRUE(storage);
        JobInfo job;
        job.jobinfo = {{"trackid", "old"},
                       {"sendtime", "20260101"},
                       {"windowslogonusername", "root"},
                       {"sendimagefilename", "old.tif"}};
        testsupport::writeWholeFile(folder + "image/old.tif", "II*");
        ASSERT_TRUE(storage->addJob(job));
    }
    struct stat st {};
    ASSERT_EQ(::stat((folder + "image").c_str(), &st), 0);
    ASSERT_EQ(st.st_mode & 07777, 02770u);
    ASSERT_EQ(ownerOf(folder + "image/old.tif"), 0u);

    testsupport::setSaveOptions(printer, "1", "historyandimage");
    const auto stored = history("nobody", {"store", printer, "new"});
    EXPECT_EQ(stored.exitCode, 0) << stored.output;
    EXPECT_FALSE(fs::exists(folder + "image/old.tif")) << "the pruned job's image was left";
    const auto recovered = history("nobody", {"recover", printer, "newer"});
    EXPECT_EQ(recovered.output, "jobs 1 integrity ok\n");
}

// A history an older version left open to every account (folders 0777, files 0666, the creator's group): another
// fax user may not change it, its owner (here root) tightens it on its next open, and then both store there.
TEST_F(FaxHistoryStorageUsersTest, AnOldOpenHistoryIsTightenedByItsOwnerAndRefusedToOthersTillThen) {
    ASSERT_EQ(history("root", {"store", printer, "first"}).exitCode, 0);
    const fs::path historyFolder = fs::path(database).parent_path();
    const fs::path programData = root.path() + "/ProgramData";
    std::vector<fs::path> folders;
    for (fs::path at = historyFolder / "image"; at != programData; at = at.parent_path())
        folders.push_back(at);
    const auto openToEveryone = [&] {
        for (const fs::path &at : folders) {
            ASSERT_EQ(::chown(at.c_str(), 0, 0), 0);
            ASSERT_EQ(::chmod(at.c_str(), 0777), 0);
        }
        ASSERT_EQ(::chown(database.c_str(), 0, 0), 0);
        ASSERT_EQ(::chmod(database.c_str(), 0666), 0);
    };
    const auto modes = [&] {
        std::vector<std::string> seen;
        for (const fs::path &at : folders) {
            struct stat st {};
            ::lstat(at.c_str(), &st);
            seen.push_back(std::to_string(st.st_mode & 07777) + ":" + std::to_string(st.st_gid));
        }
        return seen;
    };
    openToEveryone();
    const auto before = modes();

    EXPECT_EQ(history("nobody", {"store", printer, "refused"}).exitCode, 3);
    EXPECT_EQ(modes(), before) << "another user changed the old places";

    ASSERT_EQ(history("root", {"store", printer, "second"}).exitCode, 0);
    const std::string shared = std::to_string(02770) + ":" + usersGroup;
    EXPECT_EQ(modes(), std::vector<std::string>(folders.size(), shared));
    struct stat st {};
    ASSERT_EQ(::lstat(database.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(std::to_string(st.st_gid), usersGroup);
    EXPECT_EQ(history("nobody", {"store", printer, "third"}).exitCode, 0);
}

// A hard link carries writes into its other name as surely as a symbolic one.
TEST_F(FaxHistoryStorageUsersTest, AHardLinkAtTheJournalIsNeverWrittenThrough) {
    ASSERT_EQ(history("root", {"store", printer, "first"}).exitCode, 0);
    const std::string target = privateFile("root");
    fs::create_hard_link(target, database + "-journal");
    EXPECT_NE(history("root", {"store", printer, "second"}).exitCode, 0);
    EXPECT_EQ(readWholeFile(target), "");
}

TEST_F(FaxHistoryStorageUsersTest, AKilledWritersHotJournalIsRolledBackByTheOtherUser) {
    for (const auto &[killed, next] : {std::pair{"root", "nobody"}, std::pair{"nobody", "root"}}) {
        SCOPED_TRACE(std::string(killed) + "'s writer killed, " + next + " opens next");
        fs::remove_all(fs::path(database).parent_path());
        const auto crash = history(killed, {"crash", printer, "5"});
        ASSERT_EQ(crash.exitCode, 128 + SIGKILL) << crash.output;
        ASSERT_GT(fs::file_size(database + "-journal"), 0u) << "no hot journal was left";
        ASSERT_EQ(ownerOf(database), std::string(killed) == "root" ? 0u : nobodyUid);

        const auto recovered = history(next, {"recover", printer, "after"});
        EXPECT_EQ(recovered.exitCode, 0) << recovered.output;
        EXPECT_EQ(recovered.output, "jobs 6 integrity ok\n");
        EXPECT_FALSE(fs::exists(database + "-journal"));
        std::cout << "[   INFO   ] " << killed << " killed with 5 jobs stored and 500 rows uncommitted, " << next
                  << " recovers and stores one: " << recovered.output;
    }
}

} // namespace
