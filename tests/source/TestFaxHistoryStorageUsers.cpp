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
        return user == "root" ? argv : asUser("nobody", argv);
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
            std::cerr << planter << name.suffix << " exit " << stored.exitCode << " target "
                      << readWholeFile(target).size() << "\n";
            for (auto &e : fs::directory_iterator(fs::path(database).parent_path()))
                std::cerr << "  " << e.path().filename() << (e.is_symlink() ? " link" : "") << "\n";
            EXPECT_EQ(readWholeFile(target), "");
            EXPECT_TRUE(fs::is_symlink(link));
        }
    }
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
    }
}

} // namespace
