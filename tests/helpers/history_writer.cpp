// Writes jobs into one printer's history in a loop, each stored and then updated twice, as a notifier does.
// Arguments: printer name, track id prefix, number of jobs. Exit code 0 when every write succeeded.
#include "source/FaxHistoryStorage.h"

#include <cstdio>
#include <string>

int main(int argc, char **argv) {
    if (argc != 4)
        return 2;
    const std::string printer = argv[1];
    const std::string prefix = argv[2];
    const int count = std::stoi(argv[3]);
    auto storage = FaxHistoryStorage::create(printer);
    if (!storage)
        return 3;
    int failures = 0;
    for (int i = 0; i < count; ++i) {
        const std::string trackid = prefix + std::to_string(i);
        const std::string user = "user-" + prefix;
        JobInfo job;
        job.jobinfo = {{"trackid", trackid},
                       {"sendtime", "2024" + std::to_string(100000 + i)},
                       {"windowslogonusername", user},
                       {"ipaddress", "127.0.0.1"}};
        job.destinations = {{{"destination", trackid + "-a"}}, {{"destination", trackid + "-b"}}};
        if (!storage->addJob(job))
            ++failures;
        // A status event opens a connection of its own, as a polling thread does.
        auto event = FaxHistoryStorage::create(printer);
        if (!event || !event->updateJob(trackid, {{"status", "sending"}, {"pagenumber", "1"}}))
            ++failures;
        if (!storage->updateJob(trackid, {{"status", "success"}, {"pagenumber", "2"}}))
            ++failures;
    }
    if (failures)
        std::fprintf(stderr, "%d failed writes\n", failures);
    return failures == 0 ? 0 : 1;
}
