// Cost of watching jobs: 1 and 100 watched jobs polling the device simulator over a fixed window, in one run.
// Each run reports the process's threads, the memory the watching added, the CPU time it used (this process only,
// the simulator not counted), the transfers done and how often each job got its poll; the 100-job run also gives
// its ratios to the 1-job run. Time slices are short (VR500_TIME_SLICE_MS, 20 ms unless set), so a poll is due
// every 100 ms; all transfers of the process share one lock, so many jobs stretch each other's intervals.
// Stopping (stop_ms) destroys the jobs one after another, each interrupted only when its own turn comes: a job in its
// transfer finishes it, and a job still queued for the lock is not interrupted yet, so the lock passes to it when the
// job before it is done and it makes its transfer too. A stop can so last one transfer for every queued job.
#include "source/FTP.h"
#include "source/FaxHistory.h"
#include "source/FaxHistoryFactory.h"
#include "source/NotifierSettings.h"
#include "tests/DeviceSimulator.h"
#include "tests/FaxPrinter.h"
#include "tests/TestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto window = std::chrono::seconds(4);

// A value of /proc/self/status, such as "Threads" or "VmRSS" (in KiB).
long processStatus(const std::string &name) {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == name + ":" && status >> value)
            return value;
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval &t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Figures {
    double threads = 0;
    double memoryKiB = 0;
    double cpuMsPerSecond = 0;
    double transfersPerSecond = 0;
};

std::map<int, Figures> figuresByJobs;

// A private root with the printer "Bench" and a device simulator.
struct PollingWorld {
    PollingWorld() { testsupport::makeFaxPrinter("Bench"); }
    testsupport::ScopedRoot root;
    std::string settings = testsupport::writeNotifierSettings();
    testsupport::DeviceSimulator device{settings};
};

void watchJob(FaxHistory &history, const std::string &trackid, const std::string &address, bool withDestination) {
    JobInfo job;
    job.jobinfo = {{"trackid", trackid},
                   {"sendtime", "2027-01-01 10:00:00"},
                   {"windowslogonusername", "bench"},
                   {"ipaddress", address}};
    if (withDestination)
        job.destinations.push_back({{"destination", "0123"}, {"linetype", "g3"}});
    history.addJob(job, {});
}

double stopMs(std::unique_ptr<FaxHistory> &history) {
    const auto start = Clock::now();
    history.reset();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_WatchedJobs(benchmark::State &state) {
    const int jobCount = static_cast<int>(state.range(0));
    PollingWorld world;
    testsupport::DeviceSimulator &device = world.device;
    for (int i = 0; i < jobCount; ++i)
        device.script("job" + std::to_string(i), {testsupport::DeviceStep::record(0x70, 1, 1)});
    // One transfer first, so libcurl's and the trace's first-use costs fall outside the figures.
    std::vector<uint8_t> warmUp;
    FTP::getFile(device.url("job0"), testsupport::deviceUser, testsupport::devicePassword, warmUp);
    const std::size_t transfersBefore = device.transfers().size();
    Figures figures;
    for (auto _ : state) {
        auto history = FaxHistoryFactory::create("Bench");
        const long threadsBefore = processStatus("Threads");
        const long memoryBefore = processStatus("VmRSS");
        const double cpuBefore = cpuSeconds();
        const auto start = Clock::now();
        for (int i = 0; i < jobCount; ++i)
            watchJob(*history, "job" + std::to_string(i), device.address(), false);
        std::this_thread::sleep_until(start + window);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        figures.threads = static_cast<double>(processStatus("Threads") - threadsBefore);
        figures.memoryKiB = static_cast<double>(processStatus("VmRSS") - memoryBefore);
        figures.cpuMsPerSecond = (cpuSeconds() - cpuBefore) * 1000 / seconds;
        figures.transfersPerSecond = static_cast<double>(device.transfers().size() - transfersBefore) / seconds;
        state.counters["stop_ms"] = stopMs(history);
    }
    const double slicesPerPoll = figures.transfersPerSecond > 0 ? jobCount / figures.transfersPerSecond * 1000.0 /
                                                                      NotifierSettings::get().timeSliceMs
                                                                : 0;
    state.counters["threads"] = figures.threads;
    state.counters["memory_KiB"] = figures.memoryKiB;
    state.counters["memory_KiB_per_job"] = figures.memoryKiB / jobCount;
    state.counters["cpu_ms_per_s"] = figures.cpuMsPerSecond;
    state.counters["transfers_per_s"] = figures.transfersPerSecond;
    state.counters["cpu_ms_per_transfer"] =
        figures.transfersPerSecond > 0 ? figures.cpuMsPerSecond / figures.transfersPerSecond : 0;
    state.counters["slices_per_poll"] = slicesPerPoll;
    figuresByJobs[jobCount] = figures;
    const auto single = figuresByJobs.find(1);
    if (jobCount != 1 && single != figuresByJobs.end()) {
        const auto ratio = [](double many, double one) { return one > 0 ? many / one : 0; };
        state.counters["threads_vs_1"] = ratio(figures.threads, single->second.threads);
        state.counters["memory_vs_1"] = ratio(figures.memoryKiB, single->second.memoryKiB);
        state.counters["cpu_vs_1"] = ratio(figures.cpuMsPerSecond, single->second.cpuMsPerSecond);
        state.counters["transfers_vs_1"] = ratio(figures.transfersPerSecond, single->second.transfersPerSecond);
    }
}

// Stopping jobs that all sleep: each has stored the device's "unreachable" reading and waits its 600 slices, so
// stop_ms is the history's destruction alone, without a transfer in progress or queued.
void BM_StopSleepingJobs(benchmark::State &state) {
    const int jobCount = static_cast<int>(state.range(0));
    PollingWorld world;
    testsupport::DeviceSimulator &device = world.device;
    const std::string database = testsupport::historyDatabasePath("Bench");
    const std::string sleeping = "SELECT COUNT(*) FROM jobHistory WHERE statusdetail = 'fax_wait_unreachable';";
    for (int i = 0; i < jobCount; ++i)
        device.script("sleeper" + std::to_string(i), {testsupport::DeviceStep::record(0x84, 1, 1)});
    for (auto _ : state) {
        auto history = FaxHistoryFactory::create("Bench");
        // With a destination, the "unreachable" reading is followed by a wait of 600 slices.
        for (int i = 0; i < jobCount; ++i)
            watchJob(*history, "sleeper" + std::to_string(i), device.address(), true);
        if (!testsupport::waitUntil(
                [&] {
                    return testsupport::querySql(database, sleeping) ==
                           std::vector<std::vector<std::string>>{{std::to_string(jobCount)}};
                },
                60000)) {
            state.SkipWithError("the jobs never all slept");
            return;
        }
        state.counters["stop_ms"] = stopMs(history);
    }
}

BENCHMARK(BM_WatchedJobs)->Arg(1)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_StopSleepingJobs)->Arg(100)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    // Before anything reads the settings: they are read once per process.
    ::setenv("VR500_TIME_SLICE_MS", "20", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
