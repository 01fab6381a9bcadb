// Watches one sent job on the device: a thread of its own fetches the job's result record by FTP, turns it into a
// reading and hands every accepted change to its owner.
#pragma once

#include "platform/WorkerThread.h"
#include "source/StatusInfo.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Called on the polling thread with (track id, accepted reading); false when the reading could not be recorded, so
// the poller keeps its previous reading and offers the change again at its next fetch.
using StatusChangeCallback = std::function<bool(const std::string &, const StatusInfo &)>;

class JobStatus {
public:
    JobStatus(const std::string &trackid, const std::string &ipaddress, bool hasDestinations);
    virtual ~JobStatus();
    JobStatus(const JobStatus &) = delete;
    JobStatus &operator=(const JobStatus &) = delete;

    // Starts the polling thread; true when it was started or the state is already final, false when a thread was
    // started before. A job whose record cannot be named gets the communication-error reading at once.
    bool recieveStatusChange(StatusChangeCallback callback);
    void interrupt();
    // True from the start of the polling thread until it has ended.
    bool isPolling() const;

    // Track ids and device addresses that can name the job's record only: a track id that is not empty, "." or ".."
    // and holds no "/" or control character (it is percent-encoded into one path segment); an address whose host is
    // not empty and holds no "/ ? # @ \ % [ ]", white space or control character (a name or an IPv4 literal), or
    // is an IPv6 literal with an optional zone, bare or in brackets; all but a bare IPv6 literal optionally followed
    // by ":" and a port from 1 to 65535.
    static bool isWatchableTrackId(const std::string &trackid);
    static bool isWatchableAddress(const std::string &address);
    // An IPv6 literal, optionally with its zone after "%" ("fe80::1%eth0").
    static bool isIPv6Address(const std::string &address);

    const std::string &getURL() const { return url; }
    StatusInfo convertStatus(const std::vector<uint8_t> &bytes) const;
    unsigned calcIntervalTime(const StatusInfo &reading) const;

    // Sleep slices the polling threads of this process have slept, for counting waits.
    static uint64_t slicesSlept();

private:
    void initURL();
    void pollStatus(StatusChangeCallback callback);
    // What a fetch gave: a reading, or none because the poller was stopped before its transfer began, or none
    // because this process can make no transfer at all.
    enum class Fetch { reading, stopped, impossible };
    StatusInfo getFaxSendResult(Fetch &fetch) const;
    void updateErrorRetryCount(const StatusInfo &reading);
    bool updateStatus(const StatusInfo &reading, const StatusChangeCallback &callback);
    bool isFinalNow() const;
    void sleepSlices(unsigned count);

    std::string trackid;
    std::string ipaddress;
    std::string url;
    StatusInfo current;
    std::atomic<bool> interrupted{false};
    bool hasDestinations;
    int errorRetryCount = 3;
    mutable std::recursive_mutex mutex;
    platform::WorkerThread thread;
    std::atomic<bool> finished{false};
    // Wakes a sleeping polling thread as soon as it is interrupted.
    std::mutex sleepMutex;
    std::condition_variable wakeUp;
};
