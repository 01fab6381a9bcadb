#include "source/JobStatus.h"

#include "tests/DeviceSimulator.h"
#include "tests/TestSupport.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <ostream>

using testsupport::DeviceStep;

static void PrintTo(const StatusInfo &reading, std::ostream *out) {
    *out << "{" << static_cast<int>(reading.status) << ", \"" << reading.statusdetail << "\", doc "
         << reading.documentnumber << ", pages " << reading.pagenumber << "}";
}

namespace {

std::vector<uint8_t> bytesOf(const std::string &text) {
    return {text.begin(), text.end()};
}

struct RecordCase {
    int code;
    SendState state;
    const char *detail;
};

const RecordCase recordCases[] = {
    {0x00, SendState::success, "fax_send_complete"},
    {0x01, SendState::error, "fax_communication_error"},
    {0x02, SendState::error, "fax_send_cancel"},
    {0x10, SendState::success, "print_complete"},
    {0x19, SendState::error, "print_cancel"},
    {0x21, SendState::error, "fax_others_error"},
    {0x23, SendState::error, "fax_memory_full_error"},
    {0x25, SendState::error, "fax_job_full_error"},
    {0x27, SendState::error, "fax_address_error"},
    {0x29, SendState::error, "fax_line_error"},
    {0x40, SendState::success, "documentbox_complete"},
    {0x41, SendState::error, "documentbox_others_error"},
    {0x43, SendState::error, "documentbox_full_error"},
    {0x45, SendState::error, "documentbox_error"},
    {0x70, SendState::sending, ""},
    {0x80, SendState::sending, ""},
    {0x82, SendState::sending, ""},
    {0x86, SendState::sending, ""},
    {0x90, SendState::sending, ""},
    {0xA0, SendState::sending, ""},
    {0xC0, SendState::sending, ""},
    {0x73, SendState::error, "network_cancel"},
    {0x77, SendState::error, "network_authentication_error"},
    {0x81, SendState::error, "power_off"},
    {0x84, SendState::sending, "fax_wait_unreachable"},
    {0x97, SendState::pending, "print_wait_recovery"},
    // Unlisted codes
    {0x03, SendState::error, "others_communication_error"},
    {0x71, SendState::error, "others_communication_error"},
    {0xC1, SendState::error, "others_communication_error"},
    {0xFF, SendState::error, "others_communication_error"},
};

TEST(JobStatusRecord, EveryStatusCodeGivesItsReading) {
    const JobStatus status("t1", "127.0.0.1", false);
    for (const auto &c : recordCases) {
        const StatusInfo reading = status.convertStatus(bytesOf(testsupport::deviceRecord(c.code, 12, 34, 0x5A)));
        EXPECT_EQ(reading.status, c.state) << std::hex << c.code;
        EXPECT_EQ(reading.statusdetail, c.detail) << std::hex << c.code;
        EXPECT_EQ(reading.pagenumber, 12) << std::hex << c.code;
        EXPECT_EQ(reading.documentnumber, 34) << std::hex << c.code;
    }
}

TEST(JobStatusRecord, LengthsAndBigEndianCounts) {
    const JobStatus status("t1", "127.0.0.1", false);
    const StatusInfo communicationError = StatusInfo::communicationError();

    EXPECT_EQ(status.convertStatus({}), communicationError);
    EXPECT_EQ(status.convertStatus(bytesOf(testsupport::deviceRecord(0x00, 1, 1, 0, 29))), communicationError);

    std::string record = testsupport::deviceRecord(0x00, 0, 0, 0, 30);
    record[14] = 0x01;
    record[15] = 0x02;
    record[20] = static_cast<char>(0xFF);
    record[21] = static_cast<char>(0xFE);
    const StatusInfo exact = status.convertStatus(bytesOf(record));
    EXPECT_EQ(exact, (StatusInfo{SendState::success, "fax_send_complete", 65534, 258}));

    // Bytes other than the four fields, and anything after offset 29, change nothing.
    std::string longer = record + std::string(100, '\x27');
    for (int offset : {0, 13, 16, 19, 22, 27})
        longer[offset] = '\x7F';
    EXPECT_EQ(status.convertStatus(bytesOf(longer)), exact);
}

TEST(JobStatusURL, AddressesAndTrackIds) {
    const struct {
        const char *trackid;
        const char *address;
        const char *url; // empty: refused
    } cases[] = {
        {"T1", "192.168.0.5", "ftp://192.168.0.5/printer/pcfax_rslt/T1"},
        {"T1", "192.168.0.5:2121", "ftp://192.168.0.5:2121/printer/pcfax_rslt/T1"},
        {"T1", "fe80::1", "ftp://[fe80::1]/printer/pcfax_rslt/T1"},
        {"T1", "::1", "ftp://[::1]/printer/pcfax_rslt/T1"},
        {"T1", "[::1]", "ftp://[::1]/printer/pcfax_rslt/T1"},
        {"T1", "[::1]:2121", "ftp://[::1]:2121/printer/pcfax_rslt/T1"},
        {"T1", "printer.example", "ftp://printer.example/printer/pcfax_rslt/T1"},
        {"T1", "mfp-3:21", "ftp://mfp-3:21/printer/pcfax_rslt/T1"},
        // Names that resolve pass as they stand: libcurl and the resolver judge them
        {"T1", "fax_1", "ftp://fax_1/printer/pcfax_rslt/T1"},
        {"T1", "MFP_3F_EAST:21", "ftp://MFP_3F_EAST:21/printer/pcfax_rslt/T1"},
        {"T1", "mfp-2.", "ftp://mfp-2./printer/pcfax_rslt/T1"},
        {"T1", "mfp-2.example.com.", "ftp://mfp-2.example.com./printer/pcfax_rslt/T1"},
        {"T1", "mfp-2.example.com.:2121", "ftp://mfp-2.example.com.:2121/printer/pcfax_rslt/T1"},
        {"T1", "b\xC3\xBCro.example", "ftp://b\xC3\xBCro.example/printer/pcfax_rslt/T1"},
        {"T1", "\xE8\xA4\x87\xE5\x90\x88\xE6\xA9\x9F:21",
         "ftp://\xE8\xA4\x87\xE5\x90\x88\xE6\xA9\x9F:21/printer/pcfax_rslt/T1"},
        {"T1", "-host", "ftp://-host/printer/pcfax_rslt/T1"},
        {"T1", "999.1.1.1", "ftp://999.1.1.1/printer/pcfax_rslt/T1"},
        // A zone is written once in the URL's form: bare, the text after "%" is the zone itself; in brackets it
        // already follows "%25"
        {"T1", "fe80::1%eth0", "ftp://[fe80::1%25eth0]/printer/pcfax_rslt/T1"},
        {"T1", "fe80::1%25", "ftp://[fe80::1%2525]/printer/pcfax_rslt/T1"},
        {"T1", "[fe80::1%25eth0]", "ftp://[fe80::1%25eth0]/printer/pcfax_rslt/T1"},
        {"T1", "[fe80::1%25eth0]:21", "ftp://[fe80::1%25eth0]:21/printer/pcfax_rslt/T1"},
        {"T1", "[fe80::1%eth0]:21", "ftp://[fe80::1%25eth0]:21/printer/pcfax_rslt/T1"},
        // Addresses that would change where the request goes or what it asks
        {"T1", "", ""},
        {"T1", ":21", ""},
        {"T1", "[]:21", ""},
        {"T1", "user:pw@10.0.0.1", ""},
        {"T1", "user@10.0.0.1", ""},
        {"T1", "10.0.0.1/other", ""},
        {"T1", "10.0.0.1?x", ""},
        {"T1", "10.0.0.1#x", ""},
        {"T1", "host\\x", ""},
        {"T1", "host%2Fx", ""},
        {"T1", "host[1]", ""},
        {"T1", "host]", ""},
        {"T1", "host name", ""},
        {"T1", "host\tname", ""},
        {"T1", "host\n", ""},
        {"T1", "host\x7F", ""},
        {"T1", "10.0.0.1:0", ""},
        {"T1", "10.0.0.1:65536", ""},
        {"T1", "10.0.0.1:", ""},
        {"T1", "10.0.0.1:2x", ""},
        {"T1", "10.0.0.1:+21", ""},
        {"T1", "10.0.0.1:21:22", ""},
        {"T1", "host:21:22", ""},
        {"T1", "1.2.3.4::", ""},
        {"T1", "[::1]x", ""},
        {"T1", "[::1]:", ""},
        {"T1", "[::1]:0", ""},
        {"T1", "[::1]]", ""},
        {"T1", "[10.0.0.1]", ""},
        {"T1", "[fe80::1", ""},
        {"T1", "fe80::1%", ""},
        {"T1", "[fe80::1%25]x", ""},
        {"T1", "fe80::1%eth/0", ""},
        {"T1", "fe80::1%eth 0", ""},
        {"T1", "fe80::1%eth0%1", ""},
        {"T1", "[fe80::1%25eth0@x]", ""},
        // Track ids that would name another file or change the request
        {"", "10.0.0.1", ""},
        {".", "10.0.0.1", ""},
        {"..", "10.0.0.1", ""},
        {"../x", "10.0.0.1", ""},
        {"a/b", "10.0.0.1", ""},
        {"a\tb", "10.0.0.1", ""},
        {"a\nb", "10.0.0.1", ""},
        {"a\x7f", "10.0.0.1", ""},
        // Track ids that are one path segment once percent-encoded
        {"a\\b", "10.0.0.1", "ftp://10.0.0.1/printer/pcfax_rslt/a%5Cb"},
        {"a?b", "10.0.0.1", "ftp://10.0.0.1/printer/pcfax_rslt/a%3Fb"},
        {"a#b", "10.0.0.1", "ftp://10.0.0.1/printer/pcfax_rslt/a%23b"},
        {"a%2fb", "10.0.0.1", "ftp://10.0.0.1/printer/pcfax_rslt/a%252fb"},
        {"a;type=d", "10.0.0.1", "ftp://10.0.0.1/printer/pcfax_rslt/a%3Btype%3Dd"},
        {"a b", "10.0.0.1", "ftp://10.0.0.1/printer/pcfax_rslt/a%20b"},
        {"...", "10.0.0.1", "ftp://10.0.0.1/printer/pcfax_rslt/..."},
        {"\xC3\xA9", "10.0.0.1", "ftp://10.0.0.1/printer/pcfax_rslt/%C3%A9"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(JobStatus(c.trackid, c.address, true).getURL(), c.url) << c.trackid << " at " << c.address;
        if (*c.trackid == 'T') {
            EXPECT_EQ(JobStatus::isWatchableAddress(c.address), *c.url != 0) << c.address;
        }
    }
}

TEST(JobStatusURL, TheLiteralCheckTakesZones) {
    for (const char *address : {"::1", "fe80::1", "fe80::1%eth0", "fe80::1%25", "::ffff:10.0.0.1"})
        EXPECT_TRUE(JobStatus::isIPv6Address(address)) << address;
    for (const char *address : {"", "10.0.0.1", "[::1]", "fe80::1%", "fe80::1%a/b", "fe80::zz", "host"})
        EXPECT_FALSE(JobStatus::isIPv6Address(address)) << address;
}

TEST(JobStatusInterval, FiveSixtyOrSixHundredSlices) {
    const StatusInfo unreachable{SendState::sending, "fax_wait_unreachable", 0, 0};
    const StatusInfo sending{};
    const JobStatus without("t", "127.0.0.1", false);
    const JobStatus with("t", "127.0.0.1", true);
    EXPECT_EQ(without.calcIntervalTime(sending), 5u);
    EXPECT_EQ(without.calcIntervalTime(unreachable), 5u);
    EXPECT_EQ(with.calcIntervalTime(sending), 60u);
    EXPECT_EQ(with.calcIntervalTime(StatusInfo::communicationError()), 60u);
    EXPECT_EQ(with.calcIntervalTime(unreachable), 600u);
}

// The accepted readings of one poller, each with the process's slept slices when it arrived.
class Recorder {
public:
    StatusChangeCallback callback() {
        return [this](const std::string &trackid, const StatusInfo &reading) {
            const std::lock_guard<std::mutex> lock(mutex_);
            trackids_.push_back(trackid);
            readings_.push_back(reading);
            slices_.push_back(JobStatus::slicesSlept());
            return true;
        };
    }
    std::vector<StatusInfo> readings() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return readings_;
    }
    std::vector<uint64_t> slices() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return slices_;
    }
    std::vector<std::string> trackids() const {
        const std::lock_guard<std::mutex> lock(mutex_);
        return trackids_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> trackids_;
    std::vector<StatusInfo> readings_;
    std::vector<uint64_t> slices_;
};

class JobStatusPolling : public ::testing::Test {
protected:
    testsupport::ScopedRoot root;
    std::string settings = testsupport::writeNotifierSettings();
    testsupport::DeviceSimulator device{settings};
    Recorder recorder;

    // Runs a poller over the script until its thread ends by itself.
    void runToTheEnd(const std::string &trackid, const std::vector<DeviceStep> &script, bool hasDestinations = false) {
        device.script(trackid, script);
        JobStatus status(trackid, device.address(), hasDestinations);
        ASSERT_TRUE(status.recieveStatusChange(recorder.callback()));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !status.isPolling(); }, 60000));
    }
};

const StatusInfo sendingPage1{SendState::sending, "", 9, 1};
const StatusInfo pending{SendState::pending, "print_wait_recovery", 9, 1};
const StatusInfo sendingPage2{SendState::sending, "", 9, 2};
const StatusInfo success{SendState::success, "fax_send_complete", 9, 2};

TEST_F(JobStatusPolling, AcceptsEveryChangeUntilAFinalState) {
    runToTheEnd("job1", {DeviceStep::record(0x70, 1, 9), DeviceStep::record(0x70, 1, 9), DeviceStep::record(0x97, 1, 9),
                         DeviceStep::record(0x80, 2, 9), DeviceStep::record(0x00, 2, 9)});
    EXPECT_EQ(recorder.readings(), (std::vector<StatusInfo>{sendingPage1, pending, sendingPage2, success}));
    EXPECT_EQ(recorder.trackids(), std::vector<std::string>(4, "job1"));
    // Watching ended with the final state: no fetch after it.
    EXPECT_EQ(device.transfers("job1").size(), 5u);
}

TEST_F(JobStatusPolling, ACommunicationErrorIsAcceptedAtItsThirdOccurrence) {
    runToTheEnd("three", {DeviceStep::missing(), DeviceStep::bytes(""), DeviceStep::record(0xFF)});
    EXPECT_EQ(recorder.readings(), std::vector<StatusInfo>{StatusInfo::communicationError()});
    EXPECT_EQ(device.transfers("three").size(), 3u);
}

TEST_F(JobStatusPolling, TheErrorCountSpansTheWholeJob) {
    // Failed transfer, a reading, then an empty and a short record: the third failure ends the job.
    runToTheEnd("spread", {DeviceStep::missing(), DeviceStep::record(0x70, 1, 9), DeviceStep::bytes(""),
                           DeviceStep::bytes(testsupport::deviceRecord(0x00, 1, 9, 0, 29)), DeviceStep::record(0x00)});
    EXPECT_EQ(recorder.readings(), (std::vector<StatusInfo>{sendingPage1, StatusInfo::communicationError()}));
    EXPECT_EQ(device.transfers("spread").size(), 4u);
}

// Track ids and addresses that no URL can carry safely end the job at once instead of leaving it "sending".
TEST_F(JobStatusPolling, AJobThatCannotBePolledEndsWithTheCommunicationErrorAtOnce) {
    for (const auto &[trackid, address] : {std::pair<std::string, std::string>{"a/b", device.address()},
                                           {"..", device.address()},
                                           {"ok", "user:pw@" + device.address()}}) {
        Recorder local;
        JobStatus status(trackid, address, true);
        ASSERT_TRUE(status.recieveStatusChange(local.callback())) << trackid;
        ASSERT_TRUE(testsupport::waitUntil([&] { return !status.isPolling(); })) << trackid;
        EXPECT_EQ(local.readings(), std::vector<StatusInfo>{StatusInfo::communicationError()}) << trackid;
    }
    EXPECT_TRUE(device.transfers().empty());
}

TEST_F(JobStatusPolling, ATrackIdWithReservedCharactersIsFetchedPercentEncoded) {
    const std::string trackid = "job 1?#;%\\x";
    runToTheEnd(trackid, {DeviceStep::record(0x00, 2, 9)});
    EXPECT_EQ(recorder.readings(), std::vector<StatusInfo>{success});
    EXPECT_EQ(device.transfers(trackid).size(), 1u);
}

// The owner could not record the change twice (a refused database write): it is offered again until it is taken.
TEST_F(JobStatusPolling, AReadingTheOwnerCouldNotRecordIsOfferedAgain) {
    device.script("retry", {DeviceStep::record(0x00, 2, 9)});
    std::atomic<int> offers{0};
    JobStatus status("retry", device.address(), false);
    ASSERT_TRUE(status.recieveStatusChange([&](const std::string &, const StatusInfo &reading) {
        EXPECT_EQ(reading, success);
        return ++offers >= 3;
    }));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !status.isPolling(); }, 60000));
    EXPECT_EQ(offers.load(), 3);
    EXPECT_EQ(device.transfers("retry").size(), 3u);
}

TEST_F(JobStatusPolling, ADeviceErrorIsAcceptedAtOnce) {
    runToTheEnd("bad", {DeviceStep::record(0x27, 1, 9), DeviceStep::record(0x00)});
    EXPECT_EQ(recorder.readings(), (std::vector<StatusInfo>{{SendState::error, "fax_address_error", 9, 1}}));
    EXPECT_EQ(device.transfers("bad").size(), 1u);
}

TEST_F(JobStatusPolling, WaitsAreCountedInSlices) {
    const struct {
        bool hasDestinations;
        uint64_t afterUnreachable;
        uint64_t afterSending;
    } cases[] = {{false, 5, 5}, {true, 600, 60}};
    for (const auto &c : cases) {
        Recorder local;
        const std::string trackid = c.hasDestinations ? "with" : "without";
        device.script(trackid,
                      {DeviceStep::record(0x84, 1, 9), DeviceStep::record(0x70, 1, 9), DeviceStep::record(0x00, 1, 9)});
        JobStatus status(trackid, device.address(), c.hasDestinations);
        ASSERT_TRUE(status.recieveStatusChange(local.callback()));
        ASSERT_TRUE(testsupport::waitUntil([&] { return !status.isPolling(); }, 60000));
        const auto slices = local.slices();
        ASSERT_EQ(slices.size(), 3u) << trackid;
        EXPECT_EQ(slices[1] - slices[0], c.afterUnreachable) << trackid;
        EXPECT_EQ(slices[2] - slices[1], c.afterSending) << trackid;
    }
}

TEST_F(JobStatusPolling, StartsOnceAndNotAfterAFinalState) {
    device.script("once", {DeviceStep::record(0x70, 1, 9), DeviceStep::record(0x00, 1, 9)});
    JobStatus status("once", device.address(), false);
    ASSERT_TRUE(status.recieveStatusChange(recorder.callback()));
    EXPECT_FALSE(status.recieveStatusChange(recorder.callback()));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !status.isPolling(); }));
    EXPECT_TRUE(status.recieveStatusChange(recorder.callback()));
    EXPECT_EQ(recorder.readings().size(), 2u);
}

TEST_F(JobStatusPolling, ADestroyedPollerStopsFetching) {
    device.script("stop", {DeviceStep::record(0x70, 1, 9)});
    {
        JobStatus status("stop", device.address(), true);
        ASSERT_TRUE(status.recieveStatusChange(recorder.callback()));
        ASSERT_TRUE(device.waitForTransfers("stop", 1));
        ASSERT_TRUE(testsupport::waitUntil([&] { return recorder.readings().size() == 1; }));
    }
    EXPECT_EQ(device.transfers("stop").size(), 1u);
}

TEST(JobStatusIPv6, AJobOnTheIPv6LoopbackIsFetched) {
    testsupport::ScopedRoot root;
    const std::string settings = testsupport::writeNotifierSettings();
    testsupport::DeviceSimulator device(settings, "::1");
    ASSERT_EQ(device.address().substr(0, 5), "[::1]");
    device.script("v6", {DeviceStep::record(0x00, 3, 4)});
    Recorder recorder;
    JobStatus status("v6", device.address(), false);
    EXPECT_EQ(status.getURL(), "ftp://" + device.address() + "/printer/pcfax_rslt/v6");
    ASSERT_TRUE(status.recieveStatusChange(recorder.callback()));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !status.isPolling(); }));
    EXPECT_EQ(recorder.readings(), (std::vector<StatusInfo>{{SendState::success, "fax_send_complete", 4, 3}}));
}

} // namespace
