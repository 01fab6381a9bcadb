// Start-up costs of the tray notifier as real processes: the time from starting vr500zkn with an "addjob" until its
// job's row is committed, and the time a forwarding start takes to end. Every iteration also starts a trivial
// program that opens the same database and inserts one row, so each figure stands beside its baseline of the same
// run and conditions; the counters and the summary at the end give both medians and their ratio.
#include "bench/Statistics.h"
#include "tests/DeviceSimulator.h"
#include "tests/FaxPrinter.h"
#include "tests/JobDocument.h"
#include "tests/SessionBus.h"
#include "tests/TestSupport.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using benchsupport::mean;
using benchsupport::median;

using namespace testsupport;
using Clock = std::chrono::steady_clock;

constexpr const char *printerName = "Bench Fax";
constexpr int SENDING = 0x70;
constexpr int COMPLETE = 0x00;
constexpr int iterations = 40;
constexpr int processLimitMs = 10000;
// Short ticks, so a notifier ends soon after its work and the first instance drains its mailslot often.
constexpr const char *timeSlice = "VR500_TIME_SLICE_MS=10";

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string numbered(const char *prefix, long n) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%ld", prefix, n);
    return text;
}

// Waits for a child's end without polling its state; a child past the limit is killed. Returns its exit code, or
// -1 when it had to be killed.
int finish(pid_t pid, int limitMs = processLimitMs) {
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    bool ended = handle < 0; // without a handle, the blocking wait below is the only way
    if (handle >= 0) {
        pollfd entry{handle, POLLIN, 0};
        ended = ::poll(&entry, 1, limitMs) == 1;
        ::close(handle);
    }
    if (!ended)
        ::kill(pid, SIGKILL);
    const int code = waitProcess(pid);
    return ended ? code : -1;
}

std::string addJobDocument(const std::string &trackid, const std::string &address) {
    const FieldMap job{{"trackid", trackid},
                       {"sendtime", "2027/01/01 10:00:00"},
                       {"jobname", "report-" + trackid + ".pdf"},
                       {"userid", "u42"},
                       {"windowslogonusername", "alice"},
                       {"ipaddress", address},
                       {"coverletterprint", "off"},
                       {"notification", "off"}};
    const FieldMap destination{
        {"destination", "+81 3 1234 5678"}, {"linetype", "g3"}, {"to_contact", "Contact"}, {"to_company", "Company"}};
    return commandDocument("addjob", printerName, job, {destination});
}

// One machine per benchmark: a private root with a printer, a session bus with a notification service, a device.
class NotifierWorld {
public:
    NotifierWorld() : settings(writeNotifierSettings()) {
        const auto added = runProcess(
            {binaryPath("vr500printer"), "add", printerName, "--driver", "VR500 Fax Driver", "--folder", "BenchFax"});
        if (added.exitCode != 0)
            throw std::runtime_error("vr500printer add failed: " + added.output);
        device = std::make_unique<DeviceSimulator>(settings);
    }

    pid_t startNotifier(const std::string &document) const {
        return spawnProcess({binaryPath("vr500zkn"), document}, {}, {bus.environment(), timeSlice});
    }

    // The first start creates the database; it is not measured.
    void createDatabase() const {
        device->script("warm", {DeviceStep::record(COMPLETE)});
        if (finish(startNotifier(addJobDocument("warm", device->address()))) != 0)
            throw std::runtime_error("the first notifier did not end cleanly");
    }

    // Start to exit of the trivial program that inserts one row into the same database.
    double baseline(const std::string &trackid) const {
        const auto begin = Clock::now();
        const int code = finish(spawnProcess({binaryPath("sqlite_insert_one"), database(), trackid}));
        const double elapsed = secondsSince(begin);
        if (code != 0)
            throw std::runtime_error("sqlite_insert_one failed with " + std::to_string(code));
        return elapsed;
    }

    std::string database() const { return historyDatabasePath(printerName); }

    ScopedRoot root;
    SessionBus bus;
    NotificationRecorder recorder{bus};
    std::string settings;
    std::unique_ptr<DeviceSimulator> device;
};

// Sees a job's row as soon as it is committed. It reads only after the database's journal is deleted (the commit
// of a rollback journal), so its own read locks never hold up the writer it measures; a slow timer is the fallback.
class RowWatcher {
public:
    explicit RowWatcher(const std::string &database) {
        notify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        const std::string folder = database.substr(0, database.rfind('/'));
        if (notify_ < 0 || ::inotify_add_watch(notify_, folder.c_str(), IN_DELETE) < 0)
            throw std::runtime_error("cannot watch " + folder);
        if (sqlite3_open_v2(database.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
            sqlite3_prepare_v2(db_, "SELECT COUNT(*) FROM jobHistory WHERE trackid GLOB ?1", -1, &count_, nullptr) !=
                SQLITE_OK)
            throw std::runtime_error("cannot read " + database);
    }
    ~RowWatcher() {
        sqlite3_finalize(count_);
        sqlite3_close(db_);
        if (notify_ >= 0)
            ::close(notify_);
    }
    RowWatcher(const RowWatcher &) = delete;
    RowWatcher &operator=(const RowWatcher &) = delete;

    // False when the limit passes first.
    bool waitFor(const std::string &trackid, int limitMs = processLimitMs) {
        const auto begin = Clock::now();
        bool timedOut = false;
        int found = 0;
        while ((found = rows(trackid)) == 0) {
            if (secondsSince(begin) * 1000 > limitMs)
                return false;
            pollfd entry{notify_, POLLIN, 0};
            timedOut = ::poll(&entry, 1, fallbackMs) == 0;
            drainEvents();
        }
        if (timedOut)
            ++seenLate;
        return found > 0;
    }

    // Rows whose track id matches a GLOB pattern, or -1 on an error. The journal goes just before the writer's
    // lock, so a read that finds the lock still held tries again at once.
    int rows(const std::string &pattern) {
        sqlite3_bind_text(count_, 1, pattern.c_str(), -1, SQLITE_TRANSIENT);
        int step = SQLITE_BUSY;
        for (const auto begin = Clock::now(); secondsSince(begin) * 1000 < processLimitMs; ::usleep(50)) {
            step = sqlite3_step(count_);
            if (step != SQLITE_BUSY && step != SQLITE_LOCKED)
                break;
            sqlite3_reset(count_);
        }
        const int found = step == SQLITE_ROW ? sqlite3_column_int(count_, 0) : -1;
        sqlite3_reset(count_);
        return found;
    }

    // Rows first seen by the fallback timer instead of a commit: their figures are late by up to its period.
    long seenLate = 0;

private:
    static constexpr int fallbackMs = 100;

    void drainEvents() const {
        char buffer[4096];
        while (::read(notify_, buffer, sizeof buffer) > 0) {
        }
    }

    int notify_ = -1;
    sqlite3 *db_ = nullptr;
    sqlite3_stmt *count_ = nullptr;
};

struct Figure {
    std::string name;
    std::vector<double> notifier;
    std::vector<double> baseline;
};

std::vector<Figure> &figures() {
    static std::vector<Figure> all;
    return all;
}

void report(benchmark::State &state, Figure figure) {
    const double notifierMs = median(figure.notifier) * 1000;
    const double baselineMs = median(figure.baseline) * 1000;
    state.counters["zkn_ms"] = notifierMs;
    state.counters["baseline_ms"] = baselineMs;
    state.counters["ratio"] = baselineMs > 0 ? notifierMs / baselineMs : 0;
    figures().push_back(std::move(figure));
}

// A child that is killed if it is still running when the benchmark leaves early.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    ~Child() {
        if (pid_ > 0)
            finish(pid_, 0);
    }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;
    // Leaves an ended child unreaped, so its pid cannot be reused before end().
    bool running() const {
        siginfo_t info{};
        return ::waitid(P_PID, pid_, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
    }
    int end(int limitMs = processLimitMs) { return finish(std::exchange(pid_, -1), limitMs); }

private:
    pid_t pid_;
};

void startToCommit(benchmark::State &state) {
    NotifierWorld world;
    world.createDatabase();
    RowWatcher watcher(world.database());
    Figure figure{"start to commit", {}, {}};
    long n = 0;
    for (auto _ : state) {
        const std::string trackid = numbered("c", ++n);
        world.device->script(trackid, {DeviceStep::record(COMPLETE)});
        const auto begin = Clock::now();
        Child notifier(world.startNotifier(addJobDocument(trackid, world.device->address())));
        const bool committed = watcher.waitFor(trackid);
        const double elapsed = secondsSince(begin);
        state.SetIterationTime(elapsed);
        // Each start must find no instance left, so it waits for the last one's end.
        const int code = notifier.end();
        if (!committed || code != 0) {
            state.SkipWithError(committed ? "the notifier did not end cleanly" : "the job's row never appeared");
            return;
        }
        figure.notifier.push_back(elapsed);
        figure.baseline.push_back(world.baseline(numbered("b", n)));
    }
    state.counters["seen_late"] = static_cast<double>(watcher.seenLate);
    report(state, std::move(figure));
}

void forwardingStart(benchmark::State &state) {
    NotifierWorld world;
    world.createDatabase();
    RowWatcher watcher(world.database());
    // The first instance stays on a job that keeps sending.
    world.device->script("keep", {DeviceStep::record(SENDING)});
    Child first(world.startNotifier(addJobDocument("keep", world.device->address())));
    if (!watcher.waitFor("keep")) {
        state.SkipWithError("the first instance never stored its job");
        return;
    }
    Figure figure{"forwarding start", {}, {}};
    long n = 0;
    for (auto _ : state) {
        const std::string trackid = numbered("f", ++n);
        const auto begin = Clock::now();
        const int code = finish(world.startNotifier(addJobDocument(trackid, "")));
        const double elapsed = secondsSince(begin);
        state.SetIterationTime(elapsed);
        if (code != 0) {
            state.SkipWithError("a forwarding start did not end cleanly");
            return;
        }
        figure.notifier.push_back(elapsed);
        figure.baseline.push_back(world.baseline(numbered("b", n)));
    }
    // Every forwarded job must have been carried out by the first instance, or the figure measured a failure.
    const bool carried = n == 0 || watcher.waitFor(numbered("f", n));
    const int lost = static_cast<int>(n) - watcher.rows("f*");
    const bool stillFirst = first.running();
    world.device->script("keep", {DeviceStep::record(COMPLETE)});
    first.end();
    if (!carried || lost != 0 || !stillFirst) {
        state.SkipWithError(!stillFirst ? "the first instance ended early" : "forwarded jobs were lost");
        return;
    }
    report(state, std::move(figure));
}

// A failure of the world's set-up ends one benchmark, never the program, so every child and folder is cleaned up.
template <void (*body)(benchmark::State &)> void guarded(benchmark::State &state) {
    try {
        body(state);
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
    }
}

void BM_StartToCommit(benchmark::State &state) {
    guarded<startToCommit>(state);
}
void BM_ForwardingStart(benchmark::State &state) {
    guarded<forwardingStart>(state);
}

BENCHMARK(BM_StartToCommit)->UseManualTime()->Iterations(iterations)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ForwardingStart)->UseManualTime()->Iterations(iterations)->Unit(benchmark::kMillisecond);

void printSummary() {
    for (const auto &figure : figures())
        std::printf("%-17s vr500zkn median %7.2f ms (mean %7.2f) | baseline median %6.2f ms (mean %6.2f) | "
                    "ratio %5.2f\n",
                    figure.name.c_str(), median(figure.notifier) * 1000, mean(figure.notifier) * 1000,
                    median(figure.baseline) * 1000, mean(figure.baseline) * 1000,
                    median(figure.notifier) / std::max(median(figure.baseline), 1e-9));
}

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}
