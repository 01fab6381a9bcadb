#include "source/FTP.h"

#include "tests/DeviceSimulator.h"
#include "tests/TestSupport.h"

#include <atomic>
#include <chrono>
#include <curl/curl.h>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

using testsupport::DeviceStep;

namespace {

class FTPTest : public ::testing::Test {
protected:
    testsupport::ScopedRoot root;
    std::string settings = testsupport::writeNotifierSettings();
    testsupport::DeviceSimulator device{settings};

    int fetch(const std::string &trackid, std::vector<uint8_t> &bytes,
              const std::string &password = testsupport::devicePassword) {
        return FTP::getFile(device.url(trackid), testsupport::deviceUser, password, bytes);
    }
};

TEST_F(FTPTest, DownloadsTheResultRecord) {
    device.script("job1", {DeviceStep::record(0x10, 3, 7)});
    std::vector<uint8_t> bytes;
    EXPECT_EQ(fetch("job1", bytes), CURLE_OK);
    const std::string expected = testsupport::deviceRecord(0x10, 3, 7);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), expected);
}

TEST_F(FTPTest, AnswersGiveTheirLibcurlCodes) {
    const struct {
        const char *trackid;
        DeviceStep step;
        int code;
    } cases[] = {
        {"empty", DeviceStep::bytes(""), CURLE_OK},
        {"missing", DeviceStep::missing(), CURLE_REMOTE_FILE_NOT_FOUND},
        {"limit", DeviceStep::zeros(FTP::maxDownloadBytes), CURLE_OK},
        {"overlimit", DeviceStep::zeros(FTP::maxDownloadBytes + 1), CURLE_WRITE_ERROR},
        {"huge", DeviceStep::zeros(4 * 1024 * 1024), CURLE_WRITE_ERROR},
    };
    for (const auto &c : cases) {
        device.script(c.trackid, {c.step});
        std::vector<uint8_t> bytes;
        EXPECT_EQ(fetch(c.trackid, bytes), c.code) << c.trackid;
        EXPECT_LE(bytes.size(), FTP::maxDownloadBytes) << c.trackid;
        if (c.code == CURLE_REMOTE_FILE_NOT_FOUND || std::string(c.trackid) == "empty") {
            EXPECT_TRUE(bytes.empty()) << c.trackid;
        }
    }
}

TEST_F(FTPTest, AWrongPasswordIsRefusedByTheDevice) {
    device.script("job1", {DeviceStep::record(0)});
    std::vector<uint8_t> bytes;
    EXPECT_EQ(fetch("job1", bytes, "wrongpw"), CURLE_LOGIN_DENIED);
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(device.transfers().empty());
}

TEST_F(FTPTest, AStalledDeviceEndsInTheTimeout) {
    device.script("slow", {DeviceStep::stall()});
    std::vector<uint8_t> bytes;
    EXPECT_EQ(fetch("slow", bytes), CURLE_OPERATION_TIMEDOUT);
    EXPECT_TRUE(bytes.empty());
}

// A byte every 200 ms passes the speed limit for ever: only the bound of the whole transfer ends it.
TEST_F(FTPTest, ADrippingDeviceEndsAtTheWholeTransferBound) {
    device.script("drip", {DeviceStep::zeros(10000).dripping(200)});
    std::vector<uint8_t> bytes;
    EXPECT_EQ(fetch("drip", bytes), CURLE_OPERATION_TIMEDOUT);
    EXPECT_LT(bytes.size(), 10000u);
    ASSERT_TRUE(device.waitForTransfers("drip", 1));
    EXPECT_EQ(device.transfers("drip").front().result, "incomplete");
}

TEST_F(FTPTest, NoServerGivesTheConnectError) {
    std::vector<uint8_t> bytes;
    // Port 1 on loopback: nothing listens there in a test machine.
    EXPECT_EQ(FTP::getFile("ftp://127.0.0.1:1/printer/pcfax_rslt/x", "a", "b", bytes), CURLE_COULDNT_CONNECT);
}

TEST_F(FTPTest, ConcurrentDownloadsRunOneAfterAnother) {
    const int threads = 4;
    std::vector<std::thread> workers;
    std::vector<int> codes(threads, -1);
    for (int i = 0; i < threads; ++i) {
        const std::string trackid = "job" + std::to_string(i);
        device.script(trackid, {DeviceStep::record(0).delayed(150)});
        workers.emplace_back([this, trackid, &code = codes[i]] {
            std::vector<uint8_t> bytes;
            code = fetch(trackid, bytes);
        });
    }
    for (auto &w : workers)
        w.join();
    for (int code : codes)
        EXPECT_EQ(code, CURLE_OK);
    const auto transfers = device.transfers();
    ASSERT_EQ(transfers.size(), static_cast<std::size_t>(threads));
    for (std::size_t i = 1; i < transfers.size(); ++i)
        EXPECT_GE(transfers[i].start, transfers[i - 1].end) << "transfers " << i - 1 << " and " << i << " overlap";
}

// A caller stopped while another transfer holds the turn leaves without a transfer; one not stopped still gets its
// turn after it.
TEST_F(FTPTest, AStoppedWaiterLeavesWithoutATransfer) {
    device.script("slow", {DeviceStep::record(0).delayed(400)});
    device.script("stopped", {DeviceStep::record(0)});
    device.script("after", {DeviceStep::record(0)});
    std::thread holder([this] {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(fetch("slow", bytes), CURLE_OK);
    });
    // Long enough for the holder to take the turn; its transfer lasts far longer.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::atomic<bool> stop{false};
    int stoppedCode = -1;
    int afterCode = -1;
    std::thread stopped([&] {
        std::vector<uint8_t> bytes;
        stoppedCode =
            FTP::getFile(device.url("stopped"), testsupport::deviceUser, testsupport::devicePassword, bytes, &stop);
    });
    std::thread after([&] {
        std::vector<uint8_t> bytes;
        afterCode = fetch("after", bytes);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop = true;
    FTP::wakeWaiting(&stop);
    stopped.join();
    EXPECT_EQ(stoppedCode, FTP::stoppedCode);
    // It left while the holder's transfer still ran.
    EXPECT_TRUE(device.transfers("slow").empty());
    holder.join();
    after.join();
    EXPECT_EQ(afterCode, CURLE_OK);
    EXPECT_TRUE(device.transfers("stopped").empty());
    EXPECT_EQ(device.transfers("after").size(), 1u);
}

TEST(FTPWriteCallback, AppendsUpToTheLimitAndRefusesBadArguments) {
    std::vector<uint8_t> bytes;
    char data[8] = {'a', 'b', 'c'};
    EXPECT_EQ(FTP::ftpWriteCallback(nullptr, 1, 3, &bytes), std::numeric_limits<std::size_t>::max());
    EXPECT_EQ(FTP::ftpWriteCallback(data, 1, 3, nullptr), std::numeric_limits<std::size_t>::max());
    EXPECT_EQ(FTP::ftpWriteCallback(data, 1, 0, &bytes), 0u);
    EXPECT_EQ(FTP::ftpWriteCallback(data, 1, 3, &bytes), 3u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abc");

    bytes.assign(FTP::maxDownloadBytes - 2, 0);
    EXPECT_EQ(FTP::ftpWriteCallback(data, 1, 2, &bytes), 2u);
    EXPECT_EQ(bytes.size(), FTP::maxDownloadBytes);
    EXPECT_EQ(FTP::ftpWriteCallback(data, 1, 1, &bytes), 0u);
    EXPECT_EQ(bytes.size(), FTP::maxDownloadBytes);
}

} // namespace
