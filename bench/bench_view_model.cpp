// The viewer's view model on 10 000 stored jobs, each beside a baseline in the same run: one keystroke of the
// search (filter by a column and sort) against the same comparisons on flat vectors of the same UTF-16 texts, and
// a full load against the store's own getHistory. The counters give both averages and their ratio.
#include "common/StringUtility.h"
#include "source/FaxHistoryFactory.h"
#include "source/FaxHistoryStorage.h"
#include "tests/FaxPrinter.h"
#include "tests/TestSupport.h"
#include "viewer/FaxHistoryViewData.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int jobCount = 10000;
const std::string printer = "Bench View";

std::string numbered(const char *format, long n) {
    char text[64];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// A history of finished jobs only, so a load starts no notifier; send times in shuffled order.
struct History {
    History() {
        testsupport::makeFaxPrinter(printer);
        testsupport::setSaveOptions(printer, "10000", "history");
        storage = FaxHistoryStorage::create(printer);
        std::vector<long> times(jobCount);
        for (long i = 0; i < jobCount; ++i)
            times[static_cast<size_t>(i)] = i;
        std::shuffle(times.begin(), times.end(), std::mt19937(7));
        std::string sql = "BEGIN;";
        for (long i = 0; i < jobCount; ++i) {
            const std::string trackid = numbered("job%06ld", i);
            const std::string jobname = numbered(i % 2 ? "invoice %04ld.pdf" : "report %04ld.pdf", i % 1000);
            sql += "INSERT INTO jobHistory (trackid,sendtime,jobname,userid,windowslogonusername,ipaddress,"
                   "coverletterprint,pagenumber,documentnumber,status,statusdetail) VALUES ('" +
                   trackid + "','" + numbered("2024%010ld", times[static_cast<size_t>(i)]) + "','" + jobname +
                   "','u1','alice','192.0.2.10','off','" + std::to_string(i % 30) + "','" + std::to_string(i) + "','" +
                   (i % 7 ? "success" : "error") + "','fax_send_complete');";
            sql += "INSERT INTO Destination (trackid,windowslogonusername,destination,linetype,to_contact,to_company) "
                   "VALUES ('" +
                   trackid + "','alice','" + numbered("+81 3 %08ld", i) + "','g3','Contact','Company');";
        }
        testsupport::execSql(testsupport::historyDatabasePath(printer), sql + "COMMIT;");
        view = std::make_unique<FaxHistoryViewData>(printer, FaxHistoryFactory::create(printer));
        view->getHistory();
    }
    testsupport::ScopedRoot root;
    std::unique_ptr<FaxHistoryStorage> storage;
    std::unique_ptr<FaxHistoryViewData> view;
};

History &history() {
    static History shared;
    return shared;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Sums and fastest times of both parts; the fastest pair says most on a busy machine.
struct Times {
    void add(double view, double baseline) {
        viewSum += view;
        baselineSum += baseline;
        viewMin = std::min(viewMin, view);
        baselineMin = std::min(baselineMin, baseline);
    }
    double viewSum = 0;
    double baselineSum = 0;
    double viewMin = 1e9;
    double baselineMin = 1e9;
};

void report(benchmark::State &state, const Times &times) {
    const double iterations = static_cast<double>(state.iterations());
    state.counters["view_ms"] = times.viewSum * 1000 / iterations;
    state.counters["baseline_ms"] = times.baselineSum * 1000 / iterations;
    state.counters["ratio"] = times.baselineSum > 0 ? times.viewSum / times.baselineSum : 0;
    state.counters["min_ratio"] = times.baselineMin > 0 ? times.viewMin / times.baselineMin : 0;
}

// The same texts as the rows hold, in the same (stored) order, one flat vector per column, filtered and sorted as
// the view model does.
struct FlatColumns {
    explicit FlatColumns(FaxHistoryStorage &storage) {
        const std::vector<JobInfo> jobs = storage.getHistory("", "").value();
        for (const JobInfo &job : jobs) {
            jobnames.push_back(fromUtf8(job.jobinfo.at("jobname")));
            sendtimes.push_back(fromUtf8(job.jobinfo.at("sendtime")));
        }
    }
    size_t search(const std::u16string &text) {
        shown.clear();
        for (size_t i = 0; i < jobnames.size(); ++i)
            if (jobnames[i].find(text) != std::u16string::npos)
                shown.push_back(i);
        std::sort(shown.begin(), shown.end(), [this](size_t a, size_t b) { return sendtimes[b] < sendtimes[a]; });
        return shown.size();
    }
    std::vector<std::u16string> jobnames;
    std::vector<std::u16string> sendtimes;
    std::vector<size_t> shown;
};

void BM_SearchKeystroke(benchmark::State &state) {
    FaxHistoryViewData &view = *history().view;
    view.setFilterText(u"");
    view.setFilterCategory(u"jobname");
    FlatColumns flat(*history().storage);
    const std::u16string texts[] = {u"invoice", u"report"};
    Times times;
    size_t n = 0;
    for (auto _ : state) {
        const std::u16string &text = texts[n++ % 2];
        const auto viewStart = Clock::now();
        view.setFilterText(text);
        const double viewTime = secondsSince(viewStart);
        const auto baselineStart = Clock::now();
        benchmark::DoNotOptimize(flat.search(text));
        times.add(viewTime, secondsSince(baselineStart));
        state.SetIterationTime(viewTime);
    }
    state.counters["shown_rows"] = view.getFilteredHistoryCount();
    report(state, times);
    view.setFilterText(u"");
}

void BM_FullLoad(benchmark::State &state) {
    History &shared = history();
    Times times;
    bool viewFirst = true;
    for (auto _ : state) {
        // The allocator tidies what one part freed in the next part's large allocations: alternate the order so
        // neither part always pays for the other.
        double viewTime = 0;
        double baselineTime = 0;
        for (int part = 0; part < 2; ++part) {
            const auto start = Clock::now();
            if ((part == 0) == viewFirst) {
                benchmark::DoNotOptimize(shared.view->getHistory().size());
                viewTime = secondsSince(start);
            } else {
                benchmark::DoNotOptimize(shared.storage->getHistory("", "")->size());
                baselineTime = secondsSince(start);
            }
        }
        viewFirst = !viewFirst;
        times.add(viewTime, baselineTime);
        state.SetIterationTime(viewTime);
    }
    state.counters["rows"] = shared.view->getHistoryCount();
    report(state, times);
}

} // namespace

BENCHMARK(BM_SearchKeystroke)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullLoad)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
