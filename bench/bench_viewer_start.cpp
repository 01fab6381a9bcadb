// The viewer's start as a person sees it: from starting vr500zkv on a history of 10 000 finished jobs (none of them
// unfinished, so no notifier starts) to the first paint of its job list that shows rows, which the list traces.
// Every iteration also starts the baseline, a minimal Qt program that reads the same rows with bare sqlite3 into a
// QTableView, to its first paint with rows. Both run in a private Xvfb when it is installed (else offscreen); the
// counters and the summary give both medians and their ratio.
#include "bench/Statistics.h"
#include "common/TraceLog.h"
#include "platform/TraceSession.h"
#include "source/FaxHistoryStorage.h"
#include "tests/FaxPrinter.h"
#include "tests/TestSupport.h"
#include "tests/XServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using benchsupport::median;

using namespace testsupport;

constexpr const char *printer = "Bench Viewer";
constexpr int jobCount = 10000;
constexpr int iterations = 15;
constexpr int processLimitMs = 60000;

uint64_t nowNs() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

// The baseline's time line among whatever Qt may have warned about on the same output.
uint64_t printedTime(const std::string &output) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
            return std::strtoull(line.c_str(), nullptr, 10);
    return 0;
}

std::string userName() {
    const struct passwd *entry = ::getpwuid(::geteuid());
    return entry ? entry->pw_name : "";
}

// The time of each process's first record from the job list's first paint with rows.
class FirstRowsWatcher : public platform::TraceConsumer {
public:
    FirstRowsWatcher() : session_(traceControlGuid, TRACE_LEVEL_INFORMATION, TRACE_FLAG_1) {
        if (!session_.start())
            throw std::runtime_error("no trace session");
        thread_ = std::thread([this] { session_.run(*this); });
    }
    ~FirstRowsWatcher() override {
        session_.requestStop();
        thread_.join();
    }
    void record(const platform::TraceRecord &record) override {
        if (record.arguments.find("JobListView::OnPaint") == std::string_view::npos)
            return;
        std::lock_guard<std::mutex> hold(lock_);
        painted_.emplace(record.pid, record.timeNs);
    }
    // Nanoseconds since the epoch, or 0 when the record did not come within the limit.
    uint64_t waitFor(pid_t pid) {
        uint64_t time = 0;
        waitUntil(
            [&] {
                std::lock_guard<std::mutex> hold(lock_);
                const auto found = painted_.find(pid);
                time = found == painted_.end() ? 0 : found->second;
                return time != 0;
            },
            processLimitMs);
        return time;
    }

private:
    platform::TraceSession session_;
    std::thread thread_;
    std::mutex lock_;
    std::map<pid_t, uint64_t> painted_;
};

struct World {
    World() {
        makeFaxPrinter(printer);
        setSaveOptions(printer, "10000", "history");
        fillHistory();
        if (XServer::missingTools().empty()) {
            x = std::make_unique<XServer>(1280, 1024);
            if (!x->running())
                throw std::runtime_error("Xvfb did not start");
            env = x->environment();
        } else {
            ::chmod(runtime.path().c_str(), 0700);
            env = {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime.path()};
        }
        env.insert(env.end(), {"LC_ALL=en_US.UTF-8", "LANGUAGE="});
    }

    // Finished jobs of this user, one destination each, send times in an order unlike the track ids'.
    void fillHistory() {
        // Creates the database and its tables.
        if (!FaxHistoryStorage::create(printer))
            throw std::runtime_error("no history");
        execSql(historyDatabasePath(printer),
                "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                    std::to_string(jobCount) +
                    ") INSERT INTO jobHistory (trackid, sendtime, jobname, userid, windowslogonusername, ipaddress, "
                    "coverletterprint, sendimagefilename, pagenumber, documentnumber, status, statusdetail) SELECT "
                    "printf('T%05d', i), printf('2026/%02d/%02d %02d:%02d:%02d', 1 + i * 7 % 12, 1 + i % 28, "
                    "i / 3600 % 24, i / 60 % 60, i % 60), printf('report-%d.pdf', i), 'u' || (i % 7), '" +
                    userName() +
                    "', '192.0.2.10', 'off', '', 1 + i % 9, printf('%04d', i), CASE i % 5 WHEN 0 THEN 'error' ELSE "
                    "'success' END, 'fax_send_complete' FROM n; INSERT INTO Destination (trackid, "
                    "windowslogonusername, destination, linetype, to_contact, to_company) SELECT trackid, "
                    "windowslogonusername, '03-5555-' || substr(trackid, 2), 'g3', 'Contact', 'Company' FROM "
                    "jobHistory; COMMIT;");
    }

    // Milliseconds from the start of the viewer to its first paint with rows; negative when it never came.
    double viewer(FirstRowsWatcher &watcher) {
        const uint64_t start = nowNs();
        const pid_t pid = spawnProcess(
            {binaryPath("vr500zkv"), R"({"version": "1.0", "printername": ")" + std::string(printer) + R"("})"}, {},
            env);
        const uint64_t painted = watcher.waitFor(pid);
        ::kill(pid, SIGTERM);
        waitProcess(pid);
        return painted ? static_cast<double>(painted - start) / 1e6 : -1;
    }

    double baseline() {
        TempDir dir;
        const std::string output = dir.path() + "/painted";
        const uint64_t start = nowNs();
        const pid_t pid = spawnProcess({binaryPath("sqlite_table_view"), historyDatabasePath(printer)}, output, env);
        const bool ended = waitUntil([&] { return ::waitpid(pid, nullptr, WNOHANG) == pid; }, processLimitMs);
        if (!ended) {
            ::kill(pid, SIGKILL);
            waitProcess(pid);
            return -1;
        }
        const uint64_t painted = printedTime(readWholeFile(output));
        return painted > start ? static_cast<double>(painted - start) / 1e6 : -1;
    }

    ScopedRoot root;
    TempDir runtime;
    std::unique_ptr<XServer> x;
    std::vector<std::string> env;
};

struct Figure {
    std::string display;
    std::vector<double> viewer;
    std::vector<double> baseline;
};

Figure &figure() {
    static Figure shared;
    return shared;
}

void startToFirstRows(benchmark::State &state) {
    World world;
    FirstRowsWatcher watcher;
    Figure &result = figure();
    result.display = world.x ? "Xvfb" : "offscreen";
    // Once each untimed: the page cache, the font cache and the dynamic loader's first look-ups.
    if (world.viewer(watcher) < 0 || world.baseline() < 0) {
        state.SkipWithError("a first start never painted its rows");
        return;
    }
    bool viewerFirst = true;
    for (auto _ : state) {
        double viewerMs = 0;
        double baselineMs = 0;
        // Alternate, so neither always runs on the caches the other left.
        if (viewerFirst) {
            viewerMs = world.viewer(watcher);
            baselineMs = world.baseline();
        } else {
            baselineMs = world.baseline();
            viewerMs = world.viewer(watcher);
        }
        viewerFirst = !viewerFirst;
        if (viewerMs < 0 || baselineMs < 0) {
            state.SkipWithError(viewerMs < 0 ? "the viewer never painted its rows" : "the baseline never painted");
            return;
        }
        state.SetIterationTime(viewerMs / 1000);
        result.viewer.push_back(viewerMs);
        result.baseline.push_back(baselineMs);
    }
    const double viewerMs = median(result.viewer);
    const double baselineMs = median(result.baseline);
    state.counters["zkv_ms"] = viewerMs;
    state.counters["baseline_ms"] = baselineMs;
    state.counters["ratio"] = baselineMs > 0 ? viewerMs / baselineMs : 0;
    state.SetLabel(result.display);
}

void BM_StartToFirstRows(benchmark::State &state) {
    try {
        startToFirstRows(state);
    } catch (const std::exception &error) {
        state.SkipWithError(error.what());
    }
}

BENCHMARK(BM_StartToFirstRows)->UseManualTime()->Iterations(iterations)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Figure &result = figure();
    if (!result.viewer.empty())
        std::printf("start to first rows (%d jobs, %s): vr500zkv median %.1f ms | baseline median %.1f ms | "
                    "ratio %.2f\n",
                    jobCount, result.display.c_str(), median(result.viewer), median(result.baseline),
                    median(result.viewer) / std::max(median(result.baseline), 1e-9));
    return 0;
}
