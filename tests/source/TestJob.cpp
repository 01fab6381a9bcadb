#include "source/Job.h"

#include "source/FaxHistoryStorage.h"
#include "tests/DeviceSimulator.h"
#include "tests/FaxPrinter.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>
#include <mutex>
#include <optional>

using testsupport::DeviceStep;
using Rows = std::vector<std::vector<std::string>>;

namespace {

// The callbacks a job made: (track id, change).
class Calls {
public:
    JobInfoChangeCallback callback() {
        return [this](const std::string &trackid, const FieldMap &change) {
            const std::lock_guard<std::mutex> lock(mutex_);
            calls_.emplace_back(trackid, change);
        };
    }
    std::vector<std::pair<std::string, FieldMap>> all() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return calls_;
    }
    std::vector<std::string> statuses() const {
        std::vector<std::string> result;
        for (const auto &call : all())
            result.push_back(call.second.at("status"));
        return result;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, FieldMap>> calls_;
};

class JobTest : public ::testing::Test {
protected:
    testsupport::ScopedRoot root;
    std::string settings = testsupport::writeNotifierSettings();
    testsupport::DeviceSimulator device{settings};
    std::string database;

    void SetUp() override {
        testsupport::makeFaxPrinter("Fax");
        ASSERT_TRUE(FaxHistoryStorage::create("Fax"));
        database = testsupport::historyDatabasePath("Fax");
        testsupport::auditStatusChanges(database);
    }

    // Stores the job and returns its record as the notifier holds it.
    JobInfo storedJob(const std::string &trackid, std::optional<std::string> notification = std::nullopt) {
        JobInfo job;
        job.jobinfo = {{"trackid", trackid},
                       {"sendtime", "2027-01-01 10:00:00"},
                       {"windowslogonusername", "alice"},
                       {"ipaddress", device.address()}};
        if (notification)
            job.jobinfo["notification"] = *notification;
        EXPECT_TRUE(FaxHistoryStorage::create("Fax")->addJob(job));
        return job;
    }

    static bool waitUntilInactive(const Job &job) {
        return testsupport::waitUntil([&] { return !job.isActive(); }, 60000);
    }
};

const std::vector<DeviceStep> endsInSuccess = {DeviceStep::record(0x84, 1, 9), DeviceStep::record(0x70, 1, 9),
                                               DeviceStep::record(0x97, 1, 9), DeviceStep::record(0x80, 2, 9),
                                               DeviceStep::record(0x00, 2, 9)};
const Rows successChanges = {{"sending", "fax_wait_unreachable", "1", "9"},
                             {"sending", "", "1", "9"},
                             {"pending", "print_wait_recovery", "1", "9"},
                             {"sending", "", "2", "9"},
                             {"success", "fax_send_complete", "2", "9"}};
const std::vector<DeviceStep> endsInError = {DeviceStep::record(0x70, 1, 9), DeviceStep::record(0x97, 1, 9),
                                             DeviceStep::record(0x29, 1, 9)};
const Rows errorChanges = {
    {"sending", "", "1", "9"}, {"pending", "print_wait_recovery", "1", "9"}, {"error", "fax_line_error", "1", "9"}};

TEST_F(JobTest, EveryAcceptedChangeIsStoredAndTheNotificationSettingPicksTheCallbacks) {
    const struct {
        const char *trackid;
        std::optional<std::string> notification;
        bool success;
        std::vector<std::string> callbacks;
    } cases[] = {
        {"all-ok", "all", true, {"pending", "success"}},
        {"all-err", "all", false, {"pending", "error"}},
        {"erroronly-ok", "erroronly", true, {"pending"}},
        {"erroronly-err", "erroronly", false, {"pending", "error"}},
        {"empty", "", true, {}},
        {"absent", std::nullopt, false, {}},
        {"off", "off", false, {}},
        {"upper", "ALL", false, {}},
    };
    std::vector<std::unique_ptr<Job>> jobs;
    std::vector<std::unique_ptr<Calls>> calls;
    for (const auto &c : cases) {
        device.script(c.trackid, c.success ? endsInSuccess : endsInError);
        jobs.push_back(std::make_unique<Job>("Fax", storedJob(c.trackid, c.notification)));
        calls.push_back(std::make_unique<Calls>());
        ASSERT_TRUE(jobs.back()->recieveJobInfoChange(calls.back()->callback()));
    }
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const auto &c = cases[i];
        ASSERT_TRUE(waitUntilInactive(*jobs[i])) << c.trackid;
        EXPECT_EQ(testsupport::statusChanges(database, c.trackid), c.success ? successChanges : errorChanges)
            << c.trackid;
        EXPECT_EQ(calls[i]->statuses(), c.callbacks) << c.trackid;
    }
    const auto first = calls[0]->all();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].first, "all-ok");
    EXPECT_EQ(first[0].second, (FieldMap{{"status", "pending"},
                                         {"statusdetail", "print_wait_recovery"},
                                         {"pagenumber", "1"},
                                         {"documentnumber", "9"}}));
}

TEST(JobChange, ZeroCountsAreLeftOut) {
    EXPECT_EQ(Job::convertStatusInfo(StatusInfo::communicationError()),
              (FieldMap{{"status", "error"}, {"statusdetail", "others_communication_error"}}));
    EXPECT_EQ(Job::convertStatusInfo({SendState::sending, "", 0, 0}),
              (FieldMap{{"status", "sending"}, {"statusdetail", ""}}));
    EXPECT_EQ(Job::convertStatusInfo({SendState::pending, "print_wait_recovery", 0, 12}),
              (FieldMap{{"status", "pending"}, {"statusdetail", "print_wait_recovery"}, {"pagenumber", "12"}}));
    EXPECT_EQ(Job::convertStatusInfo({SendState::success, "print_complete", 65535, 0}),
              (FieldMap{{"status", "success"}, {"statusdetail", "print_complete"}, {"documentnumber", "65535"}}));
}

TEST_F(JobTest, AJobWithoutAStatusIsActiveWhileItIsWatched) {
    device.script("busy", {DeviceStep::record(0x70, 1, 9)});
    Job job("Fax", storedJob("busy", "all"));
    ASSERT_TRUE(job.recieveJobInfoChange({}));
    EXPECT_FALSE(job.recieveJobInfoChange({}));
    ASSERT_TRUE(device.waitForTransfers("busy", 2));
    EXPECT_TRUE(job.isActive());
}

TEST_F(JobTest, AnEmptyCallbackIsNeverCalled) {
    device.script("quiet", endsInSuccess);
    Job job("Fax", storedJob("quiet", "all"));
    ASSERT_TRUE(job.recieveJobInfoChange({}));
    ASSERT_TRUE(waitUntilInactive(job));
    EXPECT_EQ(testsupport::statusChanges(database, "quiet"), successChanges);
    // The job's own record took every change too.
    EXPECT_TRUE(job.isSameStatus({{"status", "success"}}));
}

TEST_F(JobTest, AFinalReadingTheDatabaseRefusesIsWrittenAtTheNextReadingItTakes) {
    testsupport::execSql(database, "CREATE TRIGGER refuseFinal BEFORE UPDATE ON jobHistory "
                                   "WHEN new.status = 'success' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    device.script("late", {DeviceStep::record(0x97, 1, 9), DeviceStep::record(0x00, 1, 9)});
    Calls calls;
    Job job("Fax", storedJob("late", "all"));
    ASSERT_TRUE(job.recieveJobInfoChange(calls.callback()));
    // Refused twice: the job stays watched and nobody has heard of the success yet.
    ASSERT_TRUE(device.waitForTransfers("late", 3));
    EXPECT_TRUE(job.isActive());
    EXPECT_EQ(testsupport::statusChanges(database, "late"), (Rows{{"pending", "print_wait_recovery", "1", "9"}}));
    EXPECT_EQ(calls.statuses(), std::vector<std::string>{"pending"});

    testsupport::execSql(database, "DROP TRIGGER refuseFinal;");
    ASSERT_TRUE(waitUntilInactive(job));
    EXPECT_EQ(testsupport::statusChanges(database, "late"),
              (Rows{{"pending", "print_wait_recovery", "1", "9"}, {"success", "fax_send_complete", "1", "9"}}));
    EXPECT_EQ(calls.statuses(), (std::vector<std::string>{"pending", "success"}));
}

TEST_F(JobTest, NoStorageMeansNoChangeAndNoCallback) {
    device.script("gone", {DeviceStep::record(0x97, 1, 9)});
    Calls calls;
    // The printer disappears after the job was stored: no storage can be made for the events.
    Job job("Gone printer", {{{"trackid", "gone"}, {"ipaddress", device.address()}, {"notification", "all"}}, {}});
    ASSERT_TRUE(job.recieveJobInfoChange(calls.callback()));
    ASSERT_TRUE(device.waitForTransfers("gone", 2));
    EXPECT_TRUE(calls.all().empty());
    EXPECT_TRUE(job.isActive());
}

} // namespace
