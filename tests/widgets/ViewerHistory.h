// A printer's history in a private VR500_ROOT, filled with jobs and loaded into a view model as the viewer loads it.
#pragma once

#include "source/JobInfo.h"
#include "tests/TestSupport.h"

#include <memory>
#include <string>

class FaxHistoryViewData;

// Stores count finished jobs of alice in one transaction into the printer's existing history, track ids "T00001"
// onwards, each with one destination.
void addFinishedJobs(const std::string &printer, int count);

class ViewerHistory {
public:
    ViewerHistory();

    // One job with a destination: status "success", line "g3".
    static JobInfo makeJob(const std::string &trackid, const std::string &sendtime,
                           const std::string &status = "success");
    void addJob(const JobInfo &job);
    // count finished jobs in one transaction, track ids "T00001" onwards, each with one destination.
    void addJobs(int count);
    // A new view model over the history, loaded.
    std::shared_ptr<FaxHistoryViewData> load();

    const std::string printer = "Widget Fax";
    testsupport::ScopedRoot &root() { return root_; }

private:
    testsupport::ScopedRoot root_;
};
