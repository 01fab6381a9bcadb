#include "source/Job.h"

#include "common/FaxHistoryConstants.h"
#include "common/TraceScope.h"
#include "source/FaxHistoryStorage.h"

namespace {

std::string member(const FieldMap &fields, std::string_view name) {
    const auto found = fields.find(std::string(name));
    return found == fields.end() ? std::string() : found->second;
}

} // namespace

Job::Job(const std::string &printerName, const JobInfo &jobInfo)
    : printerName(printerName), jobInfo(jobInfo), notification(member(jobInfo.jobinfo, fhc::notification)),
      jobStatus(std::make_unique<JobStatus>(member(jobInfo.jobinfo, fhc::trackid),
                                            member(jobInfo.jobinfo, fhc::ipaddress), !jobInfo.destinations.empty())) {
    TRACE_FUNCTION("Job::Job");
}

Job::Job(Job &&other) noexcept
    : printerName(std::move(other.printerName)), jobInfo(std::move(other.jobInfo)),
      notification(std::move(other.notification)), jobStatus(std::move(other.jobStatus)) {
    TRACE_FUNCTION("Job::Job");
}

Job::~Job() {
    TRACE_FUNCTION("Job::~Job");
    // The polling thread uses the other members until it has been joined.
    jobStatus.reset();
}

bool Job::recieveJobInfoChange(JobInfoChangeCallback callback) {
    TRACE_FUNCTION("Job::recieveJobInfoChange");
    if (!jobStatus)
        return false;
    return jobStatus->recieveStatusChange(
        [this, callback = std::move(callback)](const std::string &trackid, const StatusInfo &reading) {
            return onStatusChange(callback, trackid, reading);
        });
}

bool Job::isActive() const {
    TRACE_FUNCTION("Job::isActive");
    {
        const std::lock_guard<std::recursive_mutex> lock(mutex);
        const std::string status = member(jobInfo.jobinfo, fhc::status);
        if (status == fhc::statusError || status == fhc::statusSuccess)
            return false;
    }
    // A poller that has ended will not record anything more.
    return jobStatus && jobStatus->isPolling();
}

FieldMap Job::convertStatusInfo(const StatusInfo &reading) {
    TRACE_FUNCTION("Job::convertStatusInfo");
    FieldMap change;
    change[std::string(fhc::status)] = std::string(sendStateWord(reading.status));
    change[std::string(fhc::statusdetail)] = reading.statusdetail;
    if (reading.pagenumber != 0)
        change[std::string(fhc::pagenumber)] = std::to_string(reading.pagenumber);
    if (reading.documentnumber != 0)
        change[std::string(fhc::documentnumber)] = std::to_string(reading.documentnumber);
    return change;
}

void Job::updateJobInfo(const FieldMap &change) {
    TRACE_FUNCTION("Job::updateJobInfo");
    const std::lock_guard<std::recursive_mutex> lock(mutex);
    for (const auto &[name, value] : change)
        jobInfo.jobinfo[name] = value;
}

bool Job::isSameStatus(const FieldMap &change) const {
    TRACE_FUNCTION("Job::isSameStatus");
    const std::lock_guard<std::recursive_mutex> lock(mutex);
    const auto recorded = jobInfo.jobinfo.find(std::string(fhc::status));
    const auto changed = change.find(std::string(fhc::status));
    return recorded != jobInfo.jobinfo.end() && changed != change.end() && recorded->second == changed->second;
}

bool Job::onStatusChange(const JobInfoChangeCallback &callback, const std::string &trackid, const StatusInfo &reading) {
    TRACE_FUNCTION("Job::onStatusChange");
    try {
        const FieldMap change = convertStatusInfo(reading);
        {
            // A connection of this thread's own, for this event only.
            const std::unique_ptr<FaxHistoryStorage> storage = FaxHistoryStorage::create(printerName);
            if (!storage || !storage->updateJob(trackid, change)) {
                TRACE_ERROR_IN(
                    "Job::onStatusChange",
                    ("The history refused the status change of " + trackid + "; it is offered again.").c_str());
                return false;
            }
        }
        if (!isSameStatus(change) && isNotified(reading.status) && callback)
            callback(trackid, change);
        updateJobInfo(change);
        return true;
    } catch (...) {
        TRACE_UNKNOWN_EXCEPTION("Job::onStatusChange");
        return false;
    }
}

bool Job::isNotified(SendState state) const {
    if (notification == fhc::notificationAll)
        return state != SendState::sending;
    if (notification == fhc::notificationErrorOnly)
        return state == SendState::pending || state == SendState::error;
    return false;
}
