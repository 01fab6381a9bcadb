// One printer's history used as a notifier of some user uses it, for tests that need a second user or a killed
// writer. Commands (printer name first):
//   store PRINTER TRACKID         stores one job; exit 0 when addJob reports it stored, 1 when not, 3 without history
//   crash PRINTER JOBS            stores JOBS jobs, then dies by SIGKILL inside a large transaction whose pages
//                                 already went into the database file, leaving a hot journal
//   recover PRINTER TRACKID       opens the history, stores one job and prints "jobs N integrity TEXT"
#include "source/FaxHistoryStorage.h"
#include "source/SQLite3Wrapper.h"

#include <csignal>
#include <cstdio>
#include <string>

namespace {

JobInfo job(const std::string &trackid) {
    JobInfo info;
    info.jobinfo = {{"trackid", trackid}, {"sendtime", "20270101" + trackid}, {"windowslogonusername", "probe"}};
    info.destinations = {{{"destination", "0123"}}};
    return info;
}

int store(const std::string &printer, const std::string &trackid) {
    const auto storage = FaxHistoryStorage::create(printer);
    if (!storage)
        return 3;
    return storage->addJob(job(trackid)) ? 0 : 1;
}

int crash(const std::string &printer, int jobs) {
    const auto storage = FaxHistoryStorage::create(printer);
    if (!storage)
        return 3;
    for (int i = 0; i < jobs; ++i) {
        if (!storage->addJob(job("kept" + std::to_string(i))))
            return 1;
    }
    SQLite3Wrapper writer;
    // A cache of a few pages makes SQLite spill changed pages into the file before the commit.
    if (!writer.open(FaxHistoryStorage::getSaveFolderPath(printer) + "FAXHistory.qdb") ||
        !writer.exec("PRAGMA cache_size = 2;") || !writer.begin())
        return 1;
    const std::string filler(2000, 'x');
    for (int i = 0; i < 500; ++i) {
        if (!writer.exec("INSERT INTO jobHistory (trackid, sendtime, jobname) VALUES ('lost" + std::to_string(i) +
                         "', '2027', '" + filler + "');"))
            return 1;
    }
    std::raise(SIGKILL);
    return 1;
}

int recover(const std::string &printer, const std::string &trackid) {
    const auto storage = FaxHistoryStorage::create(printer);
    if (!storage)
        return 3;
    const bool stored = storage->addJob(job(trackid));
    SQLite3Wrapper reader;
    std::string integrity = "none";
    reader.open(FaxHistoryStorage::getSaveFolderPath(printer) + "FAXHistory.qdb");
    reader.getScalar("PRAGMA integrity_check;", integrity);
    std::printf("jobs %zu integrity %s\n", storage->getHistory("", "").value().size(), integrity.c_str());
    return stored ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4)
        return 2;
    const std::string command = argv[1];
    if (command == "store")
        return store(argv[2], argv[3]);
    if (command == "crash")
        return crash(argv[2], std::stoi(argv[3]));
    if (command == "recover")
        return recover(argv[2], argv[3]);
    return 2;
}
