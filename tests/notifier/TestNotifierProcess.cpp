// The real vr500zkn against a real history, the device simulator and a recording notification service.
#include "source/FTP.h"
#include "source/FaxHistoryStorage.h"
#include "tests/DeviceSimulator.h"
#include "tests/JobDocument.h"
#include "tests/SessionBus.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace testsupport;

namespace {

constexpr const char *printerName = "Office Fax";
// Codes handed to DeviceStep::record. The tests expect SENDING to keep a job under watch, COMPLETE
// to end it as success and COMMUNICATION_ERROR to end it as error.
constexpr int SENDING = 0x70;
constexpr int COMPLETE = 0x00;
constexpr int COMMUNICATION_ERROR = 0x01;

// The columns of a jobHistory row that the tests compare, held as text. A NULL column is held as
// an empty string.
struct StoredJob {
    std::string status;
    std::string statusdetail;
    std::string pagenumber;
    std::string documentnumber;
    std::string windowslogonusername;
};

// Gives a test its own root, output folder, session bus, printer and scripted device. A test
// scripts the device for a job id, starts notifiers with a command document, waits for them and
// then compares the history, the balloons and the device's transfers.
class NotifierProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings_ = writeNotifierSettings();
        // The printer is registered before a notifier starts, because the jobs name it and the
        // history folder is looked up by its name.
        const auto added = runProcess(
            {binaryPath("vr500printer"), "add", printerName, "--driver", "VR500 Fax Driver", "--folder", "OfficeFax"});
        ASSERT_EQ(added.exitCode, 0) << added.output;
        device_ = std::make_unique<DeviceSimulator>(settings_);
    }

    // Covers tests that stop early at a failed ASSERT: whatever finish has not taken is killed
    // first, since waiting for a notifier that still polls could take long.
    void TearDown() override {
        for (pid_t pid : running_) {
            ::kill(pid, SIGKILL);
            waitProcess(pid);
        }
    }

    // Builds the JSON command for a notifier. The user, address and notification go in for addjob
    // alone; another command carries just the track id, so those arguments have no effect there.
    static std::string document(const std::string &command, const std::string &trackid, const std::string &user,
                                const std::string &address, const std::string &notification,
                                const std::string &printer = printerName) {
        FieldMap job{{"trackid", trackid}};
        if (command == "addjob") {
            job.insert({{"sendtime", "2027/01/01 10:00:" + trackid},
                        {"jobname", "report-" + trackid + ".pdf"},
                        {"userid", "u42"},
                        {"windowslogonusername", user},
                        {"ipaddress", address},
                        {"coverletterprint", "off"},
                        {"notification", notification}});
        }
        return commandDocument(command, printer, job);
    }

    // Runs vr500zkn on the test's private bus with a 10 ms time slice and remembers the pid for
    // TearDown. Extra variables are appended after the common ones.
    pid_t start(const std::vector<std::string> &arguments, const std::vector<std::string> &env = {}) {
        std::vector<std::string> argv = {binaryPath("vr500zkn")};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<std::string> fullEnv = {bus_.environment(), "VR500_TIME_SLICE_MS=10"};
        fullEnv.insert(fullEnv.end(), env.begin(), env.end());
        const pid_t pid = spawnProcess(argv, output_.path() + "/notifier.log", fullEnv);
        running_.push_back(pid);
        return pid;
    }

    // Waits for the process and forgets its pid. A reaped pid may be given to another process, so
    // leaving it in running_ would let TearDown kill a stranger.
    int finish(pid_t pid) {
        const int code = waitProcess(pid);
        running_.erase(std::remove(running_.begin(), running_.end(), pid), running_.end());
        return code;
    }

    // With WNOHANG, waitpid gives 0 while the child runs. If the child has ended, this call reaps
    // it and its exit code is gone for a later finish.
    static bool alive(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == 0; }

    // Reads the history afresh at each call, keyed by track id, so it can be polled inside
    // waitUntil. Opening read-only creates no database: before the notifier has made one, the
    // result is an empty map.
    std::map<std::string, StoredJob> stored(const std::string &printer = printerName) {
        std::map<std::string, StoredJob> jobs;
        const std::string path = FaxHistoryStorage::getSaveFolderPath(printer) + "FAXHistory.qdb";
        sqlite3 *db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            // SQLite may hand out a handle even when opening fails, and it has to be closed as
            // well.
            sqlite3_close(db);
            return jobs;
        }
        // The notifier may be writing at this moment; the query waits up to 10 seconds for its
        // lock instead of failing at once.
        sqlite3_busy_timeout(db, 10000);
        sqlite3_stmt *statement = nullptr;
        // A missing table or a corrupt file fails here and leaves the statement null, which
        // sqlite3_finalize accepts. The caller then sees no rows.
        if (sqlite3_prepare_v2(db,
                               "SELECT trackid, status, statusdetail, pagenumber, documentnumber, "
                               "windowslogonusername FROM jobHistory",
                               -1, &statement, nullptr) == SQLITE_OK) {
            // Copies the column at once, because SQLite's pointer is valid just until the next
            // step or finalize.
            auto text = [statement](int column) {
                const auto *value = sqlite3_column_text(statement, column);
                return value ? std::string(reinterpret_cast<const char *>(value)) : std::string();
            };
            // An error ends the loop as the last row does, so a read that breaks off returns the
            // rows found so far.
            while (sqlite3_step(statement) == SQLITE_ROW)
                jobs[text(0)] = StoredJob{text(1), text(2), text(3), text(4), text(5)};
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return jobs;
    }

    std::string log() const { return readWholeFile(output_.path() + "/notifier.log"); }

    // Members are destroyed in reverse order, so the device, the bus and the output folder go
    // before root_. TearDown has run by then, and no started notifier still uses them.
    ScopedRoot root_;
    TempDir output_;
    SessionBus bus_;
    std::string settings_;
    std::unique_ptr<DeviceSimulator> device_;
    // Processes that were started and not yet reaped through finish.
    std::vector<pid_t> running_;
};

TEST_F(NotifierProcessTest, AddJobIsRecordedWatchedAndShownInTheUsersLanguage) {
    NotificationRecorder recorder(bus_);
    // Two answers in turn: the first leaves the job unfinished, the second ends it with 3 pages
    // and document number 17, the values looked for in the history below.
    device_->script("101", {DeviceStep::record(SENDING), DeviceStep::record(COMPLETE, 3, 17)});
    // LANGUAGE is set along with LANG because gettext prefers it, and a value inherited from the
    // machine could choose another language.
    const pid_t notifier =
        start({document("addjob", "101", "alice", device_->address(), "all")}, {"LANG=ja_JP.UTF-8", "LANGUAGE="});
    // The notifier ends by itself once its job has a result, so history and balloons are complete
    // when they are read below.
    EXPECT_EQ(finish(notifier), 0) << log();

    const auto jobs = stored();
    ASSERT_EQ(jobs.count("101"), 1u);
    EXPECT_EQ(jobs.at("101").status, "success");
    EXPECT_EQ(jobs.at("101").statusdetail, "fax_send_complete");
    EXPECT_EQ(jobs.at("101").pagenumber, "3");
    EXPECT_EQ(jobs.at("101").documentnumber, "17");
    // The SENDING record is no result, so a second transfer must follow. More than two would be
    // accepted.
    EXPECT_GE(device_->transfers("101").size(), 2u);

    const auto balloons = recorder.notifications();
    // Two records came in but one balloon was shown: progress is not announced even with
    // notification set to all.
    ASSERT_EQ(balloons.size(), 1u);
    EXPECT_EQ(balloons[0]["summary"].asString(), printerName);
    EXPECT_EQ(balloons[0]["body"].asString(), "正常終了");
    EXPECT_EQ(balloons[0]["icon"].asString(), "dialog-information");
}

TEST_F(NotifierProcessTest, CommunicationErrorShowsFailed) {
    NotificationRecorder recorder(bus_);
    device_->script("102", {DeviceStep::record(COMMUNICATION_ERROR)});
    // With erroronly a failure must still be shown; the C locale fixes the text to compare with.
    const pid_t notifier =
        start({document("addjob", "102", "alice", device_->address(), "erroronly")}, {"LANG=C", "LANGUAGE="});
    EXPECT_EQ(finish(notifier), 0) << log();
    EXPECT_EQ(stored().at("102").status, "error");
    EXPECT_EQ(stored().at("102").statusdetail, "fax_communication_error");
    const auto balloons = recorder.notifications();
    ASSERT_EQ(balloons.size(), 1u);
    EXPECT_EQ(balloons[0]["body"].asString(), "Failed");
    EXPECT_EQ(balloons[0]["icon"].asString(), "dialog-error");
}

TEST_F(NotifierProcessTest, SecondStartForwardsAndTheFirstInstanceCarriesItOut) {
    NotificationRecorder recorder(bus_);
    // Forty unfinished answers keep the first notifier polling while the second start comes and
    // goes.
    std::vector<DeviceStep> longJob(40, DeviceStep::record(SENDING));
    longJob.push_back(DeviceStep::record(COMPLETE));
    device_->script("201", longJob);
    device_->script("202", {DeviceStep::record(COMPLETE)});
    const pid_t first = start({document("addjob", "201", "alice", device_->address(), "all")});
    // The stored row shows that the first notifier has taken its job. Starting the second earlier
    // would leave open which of them becomes the first instance.
    ASSERT_TRUE(waitUntil([&] { return stored().count("201") == 1; })) << log();

    const pid_t second = start({document("addjob", "202", "alice", device_->address(), "all")});
    EXPECT_EQ(finish(second), 0);
    // Job 201 is still being watched here, so the second process ended because it forwarded, not
    // because the work was done.
    EXPECT_TRUE(alive(first));
    // The second process has ended already, so it is the first that must bring job 202 to its
    // result.
    ASSERT_TRUE(waitUntil([&] {
        const auto jobs = stored();
        return jobs.count("202") && jobs.at("202").status == "success";
    })) << log();
    EXPECT_EQ(finish(first), 0) << log();
    EXPECT_EQ(stored().at("201").status, "success");
    // One balloon for the job it was started with and one for the forwarded job.
    EXPECT_EQ(recorder.notifications().size(), 2u);
}

// A forwarding start only hands its command line on: it loads none of the libraries of watching and showing.
TEST_F(NotifierProcessTest, AForwardingStartLoadsNoQtTransferOrHashLibrary) {
    std::vector<DeviceStep> longJob(40, DeviceStep::record(SENDING));
    longJob.push_back(DeviceStep::record(COMPLETE));
    device_->script("211", longJob);
    device_->script("212", {DeviceStep::record(COMPLETE)});
    const pid_t first = start({document("addjob", "211", "alice", device_->address(), "off")});
    ASSERT_TRUE(waitUntil([&] { return stored().count("211") == 1; })) << log();

    // With these variables the glibc loader writes the files it opens to a log named after this
    // prefix, a dot and the pid.
    const std::string loaderLog = output_.path() + "/loader";
    const pid_t second = start({document("addjob", "212", "alice", device_->address(), "off")},
                               {"LD_DEBUG=files", "LD_DEBUG_OUTPUT=" + loaderLog});
    EXPECT_EQ(finish(second), 0);
    const std::string loaded = readWholeFile(loaderLog + "." + std::to_string(second));
    // Proves that the loader log was written and lists libraries; against an empty text the
    // searches below would succeed without meaning.
    ASSERT_NE(loaded.find("libsqlite3"), std::string::npos) << loaded;
    // The names carry no version suffix, so a library is found whatever version the machine has.
    for (const char *library : {"libQt6", "libcurl", "libcrypto", "libvr500platformdesktopqt"})
        EXPECT_EQ(loaded.find(library), std::string::npos) << library;
    ASSERT_TRUE(waitUntil([&] {
        const auto jobs = stored();
        return jobs.count("212") && jobs.at("212").status == "success";
    })) << log();
    EXPECT_EQ(finish(first), 0) << log();
}

TEST_F(NotifierProcessTest, StartsAtOnceForOnePrinterLoseNoJob) {
    // Every start but one forwards; none may find the instance taken but its mailslot not made yet.
    const std::vector<std::string> trackids = {"251", "252", "253", "254", "255", "256", "257", "258"};
    // Nothing is waited for between the starts, so eight processes compete to be the first
    // instance.
    std::vector<pid_t> starts;
    for (const auto &trackid : trackids) {
        device_->script(trackid, {DeviceStep::record(SENDING), DeviceStep::record(COMPLETE)});
        starts.push_back(start({document("addjob", trackid, "alice", device_->address(), "off")}));
    }
    // The instance that won may still be working on jobs of the others, so the history is read
    // after the last process has ended.
    for (pid_t pid : starts)
        EXPECT_EQ(finish(pid), 0) << log();
    const auto jobs = stored();
    for (const auto &trackid : trackids) {
        ASSERT_EQ(jobs.count(trackid), 1u) << trackid << "\n" << log();
        EXPECT_EQ(jobs.at(trackid).status, "success") << trackid;
    }
}

TEST_F(NotifierProcessTest, OtherUsersAndPrintersGetTheirOwnInstance) {
    ASSERT_EQ(runProcess({binaryPath("vr500printer"), "add", "Annex Fax", "--driver", "VR500 Fax Driver", "--folder",
                          "AnnexFax"})
                  .exitCode,
              0);
    // Thirty unfinished answers give time to see the three processes alive together.
    std::vector<DeviceStep> longJob(30, DeviceStep::record(SENDING));
    longJob.push_back(DeviceStep::record(COMPLETE));
    for (const char *trackid : {"301", "302", "303"})
        device_->script(trackid, longJob);
    const pid_t alice = start({document("addjob", "301", "alice", device_->address(), "off")});
    const pid_t bob = start({document("addjob", "302", "bob", device_->address(), "off")});
    const pid_t annex = start({document("addjob", "303", "alice", device_->address(), "off", "Annex Fax")});
    // The history belongs to the printer, not to the user: the jobs of alice and bob meet in one,
    // while Annex Fax has its own.
    ASSERT_TRUE(waitUntil([&] { return stored().size() == 2 && stored("Annex Fax").size() == 1; })) << log();
    // Each is still watching its own job: none of them forwarded and ended.
    EXPECT_TRUE(alive(alice));
    EXPECT_TRUE(alive(bob));
    EXPECT_TRUE(alive(annex));
    for (pid_t pid : {alice, bob, annex})
        EXPECT_EQ(finish(pid), 0);
    // Two users share this history, so the row must still name the one who sent the job.
    EXPECT_EQ(stored().at("302").windowslogonusername, "bob");
    EXPECT_EQ(stored("Annex Fax").at("303").status, "success");
}

TEST_F(NotifierProcessTest, UpdateJobWatchesAStoredUnfinishedJobWithoutBalloons) {
    NotificationRecorder recorder(bus_);
    {
        // Writes the row directly, as an earlier notifier would have left it. The inner scope lets
        // go of the storage before the notifier opens the same history.
        auto storage = FaxHistoryStorage::create(printerName);
        ASSERT_NE(storage, nullptr);
        JobInfo job;
        job.jobinfo = {{"trackid", "401"},
                       {"sendtime", "2027/01/01 09:00:00"},
                       {"windowslogonusername", "alice"},
                       {"ipaddress", device_->address()},
                       {"status", "sending"}};
        ASSERT_TRUE(storage->addJob(job));
    }
    device_->script("401", {DeviceStep::record(COMPLETE, 2, 5)});
    // The update document carries the track id and no device address; the notifier has to take the
    // address from the stored row.
    const pid_t notifier = start({document("updatejob", "401", "alice", "", "")});
    EXPECT_EQ(finish(notifier), 0) << log();
    EXPECT_EQ(stored().at("401").status, "success");
    EXPECT_EQ(stored().at("401").pagenumber, "2");
    // The job finished successfully, yet a job watched through updatejob is not announced.
    EXPECT_TRUE(recorder.notifications().empty());
}

TEST_F(NotifierProcessTest, DocumentFileIsDeletedAfterUse) {
    device_->script("501", {DeviceStep::record(COMPLETE)});
    // The space in the file name checks that the path reaches the notifier as one argument.
    const std::string file = output_.path() + "/job 501.json";
    writeWholeFile(file, document("addjob", "501", "alice", device_->address(), "off"));
    const pid_t notifier = start({"-f", file});
    EXPECT_EQ(finish(notifier), 0) << log();
    EXPECT_EQ(stored().at("501").status, "success");
    struct stat st {};
    // stat fails once the file is gone.
    EXPECT_NE(::stat(file.c_str(), &st), 0);
}

TEST_F(NotifierProcessTest, DocumentFileThatIsALinkIsNotDeletedNorIsItsTarget) {
    device_->script("521", {DeviceStep::record(COMPLETE)});
    const std::string target = output_.path() + "/job 521.json";
    writeWholeFile(target, document("addjob", "521", "alice", device_->address(), "off"));
    // The notifier is given the link, which leads to a valid document. The run must still end with
    // 0, and neither of the two names may disappear.
    const std::string link = output_.path() + "/link 521.json";
    std::filesystem::create_symlink(target, link);
    EXPECT_EQ(finish(start({"-f", link})), 0) << log();
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::is_regular_file(target));
}

TEST_F(NotifierProcessTest, EndsAtOnceWithNothingToDo) {
    struct Case {
        std::vector<std::string> arguments;
    };
    // No argument, text that is not JSON, an addjob without a printer or job, a command with no
    // job to watch, and a job with an empty device address.
    const Case cases[] = {
        {{}},
        {{"not json"}},
        {{R"({"command":"addjob"})"}},
        {{R"({"command":"showui","printername":"Office Fax"})"}},
        {{document("addjob", "601", "alice", "", "all")}},
    };
    // The cases run one after another, so none can forward to the one before it. A start that kept
    // running would hang here.
    for (const auto &c : cases)
        EXPECT_EQ(finish(start(c.arguments)), 0) << (c.arguments.empty() ? "" : c.arguments[0]);
    // The job without a device address is stored but not watched.
    EXPECT_EQ(stored().count("601"), 1u);
}

TEST_F(NotifierProcessTest, ALoopThatCannotStartIsTracedWithItsReason) {
    // Copied alone, the program finds no desktop module beside it.
    const std::string notifier = copyProgram("vr500zkn", root_.path() + "/bin");
    device_->script("611", {DeviceStep::record(SENDING)});
    TraceSessionProcess session(1, 1);
    // Waits until the trace session runs; records written before that could be missed.
    ASSERT_TRUE(session.waitStarted()) << session.output();
    const pid_t pid = spawnProcess({notifier, document("addjob", "611", "alice", device_->address(), "all")},
                                   output_.path() + "/notifier.log", {bus_.environment(), "VR500_TIME_SLICE_MS=10"});
    // This process was not started through start, so it is waited for directly. Its exit code is
    // left open.
    waitProcess(pid);
    bool traced = false;
    // Requires the reason as well as the message: the text must begin with the failure and name
    // the desktop library. Comparing pids keeps records of other processes out.
    for (const TraceRecordLine &record : parseTraceRecords(session.stop()))
        traced = traced || (record.pid == pid && record.text.find("The message loop cannot start: ") == 0 &&
                            record.text.find("libvr500platformdesktopqt") != std::string::npos);
    EXPECT_TRUE(traced) << "no record says why the loop did not start";
    // The job was stored before the loop was tried, so it is in the history although nobody
    // watches it.
    EXPECT_EQ(stored().count("611"), 1u);
}

// Whether an error record of the process says why its start could not go on.
bool tracedFailedStart(const std::vector<TraceRecordLine> &records, pid_t pid) {
    // A session may hold records of several processes, so the pid is compared first. The text is
    // searched for anywhere in the record, not just at its start.
    for (const TraceRecordLine &record : records)
        if (record.pid == pid && record.message == 12 &&
            record.text.find("neither the first notifier of its user and printer nor handed on") != std::string::npos)
            return true;
    return false;
}

TEST_F(NotifierProcessTest, ForwardThatNobodyTakesKeepsTheDocumentFileAndSaysWhy) {
    // Something holds the instance name, but no first instance reads the mailslot.
    const pid_t holder = spawnProcess(
        {binaryPath("named_mutex_holder"), "8eb7befc-f345-4f35-80fd-b39a2cf4799falice" + std::string(printerName)},
        output_.path() + "/holder.log");
    // The holder does not end by itself; in running_ it is killed by TearDown.
    running_.push_back(holder);
    // The name must be held before the notifier starts, or the notifier could win it.
    ASSERT_TRUE(waitUntil([&] { return readWholeFile(output_.path() + "/holder.log").find("holding") == 0; }));
    const std::string file = output_.path() + "/job 701.json";
    writeWholeFile(file, document("addjob", "701", "alice", device_->address(), "off"));
    TraceSessionProcess session(1, 1);
    ASSERT_TRUE(session.waitStarted()) << session.output();
    const pid_t notifier = start({"-f", file});
    // A forward that failed still exits with 0, so the kept file and the trace are what tells it
    // from success.
    EXPECT_EQ(finish(notifier), 0) << log();
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0) << "the job's file must stay for a later start";
    // The forwarding start must not store the job itself: a later start with the kept file does
    // that.
    EXPECT_EQ(stored().count("701"), 0u);
    EXPECT_TRUE(tracedFailedStart(parseTraceRecords(session.stop()), notifier));
}

// A broken libcurl first on the library path: the job whose device has its result stays "sending" in the history
// (the viewer's refresh watches it again once the library is mended), no "Failed" is shown, and the trace says why.
TEST_F(NotifierProcessTest, ABrokenTransferLibraryLeavesTheJobUnwatchedAndTracesWhy) {
    NotificationRecorder recorder(bus_);
    int trackid = 1201;
    // One file cannot be loaded, the other loads but lacks the functions needed. Both must end the
    // same way.
    for (const auto kind : {BrokenLibrary::notLoadable, BrokenLibrary::withoutSymbols}) {
        const std::string id = std::to_string(trackid++);
        SCOPED_TRACE(id);
        // The device has its final result ready, so a transfer that worked would store success at
        // once and the checks below would fail.
        device_->script(id, {DeviceStep::record(COMPLETE, 1, 2)});
        const std::string folder = output_.path() + "/lib" + id;
        // The file carries the name the loader asks for, and LD_LIBRARY_PATH is searched before
        // the system folders, so the broken copy is found first.
        const std::string broken = placeBrokenLibrary(folder, "libcurl.so.4", kind);
        TraceSessionProcess session(1, 1);
        ASSERT_TRUE(session.waitStarted()) << session.output();
        const pid_t notifier =
            start({document("addjob", id, "alice", device_->address(), "all")}, {"LD_LIBRARY_PATH=" + folder});
        EXPECT_EQ(finish(notifier), 0) << log();
        int libraryRecords = 0;
        bool unwatched = false;
        for (const TraceRecordLine &record : parseTraceRecords(session.stop())) {
            if (record.pid != notifier || record.message != 12)
                continue;
            // Adds one for a record that names the broken file. The total must be 1, so the
            // failure is traced once and not again at further polls.
            libraryRecords += record.text.find(broken) != std::string::npos;
            unwatched = unwatched || record.text.find("Job " + id + " is not watched") == 0;
        }
        EXPECT_EQ(libraryRecords, 1);
        EXPECT_TRUE(unwatched);
        const auto jobs = stored();
        ASSERT_EQ(jobs.count(id), 1u);
        // A failure on this machine must not be stored as a failed fax.
        EXPECT_NE(jobs.at(id).status, "error");
        // No transfer may reach the device while the library is broken.
        EXPECT_EQ(device_->transfers(id).size(), 0u);
    }
    // Checked after both rounds, since one recorder listens through the whole test.
    EXPECT_TRUE(recorder.notifications().empty());
}

// A broken libcrypto and a printer name long enough to be hashed: the start can make no mailslot. The trace says
// why, the document file stays, and no other start is mistaken for the first instance.
TEST_F(NotifierProcessTest, ABrokenHashLibraryEndsTheStartAloudAndKeepsItsDocument) {
    // Long enough that the instance's slot name no longer fits and needs the hash.
    const std::string longPrinter = "VR500 Series PCL6 Fax (Copy 1)";
    ASSERT_EQ(runProcess(
                  {binaryPath("vr500printer"), "add", longPrinter, "--driver", "VR500 Fax Driver", "--folder", "Copy1"})
                  .exitCode,
              0);
    int trackid = 1301;
    for (const auto kind : {BrokenLibrary::notLoadable, BrokenLibrary::withoutSymbols}) {
        const std::string id = std::to_string(trackid++);
        SCOPED_TRACE(id);
        device_->script(id, {DeviceStep::record(COMPLETE)});
        const std::string folder = output_.path() + "/lib" + id;
        const std::string broken = placeBrokenLibrary(folder, "libcrypto.so.3", kind);
        const std::string file = output_.path() + "/job " + id + ".json";
        writeWholeFile(file, document("addjob", id, "alice", device_->address(), "off", longPrinter));
        TraceSessionProcess session(1, 1);
        ASSERT_TRUE(session.waitStarted()) << session.output();
        const pid_t notifier = start({"-f", file}, {"LD_LIBRARY_PATH=" + folder});
        finish(notifier);
        const auto records = parseTraceRecords(session.stop());
        int libraryRecords = 0;
        // The record must name the broken file and give the loader's own reason: "invalid ELF
        // header" for a file that is no library, "undefined symbol" for one without its functions.
        for (const TraceRecordLine &record : records)
            libraryRecords +=
                record.pid == notifier && record.message == 12 && record.text.find(broken) != std::string::npos &&
                record.text.find(kind == BrokenLibrary::notLoadable ? "invalid ELF header" : "undefined symbol") !=
                    std::string::npos;
        EXPECT_EQ(libraryRecords, 1);
        // The library record alone is not enough: the start also has to say that it neither became
        // the first instance nor handed its job on.
        EXPECT_TRUE(tracedFailedStart(records, notifier));
        EXPECT_TRUE(std::filesystem::exists(file)) << "the document of a job nobody took was deleted";
        // Asks the history of the long-named printer, because the job was addressed to that one.
        EXPECT_EQ(stored(longPrinter).count(id), 0u);
    }
    // With the library in order the same printer's start works.
    device_->script("1399", {DeviceStep::record(COMPLETE)});
    // Shows that the name itself was not the obstacle: the same printer works without the broken
    // library.
    EXPECT_EQ(finish(start({document("addjob", "1399", "alice", device_->address(), "off", longPrinter)})), 0);
    EXPECT_EQ(stored(longPrinter).at("1399").status, "success") << log();
}

// An IPv6 device address with its zone, in the URL's form and with a port, is polled as it stands.
TEST_F(NotifierProcessTest, AZonedIPv6AddressWithAPortIsPolled) {
    // A second simulator that listens on the IPv6 loopback address; the fixture's own device is
    // not used here.
    DeviceSimulator device6(settings_, "::1");
    device6.script("1401", {DeviceStep::record(COMPLETE, 4, 5)});
    // In a URL the percent sign before the zone is written %25, so [::1%25lo] means address ::1 on
    // interface lo. The brackets keep the port apart from the colons of the address.
    const std::string address = "[::1%25lo]:" + std::to_string(device6.port());
    EXPECT_EQ(finish(start({document("addjob", "1401", "alice", address, "off")})), 0) << log();
    EXPECT_EQ(stored().at("1401").status, "success");
    EXPECT_EQ(stored().at("1401").pagenumber, "4");
    // The first record is final, so the address must have worked at the first try.
    EXPECT_EQ(device6.transfers("1401").size(), 1u);
}

// A device that sends its record a byte at a time holds the process's transfer turn only for one bounded transfer:
// a job on a healthy device, added while the drip runs, gets its result before the dripping job's next transfer,
// and the dripping job ends as a communication error after its retries.
TEST_F(NotifierProcessTest, ADrippingDeviceHoldsAHealthyDevicesJobForOneBoundedTransferOnly) {
    // The healthy device is a separate simulator, so a delay of its job can come from the
    // notifier's turn and not from a busy device.
    DeviceSimulator healthy(settings_);
    device_->script("1101", {DeviceStep::zeros(10000).dripping(200)});
    healthy.script("1102", {DeviceStep::record(COMPLETE, 1, 2)});
    const pid_t first = start({document("addjob", "1101", "alice", device_->address(), "off")});
    ASSERT_TRUE(waitUntil([&] { return stored().count("1101") == 1; })) << log();

    const auto added = std::chrono::steady_clock::now();
    // This start forwards to the first one, which puts both jobs into one process where they share
    // the transfer turn. Its quick end says nothing yet about the job.
    EXPECT_EQ(finish(start({document("addjob", "1102", "alice", healthy.address(), "off")})), 0);
    ASSERT_TRUE(waitUntil(
        [&] {
            // The wait is given a larger limit because the healthy job may have to sit out a whole
            // dripping transfer first.
            const auto jobs = stored();
            return jobs.count("1102") && jobs.at("1102").status == "success";
        },
        60000))
        << log();
    const auto healthyDone = std::chrono::steady_clock::now();

    EXPECT_EQ(finish(first), 0) << log();
    const auto jobs = stored();
    EXPECT_EQ(jobs.at("1101").status, "error");
    EXPECT_EQ(jobs.at("1101").statusdetail, "others_communication_error");
    const auto drips = device_->transfers("1101");
    // The first try and two retries; after the third incomplete transfer the job is given up.
    ASSERT_EQ(drips.size(), 3u);
    for (const auto &transfer : drips)
        EXPECT_EQ(transfer.result, "incomplete");
    const auto results = healthy.transfers("1102");
    ASSERT_EQ(results.size(), 1u);
    // The healthy transfer waited behind the first drip and ran before the second.
    EXPECT_LT(drips[0].start, results[0].start);
    // The healthy transfer starts after the first drip has ended, so the two did not overlap.
    EXPECT_LE(drips[0].end, results[0].start);
    // It also ends before the second drip starts: the dripping job did not take the turn again at
    // once.
    EXPECT_LT(results[0].end, drips[1].start);

    const auto seconds = [](int64_t ns) { return static_cast<double>(ns) / 1e9; };
    // Brings the start of the wait to nanoseconds on the steady clock, so it can be subtracted
    // from the simulator's transfer times.
    const int64_t addedNs = std::chrono::duration_cast<std::chrono::nanoseconds>(added.time_since_epoch()).count();
    // These figures are printed for the reader and not compared; the order of the transfers is
    // what the test checks.
    std::cout << "[   INFO   ] drip transfers (s): " << seconds(drips[0].end - drips[0].start) << ", "
              << seconds(drips[1].end - drips[1].start) << ", " << seconds(drips[2].end - drips[2].start)
              << "; healthy job added to stored as success: "
              << std::chrono::duration<double>(healthyDone - added).count() << " s (its transfer began "
              << seconds(results[0].start - addedNs)
              << " s after it was added); bound: " << FTP::wholeTransferSeconds(testFtpTimeoutSeconds)
              << " s transfer + one poll interval\n";
}

// A small tmpfs on a folder, for a disk that is full; unmounted (lazily) at the end. Mounting needs the privilege to
// mount, which many machines do not give a test.
class SmallFileSystem {
public:
    // A mount that fails throws nothing: the folder stays an ordinary one, and the caller must ask
    // mounted() before relying on the limit.
    explicit SmallFileSystem(const std::string &folder) : folder_(folder) {
        std::filesystem::create_directories(folder);
        // 256 KiB leaves room to create a history and is filled quickly.
        if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k,mode=0777") == 0)
            mounted_ = true;
        else
            reason_ = std::strerror(errno);
    }
    ~SmallFileSystem() {
        // Without a mount of its own it must leave the folder alone.
        if (mounted_)
            ::umount2(folder_.c_str(), MNT_DETACH);
    }
    // A copy would unmount the same folder a second time.
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;
    bool mounted() const { return mounted_; }
    const std::string &reason() const { return reason_; }

    // Takes every free byte left, so the next write of the history fails with ENOSPC.
    void fill() const {
        FILE *filler = std::fopen((folder_ + "/filler").c_str(), "wb");
        if (!filler)
            return;
        const std::string block(4096, 'f');
        // Flushing after a block makes the full disk show up inside the loop instead of staying in
        // the buffer. At 4096 bytes a block, 256 KiB is used up after at most 64 rounds.
        while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
        }
        // The filler file stays, as removing it would give the space back.
        std::fclose(filler);
    }

private:
    std::string folder_;
    bool mounted_ = false;
    std::string reason_;
};

// The trace names the place refused: a folder below the common application-data folder swapped for a link.
TEST_F(NotifierProcessTest, ALinkBelowTheCommonApplicationDataFolderIsRefusedByName) {
    const std::string drivers = root_.path() + "/ProgramData/VORAN_DRV";
    // Creates the history folders, so there is something to move away and replace by a link.
    ASSERT_TRUE(FaxHistoryStorage::create(printerName));
    std::filesystem::rename(drivers, output_.path() + "/VORAN_DRV");
    // The link leads to the very folder that was moved, so the contents are still reachable and
    // the link itself is what has to be refused.
    std::filesystem::create_directory_symlink(output_.path() + "/VORAN_DRV", drivers);
    TraceSessionProcess session(1, 1);
    ASSERT_TRUE(session.waitStarted()) << session.output();
    // The job has no device address, so a notifier that accepted the folder would store it and end
    // as well. The exit code alone does not show the refusal.
    const pid_t notifier = start({document("addjob", "901", "alice", "", "off")});
    EXPECT_EQ(finish(notifier), 0) << log();
    std::string refusal;
    for (const TraceRecordLine &record : parseTraceRecords(session.stop())) {
        if (record.text.find("A history folder is refused") != std::string::npos)
            refusal = record.text;
    }
    EXPECT_NE(refusal.find(drivers), std::string::npos) << refusal;
    EXPECT_TRUE(stored().empty());
}

// Real write failures: a file-size limit below what a commit writes, a corrupt history, a link at the journal's name,
// (as root) a history only its owner may write, and where a tmpfs can be mounted a full disk. Every unstored job keeps
// its document, is traced as an error and has no row; the notifier deletes a document only for a job it stored.
TEST_F(NotifierProcessTest, AJobTheHistoryCannotTakeKeepsItsDocumentAndIsTraced) {
    const std::string database = FaxHistoryStorage::getSaveFolderPath(printerName) + "FAXHistory.qdb";
    const std::string historyFolder = std::filesystem::path(database).parent_path().string();
    // Lives outside the lambda so that the mount lasts for the three jobs of its case.
    std::unique_ptr<SmallFileSystem> fullDisk;
    // Makes a fresh history and then spoils it in the way asked for. An ASSERT in here leaves the
    // lambda, not the test.
    const auto prepare = [&](const std::string &failure) {
        if (failure == "fulldisk") {
            std::filesystem::remove_all(historyFolder);
            fullDisk = std::make_unique<SmallFileSystem>(historyFolder);
            ASSERT_TRUE(fullDisk->mounted());
        } else {
            std::filesystem::remove_all(historyFolder);
        }
        // nobody is a fax user whose history it may not write.
        if (failure == "readonly")
            root_.writeAccessSettings(testsupport::installedUsersGroup);
        // The history is created while that still works, so the notifier later fails at storing
        // the job and not at making the database.
        ASSERT_TRUE(FaxHistoryStorage::create(printerName));
        if (failure == "corrupt") {
            // 8192 bytes of x replace the whole database, so SQLite finds no valid header.
            writeWholeFile(database, std::string(8192, 'x'));
        } else if (failure == "journallink") {
            writeWholeFile(output_.path() + "/victim", "");
            // SQLite keeps its rollback journal under the database's name with -journal added.
            // Writing it through the link would change the victim file, which is compared further
            // down.
            std::filesystem::create_symlink(output_.path() + "/victim", database + "-journal");
        } else if (failure == "fulldisk") {
            // Filled after the tables exist; the other way round, creating the storage would fail
            // already.
            fullDisk->fill();
        } else if (failure == "readonly") {
            // Root owns the file, so with 0644 a notifier running as nobody can read the history
            // but not write it.
            ASSERT_EQ(::chmod(database.c_str(), 0644), 0);
            // nobody makes its own session folder in the root, as it would in /dev/shm/vr500.
            ASSERT_EQ(::chmod(root_.path().c_str(), 01777), 0);
            // In this folder nobody may delete files. A document that is still there was therefore
            // kept by the notifier's choice and not for lack of permission.
            ASSERT_EQ(::chmod(output_.path().c_str(), 0777), 0);
        }
    };
    // Gives the command that goes before the notifier; an empty one starts it directly. The
    // command must replace itself with the notifier, because the trace records are matched against
    // the pid that was spawned.
    const auto launcher = [&](const std::string &failure) -> std::vector<std::string> {
        // Sets the soft and the hard limit to 1024 bytes.
        if (failure == "filesize")
            return {"/usr/bin/prlimit", "--fsize=1024:1024", "--"};
        if (failure == "readonly")
            return asUser("nobody", {}, testsupport::installedUsersGroupId());
        return {};
    };
    std::vector<std::string> failures = {"filesize", "corrupt", "journallink"};
    // The cases that need privileges are added just where the machine allows them; otherwise a
    // line says why they are left out.
    if (::geteuid() == 0 && !testsupport::installedUsersGroupId().empty())
        failures.push_back("readonly");
    else
        std::cout << "[   INFO   ] the read-only history needs root and the fax users' group (the notifier runs as "
                     "nobody)\n";
    {
        // A trial mount in a folder of its own finds out whether the full-disk case can run; it is
        // unmounted at the end of this block.
        SmallFileSystem probe(output_.path() + "/mount-probe");
        if (probe.mounted())
            failures.push_back("fulldisk");
        else
            std::cout << "[   INFO   ] no tmpfs can be mounted here (" << probe.reason() << "): no full-disk case\n";
    }
    const std::string notifier = copyProgram("vr500zkn", root_.path() + "/bin");
    // A write beyond the limit then fails with EFBIG instead of killing the process.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    int trial = 0;
    std::map<std::string, std::array<int, 4>> figures; // jobs, documents kept, traced, rows
    for (const auto &failure : failures) {
        prepare(failure);
        for (int job = 0; job < 3; ++job) {
            SCOPED_TRACE(failure + " job " + std::to_string(job));
            // The counter runs on across the cases, giving 801, 811, 821 and so on, so a row or
            // transfer cannot be mistaken for another trial's.
            const std::string trackid = std::to_string(801 + 10 * trial++);
            device_->script(trackid, {DeviceStep::record(COMPLETE)});
            const std::string file = output_.path() + "/job " + trackid + ".json";
            writeWholeFile(file, document("addjob", trackid, "alice", device_->address(), "off"));
            ::chmod(file.c_str(), 0666);
            TraceSessionProcess session(1, 1);
            ASSERT_TRUE(session.waitStarted()) << session.output();
            std::vector<std::string> argv = launcher(failure);
            argv.insert(argv.end(), {notifier, "-f", file});
            std::vector<std::string> env = {bus_.environment(), "VR500_TIME_SLICE_MS=10"};
            const pid_t pid = spawnProcess(argv, output_.path() + "/notifier.log", env);
            waitProcess(pid);
            // Looked at after the process has ended, when it can no longer delete the document.
            const bool kept = std::filesystem::exists(file);
            // A history that cannot be read, such as the corrupt one, also gives 0 here.
            const size_t rows = stored().count(trackid);
            bool traced = false;
            for (const TraceRecordLine &record : parseTraceRecords(session.stop()))
                traced = traced || (record.pid == pid && record.text.find("job is not stored") != std::string::npos);
            EXPECT_TRUE(kept) << "the document of an unstored job was deleted";
            EXPECT_EQ(rows, 0u);
            EXPECT_TRUE(traced) << "no error record says the job is not stored";
            if (failure == "journallink") {
                EXPECT_EQ(readWholeFile(output_.path() + "/victim"), "") << "written through the link";
            }
            auto &figure = figures[failure];
            figure[0] += 1;
            figure[1] += kept;
            figure[2] += traced;
            figure[3] += static_cast<int>(rows);
        }
        // Ends the mount after its case, so that later cases get an ordinary folder.
        if (fullDisk)
            fullDisk.reset();
    }
    std::signal(SIGXFSZ, previous);
    for (const auto &[failure, figure] : figures)
        std::cout << "[   INFO   ] " << failure << ": " << figure[0] << " jobs not stored, " << figure[1]
                  << " documents kept, " << figure[2] << " traced, " << figure[3] << " rows, " << figure[0] - figure[1]
                  << " reported stored\n";
}

// Every path lock and named mutex removes its lock file when its last holder lets go.
TEST_F(NotifierProcessTest, AfterAHundredDocumentJobsTheObjectFolderHoldsAHandfulOfFiles) {
    for (int batch = 0; batch < 10; ++batch) {
        std::vector<pid_t> started;
        for (int i = 0; i < 10; ++i) {
            // Gives 1000 to 1099, so the hundred jobs have different ids.
            const std::string trackid = std::to_string(1000 + 10 * batch + i);
            device_->script(trackid, {DeviceStep::record(COMPLETE)});
            const std::string file = output_.path() + "/job " + trackid + ".json";
            writeWholeFile(file, document("addjob", trackid, "alice", device_->address(), "off"));
            started.push_back(start({"-f", file}));
        }
        // A batch ends before the next begins: ten processes at a time compete for locks, and new
        // first instances keep taking over.
        for (pid_t pid : started)
            EXPECT_EQ(finish(pid), 0) << log();
    }
    EXPECT_EQ(stored().size(), 100u);
    std::vector<std::string> left;
    // Counted when no notifier runs any more, so a file found here was left behind and is not in
    // use.
    for (const auto &entry : std::filesystem::directory_iterator(root_.path() + "/objects"))
        if (entry.is_regular_file())
            left.push_back(entry.path().filename().string());
    std::cout << "[   INFO   ] lock files left after 100 -f jobs: " << left.size() << "\n";
    for (const auto &name : left)
        std::cout << "[   INFO   ]   " << name << "\n";
    // The limit tolerates a few lasting files but not a number that grows with the jobs.
    EXPECT_LE(left.size(), 8u);
}

TEST_F(NotifierProcessTest, PendingShowsAWarningAndPrinterNamesAreEscapedForInstances) {
    NotificationRecorder recorder(bus_);
    // The colon and the slash are reserved in instance names, as is the backslash of the user
    // DOMAIN\alice below.
    const std::string oddPrinter = "Fax:2/3";
    ASSERT_EQ(
        runProcess({binaryPath("vr500printer"), "add", oddPrinter, "--driver", "VR500 Fax Driver", "--folder", "Fax23"})
            .exitCode,
        0);
    // The first record is taken as pending and shown as a warning, but the watch goes on and the
    // second one ends the job as success.
    device_->script("801", {DeviceStep::record(0x97), DeviceStep::record(COMPLETE)});
    const pid_t notifier =
        start({document("addjob", "801", "DOMAIN\\alice", device_->address(), "erroronly", oddPrinter)},
              {"LANG=C", "LANGUAGE="});
    EXPECT_EQ(finish(notifier), 0) << log();
    EXPECT_EQ(stored(oddPrinter).at("801").status, "success");
    const auto balloons = recorder.notifications();
    // With erroronly the final success adds no balloon, so the warning stays the single one.
    ASSERT_EQ(balloons.size(), 1u);
    EXPECT_EQ(balloons[0]["icon"].asString(), "dialog-warning");
    EXPECT_EQ(balloons[0]["body"].asString(), "Failed");
    // The balloon shows the printer's name as it was given, not the escaped form used for the
    // instance.
    EXPECT_EQ(balloons[0]["summary"].asString(), oddPrinter);
}

TEST_F(NotifierProcessTest, ForwardedDocumentFileGivenRelativeIsFoundByTheFirstInstance) {
    // Keeps the first notifier busy, so the second start has an instance to forward to.
    std::vector<DeviceStep> longJob(40, DeviceStep::record(SENDING));
    longJob.push_back(DeviceStep::record(COMPLETE));
    device_->script("901", longJob);
    device_->script("902", {DeviceStep::record(COMPLETE)});
    const pid_t first = start({document("addjob", "901", "alice", device_->address(), "off")});
    ASSERT_TRUE(waitUntil([&] { return stored().count("901") == 1; })) << log();

    // The second start runs in another folder than the first and names its document relative to it.
    writeWholeFile(output_.path() + "/job 902.json", document("addjob", "902", "alice", device_->address(), "off"));
    // env -C changes the folder before it runs the program, so the relative name is valid for the
    // second process and not for the first. The forwarded command line must therefore carry the
    // full path.
    const pid_t second =
        spawnProcess({"/usr/bin/env", "-C", output_.path(), binaryPath("vr500zkn"), "-f", "job 902.json"},
                     output_.path() + "/second.log", {bus_.environment(), "VR500_TIME_SLICE_MS=10"});
    EXPECT_EQ(waitProcess(second), 0);
    ASSERT_TRUE(waitUntil([&] { return stored().count("902") == 1; })) << log();
    struct stat st {};
    // Deletion follows storing, so the file can still be there for a moment after the row has
    // appeared.
    EXPECT_TRUE(waitUntil([&] { return ::stat((output_.path() + "/job 902.json").c_str(), &st) != 0; }));
    EXPECT_EQ(finish(first), 0) << log();
}

} // namespace
