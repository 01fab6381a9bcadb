#include "source/FaxHistory.h"
#include "source/FaxHistoryFactory.h"

#include "tests/DeviceSimulator.h"
#include "tests/FaxPrinter.h"
#include "tests/TestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>

using testsupport::DeviceStep;
using Rows = std::vector<std::vector<std::string>>;

namespace {

class FaxHistoryTest : public ::testing::Test {
protected:
    testsupport::ScopedRoot root;
    std::string settings = testsupport::writeNotifierSettings();
    testsupport::DeviceSimulator device{settings};
    std::unique_ptr<FaxHistory> history;
    std::string database;

    void SetUp() override {
        testsupport::makeFaxPrinter("Fax");
        history = FaxHistoryFactory::create("Fax");
        ASSERT_TRUE(history);
        database = testsupport::historyDatabasePath("Fax");
        testsupport::auditStatusChanges(database);
    }

    JobInfo job(const std::string &trackid, bool withDestination = false) const {
        JobInfo info;
        info.jobinfo = {{"trackid", trackid},
                        {"sendtime", "2027-01-01 10:00:00"},
                        {"windowslogonusername", "alice"},
                        {"ipaddress", device.address()},
                        {"notification", "all"}};
        if (withDestination)
            info.destinations.push_back({{"destination", "0123"}, {"linetype", "g3"}});
        return info;
    }

    Rows storedStatus(const std::string &trackid) const {
        return testsupport::querySql(database,
                                     "SELECT status, statusdetail FROM jobHistory WHERE trackid = '" + trackid + "';");
    }

    bool waitUntilIdle() const {
        return testsupport::waitUntil([&] { return !history->existActiveJob(); }, 60000);
    }
};

JobInfoChangeCallback ignore() {
    return [](const std::string &, const FieldMap &) {};
}

TEST(FaxHistoryFactory, NoHistoryWithoutThePrinter) {
    testsupport::ScopedRoot root;
    EXPECT_FALSE(FaxHistoryFactory::create("No such printer"));
}

TEST_F(FaxHistoryTest, AnEmptyHistoryHasNoActiveJob) {
    EXPECT_FALSE(history->existActiveJob());
}

TEST_F(FaxHistoryTest, AddedJobIsStoredWatchedAndEndsInactive) {
    device.script("t1", {DeviceStep::record(0x70, 1, 9), DeviceStep::record(0x00, 1, 9)});
    std::mutex mutex;
    std::vector<FieldMap> changes;
    ASSERT_TRUE(history->addJob(job("t1"), [&](const std::string &trackid, const FieldMap &change) {
        const std::lock_guard<std::mutex> lock(mutex);
        EXPECT_EQ(trackid, "t1");
        changes.push_back(change);
    }));
    EXPECT_TRUE(history->existActiveJob());
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(storedStatus("t1"), (Rows{{"success", "fax_send_complete"}}));
    EXPECT_EQ(testsupport::statusChanges(database, "t1"),
              (Rows{{"sending", "", "1", "9"}, {"success", "fax_send_complete", "1", "9"}}));
    const std::lock_guard<std::mutex> lock(mutex);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].at("status"), "success");
}

TEST_F(FaxHistoryTest, JobsWithoutADeviceAreStoredOnly) {
    for (const char *address : {static_cast<const char *>(nullptr), ""}) {
        const std::string trackid = address ? "emptyaddress" : "noaddress";
        JobInfo info = job(trackid);
        if (address)
            info.jobinfo["ipaddress"] = address;
        else
            info.jobinfo.erase("ipaddress");
        EXPECT_TRUE(history->addJob(info, ignore())) << trackid;
        EXPECT_EQ(storedStatus(trackid), (Rows{{"", ""}})) << trackid;
        EXPECT_FALSE(history->existActiveJob()) << trackid;
    }
}

// A job no URL can name safely would stay "sending" for ever: it ends at once as a communication error.
TEST_F(FaxHistoryTest, JobsThatCannotBePolledEndAsCommunicationErrors) {
    const struct {
        const char *trackid;
        const char *address;
    } cases[] = {
        {"..", "127.0.0.1"},
        {"a/../../etc", "127.0.0.1"},
        {"", "127.0.0.1"},
        {"line\nbreak", "127.0.0.1"},
        {"badaddress", "127.0.0.1/printer/pcfax_rslt/other#"},
        {"credentials", "user:secret@127.0.0.1"},
    };
    for (const auto &c : cases) {
        JobInfo info = job(c.trackid);
        info.jobinfo["ipaddress"] = c.address;
        EXPECT_TRUE(history->addJob(info, ignore())) << c.trackid;
        ASSERT_TRUE(waitUntilIdle()) << c.trackid;
        EXPECT_EQ(storedStatus(c.trackid), (Rows{{"error", "others_communication_error"}})) << c.trackid;
    }
    EXPECT_TRUE(device.transfers().empty());
}

TEST_F(FaxHistoryTest, AJobThatCannotBeStoredIsNotWatched) {
    JobInfo withoutTrackid = job("x");
    withoutTrackid.jobinfo.erase("trackid");
    EXPECT_FALSE(history->addJob(withoutTrackid, ignore()));
    JobInfo unknownColumn = job("y");
    unknownColumn.jobinfo["nosuchcolumn"] = "1";
    EXPECT_FALSE(history->addJob(unknownColumn, ignore()));
    EXPECT_FALSE(history->existActiveJob());
}

TEST_F(FaxHistoryTest, TheSameTrackIdIsWatchedOnce) {
    // The same reading again and again: every poller of the job would store it once.
    device.script("dup", {DeviceStep::record(0x70, 1, 9)});
    ASSERT_TRUE(history->addJob(job("dup"), ignore()));
    // Stored already: the database refuses it.
    EXPECT_FALSE(history->addJob(job("dup"), ignore()));
    // Nothing stored at all: the job that is watched goes on alone.
    testsupport::setSaveOptions("Fax", "0", "history");
    EXPECT_TRUE(history->addJob(job("dup"), ignore()));
    EXPECT_TRUE(history->existActiveJob());
    ASSERT_TRUE(device.waitForTransfers("dup", device.transfers("dup").size() + 3));
    EXPECT_EQ(testsupport::statusChanges(database, "dup"), (Rows{{"sending", "", "1", "9"}}));
}

TEST_F(FaxHistoryTest, UpdateJobWatchesAStoredUnfinishedJobAgain) {
    device.script("again", {DeviceStep::record(0x97, 1, 9), DeviceStep::record(0x00, 1, 9)});
    // Stored by a notifier that ended before the job did.
    ASSERT_TRUE(FaxHistoryStorage::create("Fax")->addJob(job("again")));
    std::atomic<bool> called{false};
    ASSERT_TRUE(history->updateJob("again", [&](const std::string &, const FieldMap &) { called = true; }));
    EXPECT_TRUE(history->existActiveJob());
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(storedStatus("again"), (Rows{{"success", "fax_send_complete"}}));
    // The database keeps no notification setting: a job watched again never calls back.
    EXPECT_FALSE(called);
    // Already in the history: nothing new starts, although its watching has ended.
    EXPECT_TRUE(history->updateJob("again", ignore()));
    testsupport::sleepFor(50);
    EXPECT_EQ(device.transfers("again").size(), 2u);
}

TEST_F(FaxHistoryTest, UpdateJobRefusals) {
    const auto store = [&](const std::string &trackid, const std::string &status, const std::string &address) {
        JobInfo info = job(trackid);
        info.jobinfo["ipaddress"] = address;
        ASSERT_TRUE(FaxHistoryStorage::create("Fax")->addJob(info));
        testsupport::execSql(database,
                             "UPDATE jobHistory SET status = '" + status + "' WHERE trackid = '" + trackid + "';");
    };
    store("only", "sending", device.address());
    // An empty track id selects every job; with exactly one stored it is still refused.
    EXPECT_FALSE(history->updateJob("", ignore()));
    EXPECT_FALSE(history->updateJob("missing", ignore()));

    const struct {
        const char *trackid;
        const char *status;
        std::string address;
    } watchedNot[] = {
        {"done", "success", device.address()},
        {"failed", "error", device.address()},
        {"nodevice", "sending", ""},
    };
    for (const auto &c : watchedNot) {
        device.script(c.trackid, {DeviceStep::record(0xFF)});
        store(c.trackid, c.status, c.address);
        EXPECT_TRUE(history->updateJob(c.trackid, ignore())) << c.trackid;
        EXPECT_FALSE(history->existActiveJob()) << c.trackid;
    }
    testsupport::sleepFor(50);
    EXPECT_TRUE(device.transfers().empty());
    EXPECT_EQ(storedStatus("done"), (Rows{{"success", ""}}));
    EXPECT_EQ(storedStatus("failed"), (Rows{{"error", ""}}));

    // An address no URL can carry: watched again, it ends at once instead of staying "sending".
    store("evil", "sending", "127.0.0.1/x?");
    EXPECT_TRUE(history->updateJob("evil", ignore()));
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(storedStatus("evil"), (Rows{{"error", "others_communication_error"}}));
    EXPECT_TRUE(device.transfers().empty());
}

TEST_F(FaxHistoryTest, TransfersOfTwoJobsNeverOverlap) {
    for (const char *trackid : {"a", "b"})
        device.script(trackid, {DeviceStep::record(0x70, 1, 9).delayed(40), DeviceStep::record(0x70, 2, 9).delayed(40),
                                DeviceStep::record(0x00, 2, 9).delayed(40)});
    ASSERT_TRUE(history->addJob(job("a"), ignore()));
    ASSERT_TRUE(history->addJob(job("b"), ignore()));
    ASSERT_TRUE(waitUntilIdle());
    auto transfers = device.transfers();
    ASSERT_EQ(transfers.size(), 6u);
    std::sort(transfers.begin(), transfers.end(), [](const auto &l, const auto &r) { return l.start < r.start; });
    for (std::size_t i = 1; i < transfers.size(); ++i)
        EXPECT_GE(transfers[i].start, transfers[i - 1].end)
            << transfers[i - 1].trackid << " and " << transfers[i].trackid;
}

TEST_F(FaxHistoryTest, DestructionInterruptsSleepingJobsAtTheirNextSlice) {
    const std::vector<std::string> trackids = {"w1", "w2", "w3"};
    for (const auto &trackid : trackids) {
        device.script(trackid, {DeviceStep::record(0x84, 1, 9)});
        ASSERT_TRUE(history->addJob(job(trackid, true), ignore()));
    }
    // Each job has stored its reading and is in its wait of 600 slices.
    for (const auto &trackid : trackids)
        ASSERT_TRUE(testsupport::waitUntil([&] {
            return storedStatus(trackid) == Rows{{"sending", "fax_wait_unreachable"}};
        }));
    const uint64_t before = JobStatus::slicesSlept();
    history.reset();
    const uint64_t during = JobStatus::slicesSlept() - before;
    // Uninterrupted, the first join alone would wait out most of 600 slices.
    EXPECT_LT(during, 600u);
    for (const auto &trackid : trackids)
        EXPECT_EQ(device.transfers(trackid).size(), 1u) << trackid;
}

// The history destroys its jobs in track id order, each interrupted only when its own turn comes; the transfer in
// progress runs to its end. Jobs queued behind it that go before it leave without a transfer and store nothing; when
// it goes first, the transfer turn passes to each queued job, which makes its transfer during the stop.
TEST_F(FaxHistoryTest, DestructionInterruptsEachJobOnlyWhenItsTurnComes) {
    const struct {
        const char *busy;
        bool queuedTransfer;
    } cases[] = {{"zbusy", false}, {"abusy", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.busy);
        if (!history)
            history = FaxHistoryFactory::create("Fax");
        device.script(c.busy, {DeviceStep::record(0x70, 1, 9).delayed(500)});
        ASSERT_TRUE(history->addJob(job(c.busy), ignore()));
        // The first job has the transfer turn well before the others ask for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::vector<std::string> queued;
        // "qa1" sorts after "abusy", "qz1" before "zbusy".
        for (const char *number : {"1", "2", "3"}) {
            queued.push_back("q" + std::string(1, c.busy[0]) + number);
            device.script(queued.back(), {DeviceStep::record(0x00, 1, 9)});
            ASSERT_TRUE(history->addJob(job(queued.back()), ignore()));
        }
        history.reset();
        EXPECT_EQ(device.transfers(c.busy).size(), 1u);
        EXPECT_EQ(storedStatus(c.busy), (Rows{{"sending", ""}}));
        for (const auto &trackid : queued) {
            EXPECT_EQ(device.transfers(trackid).size(), c.queuedTransfer ? 1u : 0u) << trackid;
            const Rows expected = c.queuedTransfer ? Rows{{"success", "fax_send_complete"}} : Rows{{"", ""}};
            EXPECT_EQ(storedStatus(trackid), expected) << trackid;
        }
    }
}

// Slices of ten minutes: a stop that waited for the end of a slice would not end while the suite runs.
TEST(FaxHistoryStop, DestructionWakesSleepingJobsWithoutWaitingOutASlice) {
    testsupport::ScopedRoot root;
    const std::string settings = testsupport::writeNotifierSettings();
    testsupport::makeFaxPrinter("Fax");
    testsupport::DeviceSimulator device(settings);
    constexpr int jobs = 10;
    for (int i = 0; i < jobs; ++i)
        device.script("sleeper" + std::to_string(i), {DeviceStep::record(0x84, 1, 9)});
    const auto stopped = testsupport::runProcess(
        {testsupport::binaryPath("stop_sleeping_jobs"), "Fax", device.address(), std::to_string(jobs)},
        {"VR500_TIME_SLICE_MS=600000"});
    EXPECT_EQ(stopped.exitCode, 0) << stopped.output;
    // No polling thread completed a slice while the history went.
    EXPECT_EQ(stopped.output, "0\n");
    for (int i = 0; i < jobs; ++i)
        EXPECT_EQ(device.transfers("sleeper" + std::to_string(i)).size(), 1u) << i;
}

} // namespace

TEST(FaxHistoryAccount, TheAccountNeverReachesTheTraceOrTheOutput) {
    testsupport::ScopedRoot root;
    const std::string settings = testsupport::writeNotifierSettings();
    testsupport::makeFaxPrinter("Fax");
    // A device that knows the account, and one that refuses it.
    testsupport::DeviceSimulator device(settings);
    const std::string otherAccount = root.path() + "/other-account.json";
    testsupport::writeWholeFile(otherAccount, R"({"ftp_user":"otheruser","ftp_password":"otherpw"})");
    testsupport::DeviceSimulator refusing(otherAccount);
    device.script("good", {DeviceStep::record(0x00, 1, 9)});
    refusing.script("refused", {DeviceStep::record(0x00, 1, 9)});

    testsupport::TraceSessionProcess session(5, 1);
    ASSERT_TRUE(session.waitStarted()) << session.output();
    const auto good = testsupport::runProcess({testsupport::binaryPath("poll_job"), "Fax", "good", device.address()});
    const auto refused =
        testsupport::runProcess({testsupport::binaryPath("poll_job"), "Fax", "refused", refusing.address()});
    const std::string trace = session.stop();

    EXPECT_EQ(good.exitCode, 0) << good.output;
    EXPECT_EQ(refused.exitCode, 0) << refused.output;
    EXPECT_EQ(refusing.transfers().size(), 0u);
    // The trace did see both jobs: their pollers, transfers and readings.
    for (const char *expected :
         {"trackid : good", "trackid : refused", " CURLcode: 0", " CURLcode: 67", " status: 0x0, substatus: 0x0"})
        EXPECT_NE(trace.find(expected), std::string::npos) << expected << " missing in\n" << trace;
    for (const std::string &secret : {std::string(testsupport::deviceUser), std::string(testsupport::devicePassword)}) {
        EXPECT_EQ(trace.find(secret), std::string::npos) << secret;
        EXPECT_EQ(good.output.find(secret), std::string::npos) << secret;
        EXPECT_EQ(refused.output.find(secret), std::string::npos) << secret;
    }
}

// A broken libcurl first on the library path: the process traces why at the first transfer, once, and every job it
// cannot poll stays as stored, unwatched, instead of becoming a communication error.
TEST(FaxHistoryBrokenLibrary, JobsThatCannotBePolledStayUnwatchedAndTheLibraryIsTracedOnce) {
    for (const auto kind : {testsupport::BrokenLibrary::notLoadable, testsupport::BrokenLibrary::withoutSymbols}) {
        const bool loadable = kind == testsupport::BrokenLibrary::withoutSymbols;
        SCOPED_TRACE(loadable ? "without symbols" : "not loadable");
        testsupport::ScopedRoot root;
        const std::string settings = testsupport::writeNotifierSettings();
        testsupport::makeFaxPrinter("Fax");
        testsupport::DeviceSimulator device(settings);
        for (const char *trackid : {"c1", "c2"})
            device.script(trackid, {DeviceStep::record(0x00, 1, 9)});
        const std::string broken = testsupport::placeBrokenLibrary(root.path() + "/lib", "libcurl.so.4", kind);

        testsupport::TraceSessionProcess session(1, 1);
        ASSERT_TRUE(session.waitStarted()) << session.output();
        const auto polled =
            testsupport::runProcess({testsupport::binaryPath("poll_job"), "Fax", "c1", device.address(), "c2"},
                                    {"LD_LIBRARY_PATH=" + root.path() + "/lib"});
        const auto records = testsupport::parseTraceRecords(session.stop());

        EXPECT_EQ(polled.exitCode, 0) << polled.output;
        int libraryRecords = 0;
        std::set<std::string> unwatched;
        for (const auto &record : records) {
            if (record.text.find(broken) != std::string::npos) {
                ++libraryRecords;
                EXPECT_NE(record.text.find("libcurl.so.4"), std::string::npos) << record.text;
                EXPECT_NE(record.text.find(loadable ? "undefined symbol" : "invalid ELF header"), std::string::npos)
                    << record.text;
            }
            for (const char *trackid : {"c1", "c2"})
                if (record.text.find(std::string("Job ") + trackid + " is not watched") == 0)
                    unwatched.insert(trackid);
        }
        EXPECT_EQ(libraryRecords, 1);
        EXPECT_EQ(unwatched, (std::set<std::string>{"c1", "c2"}));
        EXPECT_EQ(device.transfers().size(), 0u);
        EXPECT_EQ(testsupport::querySql(testsupport::historyDatabasePath("Fax"),
                                        "SELECT trackid, IFNULL(status, '') FROM jobHistory ORDER BY trackid;"),
                  (Rows{{"c1", ""}, {"c2", ""}}));
    }
}
