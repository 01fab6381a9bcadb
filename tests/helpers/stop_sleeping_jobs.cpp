// Watches jobs until every one has stored its first reading and sleeps in its wait, then destroys the history and
// prints how many sleep slices the polling threads completed while it did.
//   stop_sleeping_jobs PRINTER ADDRESS COUNT   (VR500_ROOT names the printer store and the notifier settings)
// Exit code 0 when every job was stored and seen sleeping, 1 otherwise.
#include "source/FaxHistoryFactory.h"
#include "source/FaxHistoryStorage.h"
#include "source/JobStatus.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

std::string trackidOf(int n) {
    return "sleeper" + std::to_string(n);
}

// The first reading is stored just before the poller goes to sleep; a stop in between ends the sleep as well.
bool storedFirstReading(FaxHistoryStorage &storage, const std::string &trackid) {
    const auto jobs = storage.getHistory("trackid", trackid).value_or(std::vector<JobInfo>());
    return jobs.size() == 1 && jobs.front().jobinfo.count("statusdetail") &&
           jobs.front().jobinfo.at("statusdetail") == "fax_wait_unreachable";
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4)
        return 2;
    const int count = std::stoi(argv[3]);
    auto history = FaxHistoryFactory::create(argv[1]);
    const auto storage = FaxHistoryStorage::create(argv[1]);
    if (!history || !storage)
        return 1;
    for (int i = 0; i < count; ++i) {
        JobInfo job;
        job.jobinfo = {{"trackid", trackidOf(i)},
                       {"sendtime", "2027-01-01 10:00:00"},
                       {"windowslogonusername", "alice"},
                       {"ipaddress", argv[2]},
                       {"notification", "off"}};
        job.destinations.push_back({{"destination", "0123"}, {"linetype", "g3"}});
        if (!history->addJob(job, {}))
            return 1;
    }
    for (int i = 0; i < count; ++i) {
        int tries = 0;
        while (!storedFirstReading(*storage, trackidOf(i))) {
            if (++tries > 6000)
                return 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    const uint64_t before = JobStatus::slicesSlept();
    history.reset();
    std::printf("%llu\n", static_cast<unsigned long long>(JobStatus::slicesSlept() - before));
    return 0;
}
