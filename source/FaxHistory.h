// The history of one printer as the programs see it: stores new jobs and keeps the jobs being watched, one per
// track id.
#pragma once

#include "source/FaxHistoryStorage.h"
#include "source/Job.h"
#include "source/JobInfo.h"
#include "source/JobInfoChangeCallback.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FaxHistory {
public:
    FaxHistory(const std::string &printerName, std::shared_ptr<FaxHistoryStorage> storage);
    // Stops and joins the polling threads one job after another.
    virtual ~FaxHistory();
    FaxHistory(const FaxHistory &) = delete;
    FaxHistory &operator=(const FaxHistory &) = delete;

    // Stores the job and, when it names a device and a track id that can be watched, starts watching it.
    bool addJob(const JobInfo &jobInfo, JobInfoChangeCallback callback);
    // Watches a stored, unfinished job again.
    bool updateJob(const std::string &trackid, JobInfoChangeCallback callback);
    bool existActiveJob() const;

    // The jobs of that Windows logon name; none for "". No list when the history cannot be read.
    std::optional<std::vector<JobInfo>> getHistory(const std::string &userName);
    // Every stored job, of every user; no list when the history cannot be read.
    std::optional<std::vector<JobInfo>> getAllHistory();
    // Stops the watched jobs, then deletes every stored job and its image; true when the deletion was committed.
    bool deleteHistory();
    // Prunes the history to the number of jobs the options keep.
    bool deleteOldHistory();
    // Exports every stored job as folder + "/FaxHistory/History.csv" with copies of the kept images.
    bool backupHistory(const std::string &folder);

private:
    void watch(const std::string &trackid, const JobInfo &jobInfo, JobInfoChangeCallback callback);

    std::string printerName;
    std::shared_ptr<FaxHistoryStorage> storage;
    std::map<std::string, Job> jobs;
};
