// The history store beside the same SQL work done with plain sqlite3 calls on a twin database, in the same run. Each
// benchmark reports the store's time; the counters give both averages and their ratio (store / sqlite3).
#include "platform/PrinterStore.h"
#include "platform/Utf16LeText.h"
#include "source/FaxHistoryStorage.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Each Connection runs this on the file it opens, new or not, so IF NOT EXISTS has to stay. The
// cascade lets a DELETE on jobHistory alone clear the matching Destination rows, and the index
// spares that cascade a full scan.
constexpr const char *schema =
    "CREATE TABLE IF NOT EXISTS jobHistory (trackid TEXT PRIMARY KEY,sendtime TEXT NOT NULL,jobname TEXT,userid "
    "TEXT,windowslogonusername TEXT,ipaddress TEXT,coverletterprint TEXT,sendimagefilename TEXT,pagenumber "
    "TEXT,documentnumber TEXT,status TEXT,statusdetail TEXT);"
    "CREATE TABLE IF NOT EXISTS Destination (id INTEGER PRIMARY KEY,trackid TEXT REFERENCES jobHistory ON DELETE "
    "CASCADE,windowslogonusername TEXT,destination TEXT,linetype TEXT,to_contact TEXT,to_company TEXT);"
    "CREATE INDEX IF NOT EXISTS trackidIndex ON Destination(trackid);";

// Same order as the placeholders of insertJob, whose length addJob passes as 8. A new column means
// changing the array, the SQL and that count together; the same holds for destinationColumns and
// its 6.
const char *const jobColumns[] = {"trackid",   "sendtime",         "jobname",          "userid", "windowslogonusername",
                                  "ipaddress", "coverletterprint", "sendimagefilename"};
const char *const destinationColumns[] = {"trackid",  "windowslogonusername", "destination",
                                          "linetype", "to_contact",           "to_company"};

// A private machine root for the printers and histories of this run, removed at exit.
class BenchRoot {
public:
    BenchRoot() {
        // An empty TMPDIR counts as unset; otherwise the folder would land directly under the file
        // system root.
        const char *base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/vr500bench.XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs the string's writable buffer,
        // and pattern holds the real path only afterwards.
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path = pattern;
        ::setenv("VR500_ROOT", path.c_str(), 1);
    }
    ~BenchRoot() {
        std::error_code ignored;
        // The error_code overload reports a failed removal without throwing, which a destructor
        // must not do.
        fs::remove_all(path, ignored);
    }
    std::string path;
};

BenchRoot &benchRoot() {
    // Built at the first call, so VR500_ROOT is set from then on. Statics constructed later are
    // destroyed earlier, which lets them close their databases before the folder goes.
    static BenchRoot root;
    return root;
}

// Pads the number to ten digits so that text order equals numeric order: 9 and 10 give 0000000009
// and 0000000010, where plain digits would sort the other way. The sendtime order used for pruning
// depends on this.
std::string sequenceText(const char *prefix, long n) {
    char text[32];
    std::snprintf(text, sizeof text, "%s%010ld", prefix, n);
    return text;
}

// The notification field has no column in jobColumns, so the plain insert passes over it.
// Destination numbers end in 10 + i, which keeps them distinct within a job.
JobInfo makeJob(const std::string &trackid, const std::string &sendtime, int destinations) {
    JobInfo job;
    job.jobinfo = {{"trackid", trackid},
                   {"sendtime", sendtime},
                   {"jobname", "quarterly report.pdf"},
                   {"userid", "u1"},
                   {"windowslogonusername", "alice"},
                   {"ipaddress", "192.0.2.10"},
                   {"coverletterprint", "off"},
                   {"notification", "all"},
                   {"sendimagefilename", ""}};
    for (int i = 0; i < destinations; ++i)
        job.destinations.push_back({{"destination", "+81 3 1234 56" + std::to_string(10 + i)},
                                    {"linetype", "g3"},
                                    {"to_contact", "Contact " + std::to_string(i)},
                                    {"to_company", "Company"}});
    return job;
}

// Owns one database handle and the statements prepared on it. Callers get raw statement pointers
// that stay valid only as long as the Connection, and must not finalize them.
class Connection {
public:
    explicit Connection(const std::string &path) {
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path);
        // The store keeps its own handle on a file that prefill and the cleaner also open, so a
        // lock held elsewhere is waited for, up to 10 seconds, before a call fails.
        sqlite3_busy_timeout(db, 10000);
        // SQLite keeps this setting per connection; without it the ON DELETE CASCADE of the schema
        // may do nothing and old destinations would pile up.
        exec("PRAGMA foreign_keys = ON;");
        exec(schema);
    }
    ~Connection() {
        for (auto *statement : statements)
            sqlite3_finalize(statement);
        // sqlite3_close refuses to close a handle that still has unfinalized statements, hence the
        // loop before it.
        sqlite3_close(db);
    }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Runs every statement in the text, not just the first; the schema and prefill's long script
    // rely on that.
    void exec(const std::string &sql) {
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
    }
    sqlite3_stmt *prepare(const std::string &sql) {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(db));
        statements.push_back(statement);
        return statement;
    }
    // Sets parameters 1 to count from the fields named in columns. A missing field is bound as
    // NULL explicitly, because sqlite3_reset keeps old bindings and the previous record's value
    // would otherwise be inserted again.
    static void bind(sqlite3_stmt *statement, const FieldMap &record, const char *const *columns, int count) {
        for (int i = 0; i < count; ++i) {
            const auto value = record.find(columns[i]);
            if (value == record.end())
                sqlite3_bind_null(statement, i + 1);
            else
                sqlite3_bind_text(statement, i + 1, value->second.data(), static_cast<int>(value->second.size()),
                                  SQLITE_TRANSIENT);
        }
    }
    // For statements that return no rows. The reset makes the statement ready for its next bind
    // and ends its hold on the database.
    static void stepOnce(sqlite3_stmt *statement) {
        if (sqlite3_step(statement) != SQLITE_DONE)
            throw std::runtime_error("statement failed");
        sqlite3_reset(statement);
    }
    // Every row as its column texts, NULL as empty.
    static std::vector<std::vector<std::string>> rows(sqlite3_stmt *statement) {
        std::vector<std::vector<std::string>> result;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            std::vector<std::string> row;
            const int columns = sqlite3_column_count(statement);
            for (int i = 0; i < columns; ++i) {
                const auto *text = sqlite3_column_text(statement, i);
                // The text belongs to SQLite and is valid only until the next step, so it is
                // copied here.
                row.emplace_back(text ? reinterpret_cast<const char *>(text) : "");
            }
            result.push_back(std::move(row));
        }
        sqlite3_reset(statement);
        return result;
    }

    sqlite3 *db = nullptr;

private:
    std::vector<sqlite3_stmt *> statements;
};

// Turns one sqlite3_exec callback row into fields keyed by column name, with NULL as empty text.
FieldMap rowOf(int count, char **values, char **names) {
    FieldMap fields;
    for (int i = 0; i < count; ++i)
        fields.emplace(names[i], values[i] ? values[i] : "");
    return fields;
}

// The store's statements with plain sqlite3 calls: the same transactions, the same prune and vacuum.
class PlainHistory {
public:
    // Prepares each statement once, so addJob and readAll pay for binding and stepping but not for
    // parsing SQL. The tables must exist by then, which Connection's constructor sees to.
    PlainHistory(const std::string &path, int keep)
        : connection(path), keep(keep),
          insertJob(connection.prepare("INSERT INTO jobHistory (trackid,sendtime,jobname,userid,windowslogonusername,"
                                       "ipaddress,coverletterprint,sendimagefilename) VALUES (?,?,?,?,?,?,?,?);")),
          insertDestination(connection.prepare("INSERT INTO Destination (trackid,windowslogonusername,destination,"
                                               "linetype,to_contact,to_company) VALUES (?,?,?,?,?,?);")),
          countJobs(connection.prepare("SELECT COUNT(*) FROM jobHistory;")),
          selectLeaving(connection.prepare("SELECT * FROM jobHistory" + pruneCondition())),
          deleteLeaving(connection.prepare("DELETE FROM jobHistory" + pruneCondition())),
          selectJobs(connection.prepare("SELECT * FROM jobHistory;")),
          selectDestinations(connection.prepare("SELECT * FROM Destination;")) {}

    // Commits the job with its destinations in one transaction, then prunes in a second one, so a
    // full history briefly holds keep + 1 jobs.
    void addJob(const JobInfo &job) {
        connection.exec("BEGIN IMMEDIATE;");
        Connection::bind(insertJob, job.jobinfo, jobColumns, 8);
        Connection::stepOnce(insertJob);
        for (const auto &destination : job.destinations) {
            // The job is const and its destinations lack the two columns taken from the job, so
            // each is completed in a copy.
            FieldMap row = destination;
            row["trackid"] = job.jobinfo.at("trackid");
            row["windowslogonusername"] = job.jobinfo.at("windowslogonusername");
            Connection::bind(insertDestination, row, destinationColumns, 6);
            Connection::stepOnce(insertDestination);
        }
        connection.exec("COMMIT;");
        prune();
    }

    // What getHistory returns, with the least code: both queries through sqlite3_exec, every row built once as a
    // FieldMap in its callback and each destination put straight into its job.
    std::vector<JobInfo> readJobs() {
        struct Target {
            std::vector<JobInfo> jobs;
            std::unordered_map<std::string, size_t> byTrackid;
        } target;
        // Neither lambda captures anything, since only then does it convert to the C function
        // pointer sqlite3_exec takes; target travels through the void pointer instead.
        const auto job = [](void *data, int count, char **values, char **names) {
            auto *target = static_cast<Target *>(data);
            JobInfo info;
            info.jobinfo = rowOf(count, values, names);
            // Must precede the push_back: the size before it is the index the new job will get. An
            // index stays right when the vector grows, where a pointer to the job would not.
            target->byTrackid.emplace(info.jobinfo["trackid"], target->jobs.size());
            target->jobs.push_back(std::move(info));
            return 0;
        };
        const auto destination = [](void *data, int count, char **values, char **names) {
            auto *target = static_cast<Target *>(data);
            FieldMap fields = rowOf(count, values, names);
            const auto owner = target->byTrackid.find(fields["trackid"]);
            // Needs the jobs query to have run first, as it fills byTrackid. A destination without
            // a job in the map is dropped.
            if (owner != target->byTrackid.end())
                target->jobs[owner->second].destinations.push_back(std::move(fields));
            return 0;
        };
        // One transaction around both queries, so jobs and destinations come from the same state
        // of the database.
        connection.exec("BEGIN IMMEDIATE;");
        if (sqlite3_exec(connection.db, "SELECT * FROM jobHistory;", job, &target, nullptr) != SQLITE_OK ||
            sqlite3_exec(connection.db, "SELECT * FROM Destination;", destination, &target, nullptr) != SQLITE_OK)
            throw std::runtime_error(sqlite3_errmsg(connection.db));
        connection.exec("COMMIT;");
        // A member of a local variable is not moved implicitly; without std::move the whole
        // history would be copied inside the measured time.
        return std::move(target.jobs);
    }

    // Reads the same two tables as readJobs but leaves the rows as lists of texts, without field
    // names or matching to jobs. The returned row count gives the caller a result to consume.
    size_t readAll() {
        connection.exec("BEGIN IMMEDIATE;");
        const auto jobs = Connection::rows(selectJobs);
        const auto destinations = Connection::rows(selectDestinations);
        connection.exec("COMMIT;");
        return jobs.size() + destinations.size();
    }

    // Declared ahead of the statements because members are initialised in declaration order and
    // each prepare needs the open connection. keep likewise comes before the statements whose SQL
    // contains it.
    Connection connection;

private:
    // Selects all but the newest keep jobs by sendtime. With keep 500 and 501 jobs stored, the
    // subquery lists the 500 latest and the condition matches the one oldest.
    std::string pruneCondition() const {
        return " WHERE rowid NOT IN (SELECT rowid FROM jobHistory ORDER BY sendtime DESC LIMIT " +
               std::to_string(keep) + ");";
    }
    void prune() {
        connection.exec("BEGIN IMMEDIATE;");
        const auto count = Connection::rows(countJobs);
        // At or below the limit nothing has been written, so the transaction is simply dropped and
        // the costly delete and vacuum are skipped.
        if (std::stol(count.at(0).at(0)) <= keep) {
            connection.exec("ROLLBACK;");
            return;
        }
        // The leaving rows are read before they are deleted and then discarded; DoNotOptimize
        // keeps that read's result from being treated as unused.
        benchmark::DoNotOptimize(Connection::rows(selectLeaving));
        Connection::stepOnce(deleteLeaving);
        connection.exec("COMMIT;");
        // VACUUM cannot run inside a transaction, so it has to follow the COMMIT.
        connection.exec("vacuum;");
    }

    int keep;
    sqlite3_stmt *insertJob;
    sqlite3_stmt *insertDestination;
    sqlite3_stmt *countJobs;
    sqlite3_stmt *selectLeaving;
    sqlite3_stmt *deleteLeaving;
    sqlite3_stmt *selectJobs;
    sqlite3_stmt *selectDestinations;
};

void setText(platform::Printer &printer, const std::string &key, const std::string &name, const std::u16string &text) {
    if (!printer.setDataEx(key, name, platform::utf16LeBytes(text)))
        throw std::runtime_error("cannot write printer data");
}

// A printer whose options keep `keep` jobs, its storage object, and a twin database for the baseline.
struct Twins {
    Twins(const std::string &name, int keep) {
        // Makes sure VR500_ROOT is set before the first platform call below.
        benchRoot();
        if (!platform::addPrinter(name, ""))
            throw std::runtime_error("cannot add printer " + name);
        platform::Printer printer;
        printer.open(name);
        setText(printer, "\\", "Printer Driver", u"Bench Driver");
        // Widens byte by byte, which is right only for ASCII; the names built in twinsFor are
        // letters, digits and hyphens.
        std::u16string folderName(name.begin(), name.end());
        setText(printer, "PrinterDriverData", "common_scope::PrinterDirectoryName", folderName);
        // The limit goes in as quoted text, for example "savenum" : "500", and the same keep goes
        // to PlainHistory so that both sides prune at the same size.
        const std::string options =
            "{\n   \"savecontents\" : \"history\",\n   \"savenum\" : \"" + std::to_string(keep) + "\"\n}\n";
        printer.setData("FaxHistoryOption", options);
        storage = FaxHistoryStorage::create(name);
        if (!storage)
            throw std::runtime_error("no storage for " + name);
        // The file name is appended without a separator, so the folder path has to end with one.
        storePath = FaxHistoryStorage::getSaveFolderPath(name) + "FAXHistory.qdb";
        plain = std::make_unique<PlainHistory>(benchRoot().path + "/" + name + "-plain.db", keep);
    }

    // The same older jobs in both files, written in one transaction each.
    void prefill(int jobs, int destinations) {
        // A separate connection of its own, closed when prefill returns, so the store's object
        // takes no part in the filling.
        Connection store(storePath);
        for (Connection *connection : {&store, &plain->connection}) {
            std::string sql = "BEGIN;";
            for (int i = 0; i < jobs; ++i) {
                const std::string trackid = sequenceText("old", i);
                // Ids start with old and times with 1999, so these rows never clash with the new
                // jobs of BM_AddJob and sort before their 2100 times. The values are generated
                // here and hold no quotes, so they can be joined into the SQL directly.
                sql += "INSERT INTO jobHistory (trackid,sendtime,jobname,windowslogonusername,status) VALUES ('" +
                       trackid + "','" + sequenceText("1999", i) + "','old.pdf','alice','success');";
                for (int d = 0; d < destinations; ++d)
                    sql += "INSERT INTO Destination (trackid,windowslogonusername,destination,linetype) VALUES ('" +
                           trackid + "','alice','0" + std::to_string(d) + "','g3');";
            }
            connection->exec(sql + "COMMIT; vacuum;");
        }
    }

    std::unique_ptr<FaxHistoryStorage> storage;
    std::string storePath;
    std::unique_ptr<PlainHistory> plain;
    // Lives with the cached twins, not in the benchmark function, so repeated calls go on counting
    // and no trackid, the primary key, comes twice.
    long nextJob = 0;
};

// The library calls a benchmark several times while it settles the iteration count: set up once per case.
Twins &twinsFor(int stored, int destinations, int keep) {
    // Constructs the root before the cache, so at exit the cache and its open databases are
    // destroyed first and the folder is removed last.
    benchRoot();
    static std::map<std::string, std::unique_ptr<Twins>> cache;
    // keep is not part of the name, so every caller with the same stored and destinations must
    // pass the same keep, or it gets twins built with another limit.
    const std::string name = "history-" + std::to_string(stored) + "-" + std::to_string(destinations);
    auto &twins = cache[name];
    if (!twins) {
        twins = std::make_unique<Twins>(name, keep);
        twins->prefill(stored, destinations);
    }
    return *twins;
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Turns summed seconds into milliseconds per iteration: 0.6 s and 0.4 s over 200 iterations give 3
// ms, 2 ms and a ratio of 1.5. A baseline of zero gives ratio 0 instead of a division by zero.
void report(benchmark::State &state, double storeSeconds, double plainSeconds) {
    const double iterations = static_cast<double>(state.iterations());
    state.counters["store_ms"] = storeSeconds * 1000 / iterations;
    state.counters["sqlite3_ms"] = plainSeconds * 1000 / iterations;
    state.counters["ratio"] = plainSeconds > 0 ? storeSeconds / plainSeconds : 0;
}

// Args: jobs already stored (0: an empty history), destinations per job.
void BM_AddJob(benchmark::State &state) {
    const int full = static_cast<int>(state.range(0));
    const int destinations = static_cast<int>(state.range(1));
    // With full 500, keep is 500 too, so each add pushes out the oldest job and pays for delete
    // and vacuum. An empty history gets a limit of 10000, which its single job never reaches, so
    // that case measures the insert without pruning.
    Twins &twins = twinsFor(full, destinations, full == 0 ? 10000 : full);
    Connection cleaner(twins.storePath);
    double storeSeconds = 0;
    double plainSeconds = 0;
    for (auto _ : state) {
        const long n = twins.nextJob++;
        const JobInfo job = makeJob(sequenceText("new", n), sequenceText("2100", n), destinations);
        const auto storeStart = Clock::now();
        if (!twins.storage->addJob(job))
            state.SkipWithError("addJob failed");
        const double storeTime = secondsSince(storeStart);
        const auto plainStart = Clock::now();
        twins.plain->addJob(job);
        const double plainTime = secondsSince(plainStart);
        // Only the store's time goes to the library; the baseline and the clean-up below do not
        // count towards the reported time.
        state.SetIterationTime(storeTime);
        storeSeconds += storeTime;
        plainSeconds += plainTime;
        if (full == 0) {
            // Done after both timings and on both files, so every add of this case meets empty
            // tables. The destinations go by the cascade.
            cleaner.exec("DELETE FROM jobHistory;");
            twins.plain->connection.exec("DELETE FROM jobHistory;");
        }
    }
    report(state, storeSeconds, plainSeconds);
}

// Every job of a history of 10000 jobs with 3 destinations each. ratio is against bare sqlite3 filling the same
// containers (sqlite3_ms); ratio_flat against prepared statements reading flat rows of texts (sqlite3_flat_ms).
void BM_GetHistory(benchmark::State &state) {
    // The limit equals the number stored and nothing is added, so every iteration reads the same
    // 10000 jobs and 30000 destinations.
    Twins &twins = twinsFor(10000, 3, 10000);
    double storeSeconds = 0;
    double plainSeconds = 0;
    double flatSeconds = 0;
    for (auto _ : state) {
        const auto storeStart = Clock::now();
        const auto jobs = twins.storage->getHistory("", "");
        const double storeTime = secondsSince(storeStart);
        if (!jobs || jobs->size() != 10000)
            state.SkipWithError("getHistory lost jobs");
        const auto plainStart = Clock::now();
        const auto plainJobs = twins.plain->readJobs();
        plainSeconds += secondsSince(plainStart);
        // Besides the count, the first job's destinations must match field by field, which also
        // requires both sides to return the same job first.
        if (plainJobs.size() != jobs->size() || plainJobs.front().destinations != jobs->front().destinations)
            state.SkipWithError("the baseline read something else");
        const auto flatStart = Clock::now();
        // readAll frees its rows before it returns, so this figure includes their release; jobs
        // and plainJobs live until the iteration ends, and freeing them is not timed.
        benchmark::DoNotOptimize(twins.plain->readAll());
        flatSeconds += secondsSince(flatStart);
        state.SetIterationTime(storeTime);
        storeSeconds += storeTime;
    }
    report(state, storeSeconds, plainSeconds);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["sqlite3_flat_ms"] = flatSeconds * 1000 / iterations;
    state.counters["ratio_flat"] = flatSeconds > 0 ? storeSeconds / flatSeconds : 0;
}

} // namespace

// Three history sizes times two destination counts give six cases, each with its own twins. Manual
// time requires the SetIterationTime call in every iteration.
BENCHMARK(BM_AddJob)
    ->ArgNames({"stored", "destinations"})
    ->ArgsProduct({{0, 500, 10000}, {1, 5}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetHistory)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
