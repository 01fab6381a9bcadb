// Stands in for an ETW real-time trace session (StartTrace, EnableTrace, a real-time consumer): it enables every
// provider of one control GUID that runs as this user (every user's, for root), those running now and those that
// start later, receives their records until it is stopped, and then disables them.
#pragma once

#include "platform/Guid.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace platform {

struct TraceRecord {
    uint32_t messageFlags = 0;
    Guid messageGuid{};
    uint16_t messageNumber = 0;
    uint32_t sequence = 0;
    pid_t pid = 0;
    pid_t tid = 0;
    uint64_t timeNs = 0;        // since the epoch
    std::string_view arguments; // as the provider passed them, one after another
};

class TraceConsumer {
public:
    virtual ~TraceConsumer() = default;
    virtual void providerEnabled(pid_t) {}
    virtual void providerEnded(pid_t) {}
    virtual void record(const TraceRecord &record) = 0;
};

class TraceSession {
public:
    TraceSession(const Guid &controlGuid, uint8_t level, uint32_t flags);
    ~TraceSession();
    TraceSession(const TraceSession &) = delete;
    TraceSession &operator=(const TraceSession &) = delete;

    // Opens the session in the trace folder and reaches the providers running now; false when it cannot.
    bool start();
    // Hands records to consumer until stop is requested, then disables every provider it enabled.
    void run(TraceConsumer &consumer);
    // Safe from a signal handler.
    void requestStop();
    const std::string &folder() const { return folder_; }

private:
    struct Link {
        int fd = -1;
        pid_t pid = 0;
        bool enabled = false;
    };

    bool peerAllowed(int fd, pid_t &pid) const;
    void addLink(int fd);
    bool serviceLink(Link &link, TraceConsumer &consumer);
    void deliverRecord(size_t size, TraceConsumer &consumer) const;
    void close();

    Guid controlGuid_;
    uint8_t level_;
    uint32_t flags_;
    std::string folder_;
    std::string path_;
    int listener_ = -1;
    int wake_ = -1;
    std::vector<Link> links_;
    std::vector<char> buffer_;
};

} // namespace platform
