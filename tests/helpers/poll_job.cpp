// Watches jobs to their end as the notifier would, with its trace provider registered.
//   poll_job PRINTER TRACKID ADDRESS [TRACKID...]   (VR500_ROOT names the printer store and the notifier settings)
// Every track id is a job on the one device, all watched at once. Exit code 0 when every job was stored and none
// is active any more, 1 otherwise.
#include "common/TraceLog.h"
#include "source/FaxHistoryFactory.h"

#include <chrono>
#include <thread>

int main(int argc, char **argv) {
    if (argc < 4)
        return 2;
    registerTraceProvider();
    int result = 1;
    if (auto history = FaxHistoryFactory::create(argv[1])) {
        bool stored = true;
        for (int i = 2; i < argc; ++i) {
            if (i == 3)
                continue;
            JobInfo job;
            job.jobinfo = {{"trackid", argv[i]},
                           {"sendtime", "2027-01-01 10:00:00"},
                           {"windowslogonusername", "alice"},
                           {"ipaddress", argv[3]},
                           {"notification", "all"}};
            stored = history->addJob(job, [](const std::string &, const FieldMap &) {}) && stored;
        }
        for (int i = 0; i < 6000 && history->existActiveJob(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        result = stored && !history->existActiveJob() ? 0 : 1;
    }
    unregisterTraceProvider();
    return result;
}
