/*
 * Runs a D-Bus daemon and a notification service as child processes, each with its files in a
 * temporary folder of its own. The bus must exist first, because the recorder hands its address to
 * the service through the environment. Both constructors return only after the child has shown
 * that it is up, and both destructors end the child and wait for it before the folder is removed.
 * What the service received is read back from its log file.
 */
#include "tests/SessionBus.h"

#include <csignal>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace testsupport {

SessionBus::SessionBus() {
    const std::string output = dir_.path() + "/address";
    // With --nofork the daemon stays the process whose id is kept here, so the destructor signals
    // the right one. The address goes to descriptor 1, which spawnProcess directs into the output
    // file.
    pid_ = spawnProcess({"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"}, output);
    // Waiting for the newline keeps a half-written address from being used. If nothing comes
    // within the time limit, the empty address below throws.
    waitUntil([&] { return readWholeFile(output).find('\n') != std::string::npos; });
    const std::string text = readWholeFile(output);
    address_ = text.substr(0, text.find('\n'));
    if (address_.empty())
        throw std::runtime_error("dbus-daemon gave no address");
}

SessionBus::~SessionBus() {
    // A pid of -1 must not reach kill, where it means every process the caller may signal.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        waitProcess(pid_);
    }
}

void SessionBus::exportToProcess() const {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
}

NotificationRecorder::NotificationRecorder(const SessionBus &bus, const std::string &mode, int closeAfterMs,
                                           bool straySignals) {
    const std::string ready = dir_.path() + "/ready";
    std::vector<std::string> argv = {"/usr/bin/python3",
                                     sourcePath("tests/fixtures/notification_service.py"),
                                     "--log",
                                     dir_.path() + "/log",
                                     "--mode",
                                     mode,
                                     "--close-after",
                                     std::to_string(closeAfterMs),
                                     "--ready-file",
                                     ready};
    if (straySignals)
        argv.push_back("--stray-signals");
    // Only the child gets the private bus address here; this process's environment stays as it is.
    pid_ = spawnProcess(argv, dir_.path() + "/output", {bus.environment()});
    struct stat st {};
    if (!waitUntil([&] { return ::stat(ready.c_str(), &st) == 0; }))
        throw std::runtime_error("notification service did not start: " + readWholeFile(dir_.path() + "/output"));
}

NotificationRecorder::~NotificationRecorder() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        waitProcess(pid_);
    }
}

// Reads the log afresh on each call, so it can be polled while the service runs. Lines that do not
// parse as JSON are skipped, such as one still being written.
std::vector<Json::Value> NotificationRecorder::records() const {
    std::vector<Json::Value> result;
    std::istringstream lines(readWholeFile(dir_.path() + "/log"));
    Json::CharReaderBuilder builder;
    for (std::string line; std::getline(lines, line);) {
        Json::Value value;
        std::string errors;
        std::istringstream in(line);
        if (Json::parseFromStream(builder, in, &value, &errors))
            result.push_back(value);
    }
    return result;
}

std::vector<Json::Value> NotificationRecorder::notifications() const {
    std::vector<Json::Value> result;
    for (const auto &record : records())
        if (record["event"].asString() == "notify")
            result.push_back(record);
    return result;
}

} // namespace testsupport
