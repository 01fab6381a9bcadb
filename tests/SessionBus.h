// A private session bus and a recording notification service on it, for the tray tests.
#pragma once

#include "tests/TestSupport.h"

#include <json/json.h>

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

class SessionBus {
public:
    SessionBus();
    ~SessionBus();
    SessionBus(const SessionBus &) = delete;
    SessionBus &operator=(const SessionBus &) = delete;

    const std::string &address() const { return address_; }
    std::string environment() const { return "DBUS_SESSION_BUS_ADDRESS=" + address_; }
    // Makes this process's own session bus the private one (before the first use of the bus).
    void exportToProcess() const;

private:
    TempDir dir_;
    pid_t pid_ = -1;
    std::string address_;
};

class NotificationRecorder {
public:
    // mode: "expire", "click" or "ignore"
    NotificationRecorder(const SessionBus &bus, const std::string &mode = "expire", int closeAfterMs = 200,
                         bool straySignals = false);
    ~NotificationRecorder();
    NotificationRecorder(const NotificationRecorder &) = delete;
    NotificationRecorder &operator=(const NotificationRecorder &) = delete;

    // Every logged record, in order ("event" is "notify", "closed" or "close_request").
    std::vector<Json::Value> records() const;
    std::vector<Json::Value> notifications() const;

private:
    TempDir dir_;
    pid_t pid_ = -1;
};

} // namespace testsupport
