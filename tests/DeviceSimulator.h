// The fax device's FTP service for tests: tests/fixtures/device_simulator.py as a child process on a free loopback
// port, with a script of answers per track id and a log of every transfer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <json/value.h>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

#include "tests/TestSupport.h"

namespace testsupport {

// Notifier settings every test of a process shares: a process reads them once, so all tests write the same.
inline constexpr const char *deviceUser = "simdevusr";
inline constexpr const char *devicePassword = "simpwrd";
inline constexpr int testSliceMs = 2;
inline constexpr int testFtpTimeoutSeconds = 3;

// Writes those settings to the notifier settings file of the current VR500_ROOT; returns the file's path.
std::string writeNotifierSettings();

// A result record as the device serves it: page count and document number big-endian at 14 and 20, the status
// code at 28 and the sub-status at 29, the rest zero.
std::string deviceRecord(int status, int pages = 0, int document = 0, int substatus = 0, std::size_t length = 30);

// One answer of the device to one transfer.
struct DeviceStep {
    static DeviceStep record(int status, int pages = 0, int document = 0, int substatus = 0);
    static DeviceStep bytes(const std::string &data);
    static DeviceStep zeros(std::size_t count);
    static DeviceStep missing();
    static DeviceStep stall(); // never answers: the client's time-out ends the transfer
    DeviceStep delayed(int ms) const;
    DeviceStep dripping(int ms) const; // one byte every ms milliseconds

    Json::Value json;
};

struct DeviceTransfer {
    std::string trackid;
    int step = -1;      // index into the script, -1 without one
    std::string result; // "sent", "incomplete", "missing", "stall"
    std::size_t bytes = 0;
    int64_t start = 0; // monotonic nanoseconds of the simulator
    int64_t end = 0;
};

class DeviceSimulator {
public:
    // Starts the simulator with the account of the settings file, on host "127.0.0.1" or "::1".
    explicit DeviceSimulator(const std::string &settingsFile, const std::string &host = "127.0.0.1");
    ~DeviceSimulator();
    DeviceSimulator(const DeviceSimulator &) = delete;
    DeviceSimulator &operator=(const DeviceSimulator &) = delete;

    int port() const { return port_; }
    // The device address a job names: "127.0.0.1:port" or "[::1]:port".
    std::string address() const;
    std::string url(const std::string &trackid) const;

    // Replaces the script of one track id; each transfer takes the next step, the last one repeats.
    void script(const std::string &trackid, const std::vector<DeviceStep> &steps);

    // The transfers that have ended, in the order they ended (all, or those of one track id).
    std::vector<DeviceTransfer> transfers() const;
    std::vector<DeviceTransfer> transfers(const std::string &trackid) const;
    bool waitForTransfers(const std::string &trackid, std::size_t count, int limitMs = 20000) const;

private:
    void writeScripts() const;

    TempDir dir_;
    std::string host_;
    pid_t pid_ = -1;
    int port_ = 0;
    std::map<std::string, Json::Value> scripts_;
};

} // namespace testsupport
