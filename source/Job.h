// One watched job: its record, its notification setting and its poller. Each accepted reading is written to the
// printer's history database and, when the notification setting asks for it, handed to the owner's callback.
#pragma once

#include "source/JobInfo.h"
#include "source/JobInfoChangeCallback.h"
#include "source/JobStatus.h"

#include <memory>
#include <mutex>
#include <string>

class Job {
public:
    Job(const std::string &printerName, const JobInfo &jobInfo);
    // Watching starts only on the job in its final place: the polling thread refers back to it.
    Job(Job &&other) noexcept;
    virtual ~Job();
    Job(const Job &) = delete;
    Job &operator=(const Job &) = delete;
    Job &operator=(Job &&) = delete;

    // Starts watching; true when the poller was started or its state is already final.
    bool recieveJobInfoChange(JobInfoChangeCallback callback);
    // Not yet final in the record, and still watched.
    bool isActive() const;

    static FieldMap convertStatusInfo(const StatusInfo &reading);
    void updateJobInfo(const FieldMap &change);
    bool isSameStatus(const FieldMap &change) const;

private:
    // False when the change could not be written to the history: the poller offers it again.
    bool onStatusChange(const JobInfoChangeCallback &callback, const std::string &trackid, const StatusInfo &reading);
    bool isNotified(SendState state) const;

    std::string printerName;
    JobInfo jobInfo;
    std::string notification;
    std::unique_ptr<JobStatus> jobStatus;
    mutable std::recursive_mutex mutex;
};
