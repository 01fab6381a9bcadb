// Watches one job to its end as the notifier would, with its trace provider registered.
//   poll_job PRINTER TRACKID ADDRESS   (VR500_ROOT names the printer store and the notifier settings)
// Exit code 0 when the job was stored and is no longer active, 1 otherwise.
#include "common/TraceLog.h"
#include "source/FaxHistoryFactory.h"

#include <chrono>
#include <thread>

int main(int argc, char **argv) {
    if (argc != 4)
        return 2;
    registerTraceProvider();
    int result = 1;
    if (auto history = FaxHistoryFactory::create(argv[1])) {
        JobInfo job;
        job.jobinfo = {{"trackid", argv[2]},
                       {"sendtime", "2027-01-01 10:00:00"},
                       {"windowslogonusername", "alice"},
                       {"ipaddress", argv[3]},
                       {"notification", "all"}};
        if (history->addJob(job, [](const std::string &, const FieldMap &) {})) {
            for (int i = 0; i < 6000 && history->existActiveJob(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            result = history->existActiveJob() ? 1 : 0;
        }
    }
    unregisterTraceProvider();
    return result;
}
