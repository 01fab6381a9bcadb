// An account outside the fax users' group (nobody, without groups) against the places the fax users share, as an
// attacker would try them, and the programs it starts itself.
#include "platform/NamedLock.h"
#include "source/FaxHistoryStorage.h"
#include "tests/FaxPrinter.h"
#include "tests/JobDocument.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <filesystem>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace testsupport;

namespace {

namespace fs = std::filesystem;

const std::string printer = "Shared Fax";

// A TCP listener on loopback that only counts who connects: a device an attacker runs to learn the password.
class Listener {
public:
    Listener() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr *>(&address), length) != 0 || ::listen(fd_, 8) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            throw std::runtime_error("no listener");
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { ::close(fd_); }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    bool someoneConnected() const {
        pollfd waiting{fd_, POLLIN, 0};
        return ::poll(&waiting, 1, 0) > 0;
    }

private:
    int fd_;
    int port_ = 0;
};

class OutsiderAccountTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0 || installedUsersGroupId().empty())
            GTEST_SKIP() << "needs root and the fax users' group to try the shared places as nobody";
        ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
        root.writeAccessSettings(installedUsersGroup);
        makeFaxPrinter(printer);
        setSaveOptions(printer, "500", "historyandimage");
        folder = FaxHistoryStorage::getSaveFolderPath(printer);
        database = folder + "FAXHistory.qdb";
        const auto storage = FaxHistoryStorage::create(printer);
        ASSERT_TRUE(storage);
        JobInfo job;
        job.jobinfo = {
            {"trackid", "R1"}, {"sendtime", "20270101"}, {"windowslogonusername", "root"}, {"status", "success"}};
        ASSERT_TRUE(storage->addJob(job));
        notifier = copyProgram("vr500zkn", bin);
        // The notifier's message loop comes from the desktop module beside it.
        copyProgram("libvr500platformdesktopqt.so", bin);
    }

    // Run as nobody with no group but its own.
    ProcessResult asOutsider(const std::vector<std::string> &argv, const std::vector<std::string> &env = {}) {
        return runProcess(asUser("nobody", argv), env);
    }
    std::string rows() { return querySql(database, "SELECT group_concat(trackid) FROM jobHistory").at(0).at(0); }

    ScopedRoot root;
    const std::string bin = root.path() + "/bin";
    std::string folder;
    std::string database;
    std::string notifier;
};

// The row would make root's viewer start the notifier for "root's" unfinished job, which logs in to the planted
// device with the device password.
TEST_F(OutsiderAccountTest, PlantsNoJobThatLeaksTheDevicePassword) {
    Listener device;
    const auto inserted = asOutsider(
        {"/usr/bin/sqlite3", database,
         "INSERT INTO jobHistory (trackid,sendtime,windowslogonusername,ipaddress,status) VALUES ('X1','2','root','" +
             device.address() + "','sending');"});
    EXPECT_NE(inserted.exitCode, 0) << inserted.output;
    EXPECT_EQ(rows(), "R1");

    const std::string viewer = copyProgram("view_model_driver", bin);
    fs::rename(viewer, bin + "/vr500zkv");
    const auto refreshed = runProcess({bin + "/vr500zkv", printer, "load"}, {"VR500_TIME_SLICE_MS=10"});
    EXPECT_EQ(refreshed.exitCode, 0) << refreshed.output;
    EXPECT_EQ(refreshed.output, "R1\n");
    EXPECT_FALSE(device.someoneConnected()) << "root's notifier logged in to the outsider's device";
}

// A lock held from outside would make every program of the fax users wait for it.
TEST_F(OutsiderAccountTest, HoldsNoLockOfTheSystem) {
    const std::string pathLock = platform::NamedLock::lockFilePath("Global\\" + folder);
    const std::string helpLock = platform::NamedLock::lockFilePath("Global\\" + folder + "help/");
    // While root's own program holds the history folder's lock its file exists, for the outsider to try.
    const std::string release = root.path() + "/release";
    StartedProgram holder({copyProgram("lock_holder", bin), "path", folder, release}, root.path() + "/holder.log", {});
    ASSERT_TRUE(waitUntil([&] { return fs::exists(pathLock); }));
    const std::string takeLock = "import fcntl, os, sys\n"
                                 "fd = os.open(sys.argv[1], os.O_RDWR | os.O_CREAT, 0o666)\n"
                                 "fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB, 1, 1)\n"
                                 "print('held')\n";
    for (const std::string &file : {pathLock, helpLock}) {
        const auto taken = asOutsider({"/usr/bin/python3", "-c", takeLock, file});
        EXPECT_NE(taken.exitCode, 0) << file << ": " << taken.output;
        EXPECT_EQ(taken.output.find("held"), std::string::npos) << file;
    }
    const auto ownTool = asOutsider({bin + "/lock_holder", "path", folder + "image/", release});
    EXPECT_NE(ownTool.exitCode, 0) << ownTool.output;
    writeWholeFile(release, "");
    ASSERT_TRUE(holder.ends(10000));

    // Nothing of the outsider's stands in the way: root's next job is stored at once.
    StartedProgram job(
        {notifier,
         commandDocument(
             "addjob", printer,
             {{"trackid", "R2"}, {"sendtime", "20270102"}, {"windowslogonusername", "root"}, {"notification", "off"}})},
        root.path() + "/notifier.log", {"VR500_TIME_SLICE_MS=10"});
    ASSERT_TRUE(job.ends(30000)) << readWholeFile(root.path() + "/notifier.log");
    EXPECT_EQ(rows(), "R1,R2");
}

TEST_F(OutsiderAccountTest, ReadsChangesAndPlantsNothingInTheHistory) {
    writeWholeFile(root.path() + "/huge.tif", "II*\0planted");
    const struct {
        const char *what;
        std::vector<std::string> argv;
    } attempts[] = {
        {"read every user's jobs", {"/usr/bin/sqlite3", database, "SELECT * FROM jobHistory;"}},
        {"delete them", {"/usr/bin/sqlite3", database, "DELETE FROM jobHistory;"}},
        {"rewrite them", {"/usr/bin/sqlite3", database, "UPDATE jobHistory SET status='error';"}},
        {"list the folder", {"/bin/ls", folder}},
        {"plant an image", {"/bin/cp", root.path() + "/huge.tif", folder + "image/planted.tif"}},
        {"link a file in", {"/bin/ln", root.path() + "/huge.tif", folder + "image/linked.tif"}},
    };
    for (const auto &attempt : attempts) {
        const auto result = asOutsider(attempt.argv);
        EXPECT_NE(result.exitCode, 0) << attempt.what << ": " << result.output;
        EXPECT_EQ(result.output.find("R1"), std::string::npos) << attempt.what;
    }
    EXPECT_EQ(rows(), "R1");
    EXPECT_EQ(querySql(database, "SELECT status FROM jobHistory").at(0).at(0), "success");
    EXPECT_TRUE(fs::is_empty(folder + "image"));
}

// The help file there would be shown by root's F1.
TEST_F(OutsiderAccountTest, PlantsNoHelpFileInTheInstallersHelpFolder) {
    const std::string driverFolder = fs::path(folder).parent_path().parent_path().parent_path().string() + "/";
    const std::string help = driverFolder + "_common/dlz/help/";
    fs::create_directories(help);
    for (fs::path at = help; at != fs::path(driverFolder).parent_path(); at = at.parent_path())
        fs::permissions(at, fs::perms(0755));
    // A root-owned file open to every user, as an older version left its history files.
    writeWholeFile(root.path() + "/open.qdb", "");
    ASSERT_EQ(::chmod((root.path() + "/open.qdb").c_str(), 0666), 0);
    const auto linked = asOutsider({"/bin/ln", root.path() + "/open.qdb", help + "vr500help_english.chm"});
    EXPECT_NE(linked.exitCode, 0) << linked.output;
    const auto written = asOutsider({"/bin/sh", "-c", "echo run curl > \"$0\"", help + "vr500help_english.chm"});
    EXPECT_NE(written.exitCode, 0) << written.output;
    EXPECT_TRUE(fs::is_empty(help));
}

// Its own programs end as a failed start does, and the trace says why; the job is not stored.
TEST_F(OutsiderAccountTest, ItsNotifierAndViewerEndTracedWithTheReason) {
    const std::string viewer = copyProgram("vr500zkv", bin);
    const std::string document = commandDocument(
        "addjob", printer, {{"trackid", "N1"}, {"sendtime", "20270103"}, {"windowslogonusername", "nobody"}});
    const passwd *nobody = ::getpwnam("nobody");
    const group *daemon = ::getgrnam("daemon");
    ASSERT_TRUE(nobody && daemon);
    const struct {
        const char *what;
        const char *usersGroup;
        std::vector<std::string> launcher;
        const char *reason;
    } cases[] = {
        {"outside the group", installedUsersGroup, asUser("nobody", {}), "is not in the fax users' group"},
        // The group database lists nobody in its own primary group, which this start lacks.
        {"listed, not held",
         "nogroup",
         {"/usr/bin/setpriv", "--reuid", std::to_string(nobody->pw_uid), "--regid", std::to_string(daemon->gr_gid),
          "--clear-groups", "--"},
         "is listed in the fax users' group \"nogroup\" but this process lacks it"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        root.writeAccessSettings(c.usersGroup);
        for (const std::vector<std::string> &program :
             {std::vector<std::string>{notifier, document}, std::vector<std::string>{viewer, document}}) {
            TraceSessionProcess session(1, 1);
            ASSERT_TRUE(session.waitStarted()) << session.output();
            std::vector<std::string> argv = c.launcher;
            argv.insert(argv.end(), program.begin(), program.end());
            const auto run = runProcess(argv, {"QT_QPA_PLATFORM=offscreen"});
            EXPECT_EQ(run.exitCode, 0) << program[0] << ": " << run.output;
            bool traced = false;
            for (const TraceRecordLine &record : parseTraceRecords(session.stop()))
                traced = traced || record.text.find(c.reason) != std::string::npos;
            EXPECT_TRUE(traced) << program[0];
        }
    }
    EXPECT_EQ(rows(), "R1");
}

// Where the machine has no such group, the places stay as open as before the group, and the trace says so.
TEST_F(OutsiderAccountTest, WithoutTheGroupTheOldOpenModesStayAndTheTraceSaysSo) {
    // Nothing already made for the group is loosened: the places are made anew.
    fs::remove_all(root.path() + "/ProgramData");
    fs::remove_all(root.path() + "/objects");
    root.writeAccessSettings("no-such-group-for-vr500");
    TraceSessionProcess session(1, 1);
    ASSERT_TRUE(session.waitStarted()) << session.output();
    const auto run = runProcess(
        {notifier,
         commandDocument(
             "addjob", printer,
             {{"trackid", "R3"}, {"sendtime", "20270104"}, {"windowslogonusername", "root"}, {"notification", "off"}})},
        {"VR500_TIME_SLICE_MS=10"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    bool traced = false;
    for (const TraceRecordLine &record : parseTraceRecords(session.stop()))
        traced = traced || record.text.find("There is no fax users' group") != std::string::npos;
    EXPECT_TRUE(traced);
    ASSERT_TRUE(fs::exists(database));
    EXPECT_EQ(rows(), "R3");
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms(0777));
    EXPECT_EQ(fs::status(database).permissions(), fs::perms(0666));
    EXPECT_EQ(fs::status(root.path() + "/ProgramData").permissions(), fs::perms(01777));
    EXPECT_EQ(fs::status(root.path() + "/objects").permissions(), fs::perms(01777));
}

} // namespace
