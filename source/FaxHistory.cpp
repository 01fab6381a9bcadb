/*
 * Ties two records of a printer's jobs together: the stored history and a map of watched jobs
 * keyed by track id. A new job is stored first and watched only if storage accepted it; a stored
 * job is read back and watched again only while it has no final status. Both paths end in watch().
 * Queries, pruning and export go straight to storage and leave the map alone, while deleting the
 * history empties the map first.
 */
#include "source/FaxHistory.h"

#include "common/FaxHistoryConstants.h"
#include "common/TraceScope.h"

namespace {

// The pointer leads into the map and holds only while that entry stays; null tells a missing
// member from an empty one.
const std::string *member(const FieldMap &fields, std::string_view name) {
    const auto found = fields.find(std::string(name));
    return found == fields.end() ? nullptr : &found->second;
}

// A job without a status counts as unfinished, so updateJob() watches it again.
bool isFinalStatus(const FieldMap &fields) {
    const std::string *status = member(fields, fhc::status);
    return status && (*status == fhc::statusSuccess || *status == fhc::statusError);
}

} // namespace

FaxHistory::FaxHistory(const std::string &printerName, std::shared_ptr<FaxHistoryStorage> storage)
    : printerName(printerName), storage(std::move(storage)) {
    TRACE_FUNCTION("FaxHistory::FaxHistory");
}

FaxHistory::~FaxHistory() {
    TRACE_FUNCTION("FaxHistory::~FaxHistory");
    while (!jobs.empty())
        jobs.erase(jobs.begin());
    storage.reset();
}

bool FaxHistory::addJob(const JobInfo &jobInfo, JobInfoChangeCallback callback) {
    TRACE_FUNCTION("FaxHistory::addJob");
    try {
        // Storage also answers true when the options keep no jobs, so a job can be watched below
        // without being stored.
        if (!storage->addJob(jobInfo)) {
            TRACE_ERROR_IN("FaxHistory::addJob", "The job could not be stored in the history.");
            return false;
        }
        // Without a device address there is nothing to watch, and storing the job was all that was
        // asked.
        const std::string *ipaddress = member(jobInfo.jobinfo, fhc::ipaddress);
        if (!ipaddress || ipaddress->empty())
            return true;
        const std::string *trackid = member(jobInfo.jobinfo, fhc::trackid);
        if (!trackid)
            return false;
        watch(*trackid, jobInfo, std::move(callback));
        return true;
    } catch (...) {
        TRACE_UNKNOWN_EXCEPTION("FaxHistory::addJob");
        return false;
    }
}

bool FaxHistory::updateJob(const std::string &trackid, JobInfoChangeCallback callback) {
    TRACE_FUNCTION("FaxHistory::updateJob");
    // An empty track id would select every stored job.
    if (trackid.empty())
        return false;
    try {
        const auto read = storage->getHistory(std::string(fhc::trackid), trackid);
        // No row means the job was never stored or has been pruned since.
        if (!read || read->size() != 1)
            return false;
        const std::vector<JobInfo> &stored = *read;
        // The job already watched keeps its callback; the one passed in here is dropped.
        if (jobs.count(trackid) != 0)
            return true;
        const FieldMap &fields = stored.front().jobinfo;
        const std::string *ipaddress = member(fields, fhc::ipaddress);
        if (!ipaddress || ipaddress->empty())
            return true;
        // A finished result stays as it is: watching again could only overwrite it with a later failure.
        if (isFinalStatus(fields))
            return true;
        watch(trackid, stored.front(), std::move(callback));
        return true;
    } catch (...) {
        TRACE_UNKNOWN_EXCEPTION("FaxHistory::updateJob");
        return false;
    }
}

bool FaxHistory::existActiveJob() const {
    TRACE_FUNCTION("FaxHistory::existActiveJob");
    // Finished jobs stay in the map, so its size says nothing about activity and each job has to
    // be asked.
    for (const auto &[trackid, job] : jobs)
        if (job.isActive())
            return true;
    return false;
}

void FaxHistory::watch(const std::string &trackid, const JobInfo &jobInfo, JobInfoChangeCallback callback) {
    TRACE_FUNCTION("FaxHistory::watch");
    // A job already watched under this track id stays; the new one is dropped.
    const auto placed = jobs.try_emplace(trackid, Job(printerName, jobInfo)).first;
    // The callback goes to the job now in the map, even when that is the older one.
    placed->second.recieveJobInfoChange(std::move(callback));
}

std::optional<std::vector<JobInfo>> FaxHistory::getHistory(const std::string &userName) {
    TRACE_FUNCTION("FaxHistory::getHistory");
    // An empty value would select every stored job.
    if (userName.empty())
        return std::vector<JobInfo>();
    return storage->getHistory(std::string(fhc::windowslogonusername), userName);
}

std::optional<std::vector<JobInfo>> FaxHistory::getAllHistory() {
    TRACE_FUNCTION("FaxHistory::getAllHistory");
    return storage->getHistory({}, {});
}

bool FaxHistory::deleteHistory() {
    TRACE_FUNCTION("FaxHistory::deleteHistory");
    // Watching ends before the rows go, and it is not taken up again if the deletion fails.
    while (!jobs.empty())
        jobs.erase(jobs.begin());
    return storage->deleteAll();
}

bool FaxHistory::deleteOldHistory() {
    TRACE_FUNCTION("FaxHistory::deleteOldHistory");
    return storage->deleteOld();
}

bool FaxHistory::backupHistory(const std::string &folder) {
    TRACE_FUNCTION("FaxHistory::backupHistory");
    return storage->backup(folder);
}
