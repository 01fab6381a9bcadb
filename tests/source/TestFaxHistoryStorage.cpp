/*
 * Exercises the SQLite-backed fax job history of a printer: creating its folder and schema,
 * adding, updating and reading jobs, pruning old ones and deleting their images. The fixture
 * registers a printer whose driver values decide the folder, and tests change the printer's save
 * options while a storage is open to steer what is kept. Results are checked twice, through the
 * storage's own calls and through a separate raw SQLite connection or the file system. Many tests
 * provoke a failure and then check that no rows, files or open transaction are left behind.
 */
#include "source/FaxHistoryStorage.h"

#include "platform/PrinterStore.h"
#include "platform/Utf16LeText.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sqlite3.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::readWholeFile;
using testsupport::writeWholeFile;

// Has to be registered with its driver values before a storage can be created for it; the
// fixture's SetUp does both.
const std::string printer = "Office Fax";

// A raw connection beside the storage's own, for looking at the file as another program would.
class RawDatabase {
public:
    // The default flags leave out SQLITE_OPEN_CREATE, so looking at a database that does not exist
    // cannot bring it into being and hide a failure.
    explicit RawDatabase(const std::string &path, int flags = SQLITE_OPEN_READWRITE) {
        sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    }
    ~RawDatabase() { sqlite3_close(db); }
    std::vector<std::string> column(const std::string &sql) {
        std::vector<std::string> values;
        sqlite3_exec(
            db, sql.c_str(),
            [](void *out, int, char **row, char **) {
                static_cast<std::vector<std::string> *>(out)->push_back(row[0] ? row[0] : "<null>");
                return 0;
            },
            &values, nullptr);
        return values;
    }
    // Takes the last row, which for the single-row queries used here is the only one.
    std::string scalar(const std::string &sql) {
        const auto values = column(sql);
        return values.empty() ? "<none>" : values.back();
    }
    bool exec(const std::string &sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }
    // Fails at once instead of waiting when another connection holds the write lock.
    bool writeLockFree() { return exec("PRAGMA busy_timeout = 0; BEGIN IMMEDIATE; ROLLBACK;"); }

private:
    sqlite3 *db = nullptr;
};

// Leaves out id, trackid and windowslogonusername, which the storage fills in itself when the job
// is added.
FieldMap destination(const std::string &number) {
    return {{"destination", number}, {"linetype", "g3"}, {"to_contact", "Contact " + number}, {"to_company", "Co"}};
}

// Builds a job that addJob accepts. "notification" is no column of the table and is there to show
// that it is dropped without refusing the job. Destinations are numbered from 0, so job "T1" with
// two of them gets "T1-0" and "T1-1".
JobInfo makeJob(const std::string &trackid, const std::string &sendtime, int destinations = 1,
                const std::string &user = "alice") {
    JobInfo job;
    job.jobinfo = {{"trackid", trackid},           {"sendtime", sendtime},
                   {"jobname", "report.pdf"},      {"userid", "u1"},
                   {"windowslogonusername", user}, {"ipaddress", "127.0.0.1"},
                   {"coverletterprint", "off"},    {"notification", "all"}};
    for (int i = 0; i < destinations; ++i)
        job.destinations.push_back(destination(trackid + "-" + std::to_string(i)));
    return job;
}

// Gives each test its own root and a printer with a usable folder. No database exists until a test
// creates a storage, which lets some tests prepare the file first.
class FaxHistoryStorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform::addPrinter(printer, ""));
        setPrinterValue("\\", "Printer Driver", u"VR500 Fax Driver");
        setPrinterValue("PrinterDriverData", "common_scope::PrinterDirectoryName", u"OfficeFax");
        folder = FaxHistoryStorage::getSaveFolderPath(printer);
        // Fixes the path layout once: driver name, then the printer's directory name, then
        // "history/". The trailing slash matters, because the helpers below append file names
        // directly.
        ASSERT_EQ(folder, root.path() + "/ProgramData/VORAN_DRV/VR500 Fax Driver/OfficeFax/history/");
    }

    // The driver values are stored as UTF-16LE bytes, unlike the save options, which are plain
    // JSON text.
    void setPrinterValue(const std::string &key, const std::string &name, const std::u16string &text) {
        platform::Printer handle;
        ASSERT_TRUE(handle.open(printer));
        ASSERT_TRUE(handle.setDataEx(key, name, platform::utf16LeBytes(text)));
    }

    // Can be called while a storage is open: the new options apply from the next addJob or
    // deleteOld, with no need to create the storage again.
    void setOptions(const std::string &savenum, const std::string &savecontents) {
        platform::Printer handle;
        ASSERT_TRUE(handle.open(printer));
        const std::string text =
            "{\n   \"savecontents\" : \"" + savecontents + "\",\n   \"savenum\" : \"" + savenum + "\"\n}\n";
        ASSERT_TRUE(handle.setData("FaxHistoryOption", text));
    }

    std::unique_ptr<FaxHistoryStorage> open() {
        auto storage = FaxHistoryStorage::create(printer);
        EXPECT_TRUE(storage);
        return storage;
    }

    // An image as the driver side leaves it in the image folder.
    std::string putImage(const std::string &name) {
        // The name may contain subfolders, as in "scan/page.tif", so the parent folders are made
        // first.
        const std::string path = folder + "image/" + name;
        fs::create_directories(fs::path(path).parent_path());
        writeWholeFile(path, "II*\0image");
        return path;
    }

    std::string databasePath() const { return folder + "FAXHistory.qdb"; }
    // Opens a fresh connection for each count, so it sees only what has been committed to the
    // file.
    std::string count(const std::string &table) {
        return RawDatabase(databasePath()).scalar("SELECT COUNT(*) FROM " + table);
    }

    testsupport::ScopedRoot root;
    std::string folder;
};

// The schema statements run in memory; the commit is the first write, and a file-size limit refuses it.
TEST_F(FaxHistoryStorageTest, ARefusedSchemaCommitGivesNoStorage) {
    struct rlimit previous {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Exceeding the file-size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // the write fails with an error instead, and SQLite can report it.
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = previous;
    // Only the soft limit is lowered, so the old value can be put back without privileges. 1024
    // bytes is less than one page of SQLite's default size, so not even the first page fits.
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool created = FaxHistoryStorage::create(printer) != nullptr;
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, handler);
    // Checked only after the limit and the signal handler are restored, so that a failure message
    // or a later test is not hit by them.
    EXPECT_FALSE(created);
    // "0" means the file opens as a database with no tables at all; a half-made schema would give
    // a higher count. The next create then has to succeed on that leftover file.
    EXPECT_EQ(count("sqlite_master"), "0");
    EXPECT_TRUE(FaxHistoryStorage::create(printer));
}

TEST_F(FaxHistoryStorageTest, CreateMakesFoldersAndAFileOfTheFaxUsersAndIsIdempotent) {
    // A umask of 077 would strip the group bits from anything created with plain mode arguments,
    // so the modes checked below hold only if the storage sets them whatever the umask of the
    // process is.
    const mode_t previous = ::umask(077);
    auto first = FaxHistoryStorage::create(printer);
    ::umask(previous);
    ASSERT_TRUE(first);

    // Everything below the common application-data folder is the fax users' (the group the test's access settings
    // name); new entries of a folder get its group.
    struct stat st {};
    for (const std::string &place :
         {std::string("ProgramData"), std::string("ProgramData/VORAN_DRV"),
          std::string("ProgramData/VORAN_DRV/VR500 Fax Driver"),
          std::string("ProgramData/VORAN_DRV/VR500 Fax Driver/OfficeFax"), folder.substr(root.path().size() + 1),
          folder.substr(root.path().size() + 1) + "image"}) {
        ASSERT_EQ(::lstat((root.path() + "/" + place).c_str(), &st), 0) << place;
        // 02770 is full access for owner and group, none for others, plus the set-group-ID bit
        // that makes new entries inherit the folder's group.
        EXPECT_EQ(st.st_mode & 07777, 02770u) << place;
        EXPECT_EQ(st.st_gid, ::getegid()) << place;
    }
    ASSERT_EQ(::stat(databasePath().c_str(), &st), 0);
    // The group needs write access to the database file too, as other fax users' processes add
    // jobs to it.
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    EXPECT_EQ(st.st_gid, ::getegid());

    const std::vector<std::string> schema = {
        "CREATE TABLE jobHistory (trackid TEXT PRIMARY KEY,sendtime TEXT NOT NULL,jobname TEXT,userid "
        "TEXT,windowslogonusername TEXT,ipaddress TEXT,coverletterprint TEXT,sendimagefilename TEXT,pagenumber "
        "TEXT,documentnumber TEXT,status TEXT,statusdetail TEXT)",
        "CREATE TABLE Destination (id INTEGER PRIMARY KEY,trackid TEXT REFERENCES jobHistory ON DELETE "
        "CASCADE,windowslogonusername TEXT,destination TEXT,linetype TEXT,to_contact TEXT,to_company TEXT)",
        "CREATE INDEX trackidIndex ON Destination(trackid)",
    };
    // The index SQLite makes by itself for the TEXT primary key has no SQL text, so the filter
    // drops it; rowid order gives the order of creation.
    const std::string schemaQuery = "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid";
    EXPECT_EQ(RawDatabase(databasePath()).column(schemaQuery), schema);

    ASSERT_TRUE(first->addJob(makeJob("T1", "20240101120000", 2)));
    // Created while the first storage is still open and holds a job: the schema must stay as it
    // was and the stored job must remain readable.
    auto second = FaxHistoryStorage::create(printer);
    ASSERT_TRUE(second);
    EXPECT_EQ(RawDatabase(databasePath()).column(schemaQuery), schema);
    const auto jobs = second->getHistory("", "").value();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].destinations.size(), 2u);
}

TEST_F(FaxHistoryStorageTest, PrintersWithoutAUsableFolderGiveNoStorage) {
    struct Case {
        const char *name;
        const char16_t *driver;
        const char16_t *folderName;
    };
    // A null pointer means the value is never set, while u"" sets it to an empty text; both have
    // to be refused.
    const Case cases[] = {
        {"no driver name", nullptr, u"Folder"}, {"no folder name", u"Driver", nullptr},
        {"empty driver", u"", u"Folder"},       {"dot driver", u".", u"Folder"},
        {"dot-dot driver", u"..", u"Folder"},   {"dot-dot folder", u"Driver", u".."},
        {"dot folder", u"Driver", u"."},        {"climbing folder", u"Driver", u"../../etc"},
    };
    for (const auto &c : cases) {
        // Each case gets a printer of its own, so a value set for one case cannot make the next
        // one pass.
        const std::string name = std::string("Printer ") + c.name;
        ASSERT_TRUE(platform::addPrinter(name, ""));
        platform::Printer handle;
        ASSERT_TRUE(handle.open(name));
        if (c.driver) {
            ASSERT_TRUE(handle.setDataEx("\\", "Printer Driver", platform::utf16LeBytes(c.driver)));
        }
        if (c.folderName) {
            ASSERT_TRUE(handle.setDataEx("PrinterDriverData", "common_scope::PrinterDirectoryName",
                                         platform::utf16LeBytes(c.folderName)));
        }
        EXPECT_EQ(FaxHistoryStorage::getSaveFolderPath(name), "") << c.name;
        EXPECT_FALSE(FaxHistoryStorage::create(name)) << c.name;
    }
    EXPECT_FALSE(FaxHistoryStorage::create("No Such Printer"));
    // These are places that the dotted names would lead to. For example, driver "Driver" with
    // folder "../../etc" climbs out of VORAN_DRV and ends at ProgramData/etc, and folder ".." puts
    // the history directly into VORAN_DRV.
    EXPECT_FALSE(fs::exists("/history"));
    EXPECT_FALSE(fs::exists(root.path() + "/etc/history"));
    EXPECT_FALSE(fs::exists(root.path() + "/ProgramData/etc"));
    EXPECT_FALSE(fs::exists(root.path() + "/ProgramData/VORAN_DRV/history"));
}

TEST_F(FaxHistoryStorageTest, SaveOptionsDecideWhatIsKept) {
    struct Case {
        const char *savenum;
        const char *savecontents;
        bool jobNamesImage;
        bool rowStored;
        bool imageKept;
        const char *storedName;
    };
    // With savenum 0 no row is stored, yet an image the job names is still deleted. With "history"
    // the image goes and the name column is written as an empty string, even if the job named
    // none. With "historyandimage" the name is kept, and a job without one leaves the column NULL,
    // written here as nullptr.
    const Case cases[] = {
        {"0", "historyandimage", true, false, false, nullptr},
        {"0", "history", false, false, false, nullptr},
        {"500", "history", true, true, false, ""},
        {"500", "history", false, true, false, ""},
        {"500", "historyandimage", true, true, true, "scan/page.tif"},
        {"500", "historyandimage", false, true, false, nullptr},
    };
    auto storage = open();
    int n = 0;
    for (const auto &c : cases) {
        setOptions(c.savenum, c.savecontents);
        const std::string trackid = "T" + std::to_string(++n);
        JobInfo job = makeJob(trackid, "2024010112000" + std::to_string(n));
        // Put back for each case, since the case before may have deleted it.
        const std::string image = putImage("scan/page.tif");
        if (c.jobNamesImage)
            job.jobinfo["sendimagefilename"] = "scan/page.tif";

        SCOPED_TRACE(std::string(c.savenum) + " " + c.savecontents + (c.jobNamesImage ? " with image" : ""));
        // Storing nothing because of the options counts as success; false is left for refused or
        // failed writes.
        EXPECT_TRUE(storage->addJob(job));
        // An image that the job does not name must survive whatever the options say.
        EXPECT_EQ(fs::exists(image), c.imageKept || !c.jobNamesImage);
        const auto stored = storage->getHistory("trackid", trackid).value();
        ASSERT_EQ(stored.size(), c.rowStored ? 1u : 0u);
        if (!c.rowStored)
            continue;
        EXPECT_EQ(stored[0].destinations.size(), 1u);
        // Unlike an unknown name such as "faxcolor", "notification" is accepted and left out.
        EXPECT_EQ(stored[0].jobinfo.count("notification"), 0u);
        const std::string storedName =
            RawDatabase(databasePath())
                .scalar("SELECT sendimagefilename FROM jobHistory WHERE trackid='" + trackid + "'");
        EXPECT_EQ(storedName, c.storedName ? c.storedName : "<null>");
    }
}

TEST_F(FaxHistoryStorageTest, RefusedJobsStoreNothing) {
    auto storage = open();
    // One good job is there first, so the checks below catch both added rows and damage to
    // existing ones.
    JobInfo kept = makeJob("KEPT", "20240101000000", 2);
    ASSERT_TRUE(storage->addJob(kept));

    struct Case {
        const char *name;
        JobInfo job;
    };
    auto without = [](const std::string &member) {
        JobInfo job = makeJob("NEW", "20240102000000", 2);
        job.jobinfo.erase(member);
        return job;
    };
    auto withField = [](const std::string &member, const std::string &value) {
        JobInfo job = makeJob("NEW", "20240102000000", 2);
        job.jobinfo[member] = value;
        return job;
    };
    auto withDestinationField = [](const std::string &member) {
        JobInfo job = makeJob("NEW", "20240102000000", 2);
        // The bad column sits in the second destination, so the refusal must also undo the job row
        // and the first destination if they were already written.
        job.destinations[1][member] = "x";
        return job;
    };
    // Differs from the stored job in user, send time and number of destinations, so a replace or a
    // partial merge would show.
    JobInfo duplicate = makeJob("KEPT", "20240103000000", 3, "bob");
    // SQLite compares column names without regard to case, so "TRACKID" beside "trackid" names one
    // column twice although the map holds two keys. "rowid" is a name SQLite would accept, but it
    // is not in the list of columns. The NUL case passes the length 3 explicitly, as the text
    // would otherwise end after "a".
    const Case cases[] = {
        {"duplicate track id", duplicate},
        {"no track id", without("trackid")},
        {"no logon name", without("windowslogonusername")},
        {"no send time", without("sendtime")},
        {"foreign job column", withField("faxcolor", "red")},
        {"rowid is no listed column", withField("rowid", "7")},
        {"job column twice", withField("TRACKID", "OTHER")},
        {"value with a NUL byte", withField("jobname", std::string("a\0b", 3))},
        {"foreign destination column", withDestinationField("fax")},
        {"destination column twice", withDestinationField("Destination")},
        {"destination track id in another case", withDestinationField("TrackId")},
    };
    for (const auto &c : cases) {
        EXPECT_FALSE(storage->addJob(c.job)) << c.name;
        EXPECT_EQ(count("jobHistory"), "1") << c.name;
        EXPECT_EQ(count("Destination"), "2") << c.name;
    }
    const auto jobs = storage->getHistory("", "").value();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].jobinfo.at("windowslogonusername"), "alice");
    EXPECT_EQ(jobs[0].jobinfo.at("sendtime"), "20240101000000");
    // A refusal that left its transaction open would keep the write lock and block other
    // processes.
    EXPECT_TRUE(RawDatabase(databasePath()).writeLockFree());
}

TEST_F(FaxHistoryStorageTest, DestinationsBelongToTheirJobAndKeepTheirOrder) {
    auto storage = open();
    ASSERT_TRUE(storage->addJob(makeJob("OTHER", "20240101000000", 1, "bob")));
    JobInfo job = makeJob("MINE", "20240102000000", 5);
    // A destination's own trackid and logon name are overwritten with those of its job, so it
    // cannot attach itself to another job or user.
    job.destinations[0]["trackid"] = "OTHER";
    job.destinations[1]["windowslogonusername"] = "bob";
    ASSERT_TRUE(storage->addJob(job));

    const auto mine = storage->getHistory("trackid", "MINE").value();
    ASSERT_EQ(mine.size(), 1u);
    ASSERT_EQ(mine[0].destinations.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        // Destinations come back in the order they had in the job, each with the id the database
        // gave it.
        const FieldMap &row = mine[0].destinations[i];
        EXPECT_EQ(row.at("destination"), "MINE-" + std::to_string(i));
        EXPECT_EQ(row.at("trackid"), "MINE");
        EXPECT_EQ(row.at("windowslogonusername"), "alice");
        EXPECT_FALSE(row.at("id").empty());
    }
    // A read by user filters both tables: if the logon name in the second destination above had
    // been stored, a row of "MINE" would match here.
    const auto bobs = storage->getHistory("windowslogonusername", "bob").value();
    ASSERT_EQ(bobs.size(), 1u);
    EXPECT_EQ(bobs[0].jobinfo.at("trackid"), "OTHER");
    EXPECT_EQ(bobs[0].destinations.size(), 1u);
}

TEST_F(FaxHistoryStorageTest, ValuesWithQuotesAndNonAsciiTextRoundTrip) {
    auto storage = open();
    const std::string trackid = "it's-'quoted''";
    const std::string user = "O'Brien";
    JobInfo job = makeJob(trackid, "20240101000000", 1, user);
    job.jobinfo["jobname"] = "Rapport d'été 日本語 ✓.pdf";
    // Would end the statement and drop the table if values were pasted into the SQL text; it has
    // to come back unchanged as data.
    job.jobinfo["userid"] = "x'); DROP TABLE jobHistory; --";
    job.destinations[0]["to_company"] = "Müller & Söhne 'GmbH'";
    ASSERT_TRUE(storage->addJob(job));

    // The awkward values are also used as search values, so the read path is covered as well as
    // the insert.
    for (const auto &[column, value] :
         {std::pair<std::string, std::string>{"trackid", trackid}, {"windowslogonusername", user}}) {
        const auto jobs = storage->getHistory(column, value).value();
        ASSERT_EQ(jobs.size(), 1u) << column;
        EXPECT_EQ(jobs[0].jobinfo.at("trackid"), trackid);
        EXPECT_EQ(jobs[0].jobinfo.at("jobname"), job.jobinfo.at("jobname"));
        EXPECT_EQ(jobs[0].jobinfo.at("userid"), job.jobinfo.at("userid"));
        // Never set, so it is NULL in the table; reading turns it into an empty string and the
        // field is present.
        EXPECT_EQ(jobs[0].jobinfo.at("status"), "");
        ASSERT_EQ(jobs[0].destinations.size(), 1u);
        EXPECT_EQ(jobs[0].destinations[0].at("to_company"), "Müller & Söhne 'GmbH'");
    }

    ASSERT_TRUE(storage->updateJob(trackid, {{"status", "error"}, {"statusdetail", "l'erreur ‘x’"}}));
    const auto updated = storage->getHistory("trackid", trackid).value();
    ASSERT_EQ(updated.size(), 1u);
    EXPECT_EQ(updated[0].jobinfo.at("statusdetail"), "l'erreur ‘x’");
}

TEST_F(FaxHistoryStorageTest, UpdateJobWritesOnlyTheGivenColumnsOfOneJob) {
    auto storage = open();
    ASSERT_TRUE(storage->addJob(makeJob("A", "20240101000000")));
    ASSERT_TRUE(storage->addJob(makeJob("B", "20240102000000")));
    ASSERT_TRUE(storage->updateJob("A", {{"status", "sending"}, {"pagenumber", "3"}}));
    // Leaves out pagenumber, which must keep the "3" of the first update. "notification" is
    // ignored here just as in addJob.
    ASSERT_TRUE(storage->updateJob(
        "A", {{"status", "success"}, {"statusdetail", "fax_send_complete"}, {"notification", "all"}}));
    // Updating a track id that is not stored succeeds without changing or adding a row.
    EXPECT_TRUE(storage->updateJob("NOT STORED", {{"status", "error"}}));

    // Refused in turn: an unknown column, one column given twice in different case, SQL text in
    // place of a column name, and an update with no columns. Column names cannot be bound as
    // parameters, so they must match the known list. Each of those with a status tries "error",
    // and "success" must still be there below.
    EXPECT_FALSE(storage->updateJob("A", {{"faxcolor", "red"}}));
    EXPECT_FALSE(storage->updateJob("A", {{"status", "error"}, {"STATUS", "error"}}));
    EXPECT_FALSE(storage->updateJob("A", {{"status = 'error' WHERE 1 --", "x"}}));
    EXPECT_FALSE(storage->updateJob("A", {}));

    const auto a = storage->getHistory("trackid", "A").value();
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].jobinfo.at("status"), "success");
    EXPECT_EQ(a[0].jobinfo.at("statusdetail"), "fax_send_complete");
    EXPECT_EQ(a[0].jobinfo.at("pagenumber"), "3");
    EXPECT_EQ(a[0].jobinfo.at("jobname"), "report.pdf");
    const auto b = storage->getHistory("trackid", "B").value();
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].jobinfo.at("status"), "");
    EXPECT_EQ(storage->getHistory("", "").value().size(), 2u);
}

TEST_F(FaxHistoryStorageTest, GetHistorySelectsByColumnAndValue) {
    auto storage = open();
    ASSERT_TRUE(storage->addJob(makeJob("A", "20240101000000", 2, "alice")));
    ASSERT_TRUE(storage->addJob(makeJob("B", "20240102000000", 1, "bob")));
    ASSERT_TRUE(storage->addJob(makeJob("C", "20240103000000", 3, "alice")));
    struct Case {
        const char *column;
        const char *value;
        std::optional<size_t> jobs; // no list: the read is refused
        size_t destinations;
    };
    // An empty column or an empty value means no filter, so all 3 jobs with 2 + 1 + 3 = 6
    // destinations come back; the column is then not checked, as "status" shows. With a value, the
    // column must exist in both tables, in any letter case. "alice" gives 2 + 3 = 5 destinations.
    const Case cases[] = {
        {"", "", 3, 6},
        {"trackid", "", 3, 6},
        {"", "alice", 3, 6},
        {"windowslogonusername", "alice", 2, 5},
        {"WindowsLogonUserName", "bob", 1, 1},
        {"trackid", "C", 1, 3},
        {"trackid", "missing", 0, 0},
        {"status", "", 3, 6},
        {"jobname", "report.pdf", std::nullopt, 0}, // not a column of both tables
        {"1=1 OR trackid", "x", std::nullopt, 0},   // no column at all
    };
    for (const auto &c : cases) {
        const auto jobs = storage->getHistory(c.column, c.value);
        // Compares refusal first: "missing" must give an empty list, while "jobname" must give no
        // list.
        ASSERT_EQ(jobs.has_value(), c.jobs.has_value()) << c.column << "=" << c.value;
        if (!jobs)
            continue;
        size_t destinations = 0;
        for (const auto &job : *jobs)
            destinations += job.destinations.size();
        EXPECT_EQ(jobs->size(), *c.jobs) << c.column << "=" << c.value;
        EXPECT_EQ(destinations, c.destinations) << c.column << "=" << c.value;
    }
}

TEST_F(FaxHistoryStorageTest, AHistoryThatCannotBeReadGivesNoListNotAnEmptyOne) {
    auto storage = open();
    ASSERT_TRUE(storage->addJob(makeJob("A", "20240101000000")));
    EXPECT_EQ(storage->getHistory("", "").value().size(), 1u);
    // Another program broke the file's schema: the read fails, it does not find "no jobs".
    ASSERT_TRUE(RawDatabase(databasePath()).exec("DROP TABLE Destination;"));
    // Both read paths are tried, the unfiltered one and the one with a condition.
    EXPECT_FALSE(storage->getHistory("", "").has_value());
    EXPECT_FALSE(storage->getHistory("trackid", "A").has_value());
}

TEST_F(FaxHistoryStorageTest, PruningKeepsTheNewestSendTimesAndTakesDestinationsAndImages) {
    setOptions("50", "historyandimage");
    auto storage = open();
    // Stored out of send-time order: the prune goes by "sendtime", not by arrival.
    for (int i = 0; i < 50; ++i) {
        // 7 and 50 share no factor, so the 50 jobs get each number from 10 to 59 once, out of
        // order: i = 0 gives 10, i = 1 gives 17, i = 7 gives 59 and i = 8 gives 16.
        const int minute = (i * 7) % 50 + 10;
        const std::string trackid = "J" + std::to_string(minute);
        JobInfo job = makeJob(trackid, "202401011200" + std::to_string(minute), 2);
        job.jobinfo["sendimagefilename"] = trackid + ".tif";
        putImage(trackid + ".tif");
        ASSERT_TRUE(storage->addJob(job));
    }
    // False means that nothing was pruned; a count equal to the limit is not over it.
    EXPECT_FALSE(storage->deleteOld()) << "exactly at the limit";
    EXPECT_EQ(count("jobHistory"), "50");
    EXPECT_TRUE(fs::exists(folder + "image/J10.tif"));

    JobInfo newest = makeJob("J99", "20240101120099", 2);
    // addJob prunes by itself: the 51st job pushes out J10, the one with the lowest send time.
    // Send times are compared as text, so the "99" at the end sorts after "59".
    ASSERT_TRUE(storage->addJob(newest));
    EXPECT_EQ(count("jobHistory"), "50");
    EXPECT_EQ(count("Destination"), "100");
    EXPECT_TRUE(storage->getHistory("trackid", "J10").value().empty());
    RawDatabase raw(databasePath());
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM Destination WHERE trackid='J10'"), "0");
    EXPECT_FALSE(fs::exists(folder + "image/J10.tif"));
    EXPECT_TRUE(fs::exists(folder + "image/J11.tif"));
    // Deleted rows leave free pages in the file; a count of 0 shows that the prune gave them back.
    EXPECT_EQ(raw.scalar("PRAGMA freelist_count"), "0") << "vacuumed";

    // The viewer lowers the limit and prunes at once.
    setOptions("2", "historyandimage");
    EXPECT_TRUE(storage->deleteOld());
    const auto left = storage->getHistory("", "").value();
    ASSERT_EQ(left.size(), 2u);
    // The order in which getHistory lists jobs is not part of this check, so the ids are compared
    // as a set.
    std::set<std::string> ids = {left[0].jobinfo.at("trackid"), left[1].jobinfo.at("trackid")};
    EXPECT_EQ(ids, (std::set<std::string>{"J59", "J99"}));
    EXPECT_EQ(count("Destination"), "4");
    EXPECT_FALSE(fs::exists(folder + "image/J58.tif"));
    EXPECT_TRUE(fs::exists(folder + "image/J59.tif"));

    // A limit of 0 empties the history completely, the newest job included.
    setOptions("0", "history");
    EXPECT_TRUE(storage->deleteOld());
    EXPECT_EQ(count("jobHistory"), "0");
    EXPECT_EQ(count("Destination"), "0");
}

// Among equal send times the job stored last stays. The prune's vacuum keeps the table's rowids (its primary key
// has an index, so the rows are copied with their rowids), so the order of storing holds across prunes.
TEST_F(FaxHistoryStorageTest, AmongEqualSendTimesTheJobsStoredLastStayAcrossPrunes) {
    setOptions("2", "historyandimage");
    auto storage = open();
    RawDatabase raw(databasePath());
    const std::string sametime = "20240101120000";
    // The limit is 2, so adding Q3 triggers the first prune, and Q1, stored first among equal
    // times, goes.
    for (const char *trackid : {"Q1", "Q2", "Q3"}) {
        JobInfo job = makeJob(trackid, sametime);
        job.jobinfo["sendimagefilename"] = std::string(trackid) + ".tif";
        putImage(std::string(trackid) + ".tif");
        ASSERT_TRUE(storage->addJob(job));
    }
    // Shows each track id with its rowid, such as "Q2@2". Renumbering by the vacuum would show as
    // "Q2@1" and could mix up the order of storing for the next prune.
    const auto kept = [&] { return raw.column("SELECT trackid || '@' || rowid FROM jobHistory ORDER BY rowid"); };
    EXPECT_EQ(kept(), (std::vector<std::string>{"Q2@2", "Q3@3"}));
    EXPECT_EQ(raw.column("SELECT trackid FROM Destination ORDER BY id"), (std::vector<std::string>{"Q2", "Q3"}));
    EXPECT_FALSE(fs::exists(folder + "image/Q1.tif"));
    EXPECT_TRUE(fs::exists(folder + "image/Q3.tif"));
    EXPECT_EQ(raw.scalar("PRAGMA freelist_count"), "0") << "vacuumed";

    // The second prune meets the rows as the first one's vacuum left them.
    ASSERT_TRUE(storage->addJob(makeJob("Q4", sametime)));
    EXPECT_EQ(kept(), (std::vector<std::string>{"Q3@3", "Q4@4"}));
    // A later send time still outranks the order of storing.
    ASSERT_TRUE(storage->addJob(makeJob("Q0", "20240101115959")));
    // Q0 is stored last and takes rowid 5, but its send time is one second earlier than the
    // others, so its own addJob prunes it again.
    EXPECT_EQ(kept(), (std::vector<std::string>{"Q3@3", "Q4@4"}));
    ASSERT_TRUE(storage->addJob(makeJob("Q5", "20240101120001")));
    // Q5 also gets rowid 5: SQLite gives the highest rowid plus one, and Q0's row is gone, leaving
    // 4 as the highest. Q3 is now the oldest and goes.
    EXPECT_EQ(kept(), (std::vector<std::string>{"Q4@4", "Q5@5"}));
}

// Track ids that are one text but different values to SQLite (one stored as text, one as a blob) both come back as
// "Q1": each job gets every destination of that text, as a second job with the same key always did.
TEST_F(FaxHistoryStorageTest, JobsWhoseTrackIdsAreEqualAsTextEachGetTheirDestinations) {
    auto storage = open();
    RawDatabase raw(databasePath());
    ASSERT_TRUE(
        raw.exec("PRAGMA foreign_keys = ON;"
                 "INSERT INTO jobHistory (trackid, sendtime, windowslogonusername) VALUES ('Q1', 't1', 'alice');"
                 "INSERT INTO jobHistory (trackid, sendtime, windowslogonusername) VALUES (X'5131', 't2', "
                 "'alice');"
                 "INSERT INTO Destination (trackid, windowslogonusername, destination) VALUES ('Q1', 'alice', "
                 "'0311');"
                 "INSERT INTO Destination (trackid, windowslogonusername, destination) VALUES (X'5131', "
                 "'alice', '0622');"));
    // Confirms the setup: had both ids been stored as text, the test would no longer cover the
    // case it is about.
    ASSERT_EQ(raw.column("SELECT typeof(trackid) FROM jobHistory ORDER BY sendtime"),
              (std::vector<std::string>{"text", "blob"}));
    // Reads once without a filter and once by user, so that both ways of matching destinations to
    // jobs are covered.
    for (const auto &[column, value] :
         std::vector<std::pair<std::string, std::string>>{{"", ""}, {"windowslogonusername", "alice"}}) {
        const auto jobs = storage->getHistory(column, value);
        ASSERT_TRUE(jobs.has_value());
        ASSERT_EQ(jobs->size(), 2u);
        for (const JobInfo &job : *jobs) {
            SCOPED_TRACE(job.jobinfo.at("sendtime") + " read by " + column);
            EXPECT_EQ(job.jobinfo.at("trackid"), "Q1");
            ASSERT_EQ(job.destinations.size(), 2u);
            // A multiset keeps duplicates, so getting one destination twice in place of the other
            // would fail, while the order stays open.
            std::multiset<std::string> numbers;
            for (const FieldMap &destination : job.destinations) {
                // Returns a marker for an absent field, so that the test reports it as a failed
                // comparison and not as an exception from at.
                const auto value = [&](const char *name) {
                    const auto found = destination.find(name);
                    return found == destination.end() ? std::string("<missing>") : found->second;
                };
                EXPECT_EQ(value("trackid"), "Q1");
                EXPECT_NE(value("id"), "<missing>");
                numbers.insert(value("destination"));
            }
            EXPECT_EQ(numbers, (std::multiset<std::string>{"0311", "0622"}));
        }
    }
}

TEST_F(FaxHistoryStorageTest, NegativeNumberToKeepPrunesNothing) {
    // The option is read as -5, as is, and a negative limit must not be taken as fewer than zero
    // jobs to keep: all three jobs stay and deleteOld reports false.
    setOptions("-5", "history");
    auto storage = open();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(storage->addJob(makeJob("N" + std::to_string(i), "2024010100000" + std::to_string(i))));
    EXPECT_FALSE(storage->deleteOld());
    EXPECT_EQ(count("jobHistory"), "3");
}

// A table made beforehand with a deferred constraint lets a COMMIT fail on demand.
class RefusedCommitTest : public FaxHistoryStorageTest {
protected:
    // Has to run before the storage is created. Creating a storage leaves an existing table as it
    // is and adds the missing ones, so the prepared constraint stays in force. The folder is made
    // here because no storage has done it yet.
    void makeSchema(const std::string &statements) {
        fs::create_directories(folder);
        RawDatabase raw(databasePath(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        ASSERT_TRUE(raw.exec(statements));
    }
};

TEST_F(RefusedCommitTest, AddJobWhoseCommitFailsLeavesNoTransactionOpen) {
    // The job's userid "u1" must match a stored track id, and none does. As the constraint is
    // deferred, the INSERT passes and only the COMMIT fails.
    makeSchema("CREATE TABLE jobHistory (trackid TEXT PRIMARY KEY,sendtime TEXT NOT NULL,jobname TEXT,"
               "userid TEXT REFERENCES jobHistory(trackid) DEFERRABLE INITIALLY DEFERRED,windowslogonusername TEXT,"
               "ipaddress TEXT,coverletterprint TEXT,sendimagefilename TEXT,pagenumber TEXT,documentnumber TEXT,"
               "status TEXT,statusdetail TEXT);");
    auto storage = open();
    EXPECT_FALSE(storage->addJob(makeJob("T1", "20240101000000")));
    // After such a failed COMMIT, SQLite keeps the transaction open, so the storage must roll back
    // explicitly or the write lock stays taken.
    EXPECT_TRUE(RawDatabase(databasePath()).writeLockFree());
    EXPECT_EQ(count("jobHistory"), "0");
    EXPECT_EQ(count("Destination"), "0");

    JobInfo valid = makeJob("T2", "20240101000000");
    // Without userid the column is NULL, which satisfies a foreign key, so the same storage must
    // be able to commit again.
    valid.jobinfo.erase("userid");
    EXPECT_TRUE(storage->addJob(valid));
    EXPECT_EQ(count("jobHistory"), "1");
}

TEST_F(RefusedCommitTest, PruneWhoseCommitFailsKeepsRowsAndImages) {
    // This reference has no ON DELETE CASCADE, so pruning a job would leave its destination
    // without a parent. Being deferred, the violation appears only when the prune commits.
    makeSchema("CREATE TABLE Destination (id INTEGER PRIMARY KEY,trackid TEXT REFERENCES jobHistory DEFERRABLE "
               "INITIALLY DEFERRED,windowslogonusername TEXT,destination TEXT,linetype TEXT,to_contact TEXT,"
               "to_company TEXT);");
    setOptions("1", "historyandimage");
    auto storage = open();
    JobInfo older = makeJob("OLD", "20240101000000");
    older.jobinfo["sendimagefilename"] = "old.tif";
    const std::string image = putImage("old.tif");
    ASSERT_TRUE(storage->addJob(older));
    // True although the prune that follows fails: the job's own commit is separate, and both jobs
    // are still there below.
    ASSERT_TRUE(storage->addJob(makeJob("NEW", "20240102000000")));

    EXPECT_TRUE(fs::exists(image));
    EXPECT_EQ(storage->getHistory("", "").value().size(), 2u);
    // False also covers a failed prune, not just one with nothing to remove. The image must
    // outlive the failure, so files may be deleted only once the row deletion is committed.
    EXPECT_FALSE(storage->deleteOld());
    EXPECT_TRUE(fs::exists(image));
    EXPECT_TRUE(RawDatabase(databasePath()).writeLockFree());
}

TEST_F(FaxHistoryStorageTest, ImageDeletionStaysOnRegularFilesInsideTheImageFolder) {
    auto storage = open();
    const std::string outside = root.path() + "/outside.tif";
    writeWholeFile(outside, "keep");
    writeWholeFile(folder + "FAXHistory.tif", "keep");
    putImage("present.tif");
    fs::create_directories(folder + "image/folder.tif");
    // Two kinds of link are set up inside the image folder: this one to a single file, and further
    // down one to a whole folder.
    fs::create_symlink(outside, folder + "image/link.tif");
    fs::create_directories(root.path() + "/elsewhere");
    writeWholeFile(root.path() + "/elsewhere/x.tif", "keep");
    fs::create_directory_symlink(root.path() + "/elsewhere", folder + "image/linked");

    struct Case {
        std::string name;
        std::string mustStay;
    };
    // "sub/../../FAXHistory.tif" starts inside the image folder but resolves to the history folder
    // above it. "link.tif" appears twice to check both the target and the link itself.
    // "linked/x.tif" has no dots at all and leaves the folder only through a linked directory.
    const Case kept[] = {
        {"../../../../../outside.tif", outside},
        {"../FAXHistory.tif", folder + "FAXHistory.tif"},
        {"sub/../../FAXHistory.tif", folder + "FAXHistory.tif"},
        {outside, outside},
        {"\\outside.tif", outside},
        {"c:outside.tif", outside},
        {"link.tif", outside},
        {"link.tif", folder + "image/link.tif"},
        {"linked/x.tif", root.path() + "/elsewhere/x.tif"},
        {"folder.tif", folder + "image/folder.tif"},
    };
    for (const auto &c : kept) {
        // A name that is refused is not an error: the call returns true and leaves the file where
        // it is.
        EXPECT_TRUE(storage->deleteImageFile({{"sendimagefilename", c.name}})) << c.name;
        // Looks at the entry itself without following a link, so removal of the link would be
        // noticed even while its target exists.
        EXPECT_TRUE(fs::exists(fs::symlink_status(c.mustStay))) << c.name;
    }
    // No name, an empty name and a file that is already gone all count as done.
    EXPECT_TRUE(storage->deleteImageFile({}));
    EXPECT_TRUE(storage->deleteImageFile({{"sendimagefilename", ""}}));
    EXPECT_TRUE(storage->deleteImageFile({{"sendimagefilename", "missing.tif"}}));

    // Plain subfolders are allowed, so the refusals above do not come from the slash in the name.
    const std::string nested = putImage("2024/01/page.tif");
    EXPECT_TRUE(storage->deleteImageFile({{"sendimagefilename", "present.tif"}}));
    EXPECT_TRUE(storage->deleteImageFile({{"sendimagefilename", "2024/01/page.tif"}}));
    EXPECT_FALSE(fs::exists(folder + "image/present.tif"));
    EXPECT_FALSE(fs::exists(nested));
}

// The installer may link the machine's places elsewhere (a linked /var, /var/lib/vr500 or VR500_ROOT): links are
// followed up to the common application-data folder and refused below it.
TEST_F(FaxHistoryStorageTest, LinksAreFollowedUpToTheCommonApplicationDataFolderOnly) {
    testsupport::TempDir elsewhere;
    const std::string linkedRoot = elsewhere.path() + "/root";
    fs::create_directory_symlink(root.path(), linkedRoot);
    // The cases build on each other: the root variable is reset after each one, but moved folders
    // and links stay. In the third case ProgramData is therefore already a link, and VORAN_DRV
    // below it becomes one too.
    const struct {
        const char *what;
        std::function<void()> arrange;
        bool stored;
    } cases[] = {
        {"the root is a link", [&] { ::setenv("VR500_ROOT", linkedRoot.c_str(), 1); }, true},
        {"the common application-data folder is a link",
         [&] {
             // The rename takes the existing database along, so the job of the first case moves
             // with it. It works only if both temporary folders are on one file system.
             fs::rename(root.path() + "/ProgramData", elsewhere.path() + "/ProgramData");
             fs::create_directory_symlink(elsewhere.path() + "/ProgramData", root.path() + "/ProgramData");
         },
         true},
        {"a folder below it is a link",
         [&] {
             const std::string drivers = root.path() + "/ProgramData/VORAN_DRV";
             fs::rename(drivers, elsewhere.path() + "/VORAN_DRV");
             fs::create_directory_symlink(elsewhere.path() + "/VORAN_DRV", drivers);
         },
         false},
    };
    int trackid = 0;
    for (const auto &c : cases) {
        // Makes sure the folders exist before they are moved; the storage is a temporary and is
        // closed again before the rearrangement.
        ASSERT_TRUE(open());
        c.arrange();
        auto storage = FaxHistoryStorage::create(printer);
        // Refusal may come from create or from addJob; either way nothing may be stored behind the
        // link.
        EXPECT_EQ(storage && storage->addJob(makeJob("L" + std::to_string(++trackid), "20240101000000")), c.stored)
            << c.what;
        ::setenv("VR500_ROOT", root.path().c_str(), 1);
    }
    // Read at the place the folders were finally moved to. L1 and L2 in one file show that both
    // accepted cases reached the same database, and no L3 shows that the refused one wrote
    // nothing.
    EXPECT_EQ(RawDatabase(elsewhere.path() + "/VORAN_DRV/VR500 Fax Driver/OfficeFax/history/FAXHistory.qdb")
                  .scalar("SELECT group_concat(trackid) FROM jobHistory"),
              "L1,L2");
}

TEST_F(FaxHistoryStorageTest, ImageFolderThatIsALinkIsNotFollowed) {
    auto storage = open();
    fs::create_directories(root.path() + "/elsewhere");
    writeWholeFile(root.path() + "/elsewhere/page.tif", "keep");
    // Swapped for a link once the storage is open.
    fs::remove(folder + "image");
    // The storage was created while this was a real folder, so a check made only at creation would
    // miss the change; it must be made again when an image is deleted.
    fs::create_directory_symlink(root.path() + "/elsewhere", folder + "image");
    JobInfo job = makeJob("T1", "20240101000000");
    job.jobinfo["sendimagefilename"] = "page.tif";
    EXPECT_TRUE(storage->addJob(job)); // "history": the image would be deleted
    EXPECT_TRUE(fs::exists(root.path() + "/elsewhere/page.tif"));
}

TEST_F(FaxHistoryStorageTest, TwoProcessesWritingAtOnceLoseNothing) {
    // Far above the 300 jobs written below, so pruning cannot remove any and each missing row
    // counts as a lost write.
    setOptions("10000", "history");
    // Creates the folder and schema first and closes the storage again, so the two processes
    // compete only in writing jobs.
    ASSERT_TRUE(open());
    const int jobsPerWriter = 150;
    const std::string writer = testsupport::binaryPath("history_writer");
    // Both processes run at the same time, as the first is not waited for until the second has
    // started. Their track ids must differ, since trackid is the primary key and all 300 rows are
    // expected.
    const pid_t first = testsupport::spawnProcess({writer, printer, "P", std::to_string(jobsPerWriter)});
    const pid_t second = testsupport::spawnProcess({writer, printer, "Q", std::to_string(jobsPerWriter)});
    // An exit code of 0 from each is expected before the counts are looked at.
    EXPECT_EQ(testsupport::waitProcess(first), 0);
    EXPECT_EQ(testsupport::waitProcess(second), 0);

    RawDatabase raw(databasePath());
    EXPECT_EQ(raw.scalar("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM jobHistory"), std::to_string(2 * jobsPerWriter));
    // Counts rows that also carry the later status and page number, so an update lost to the other
    // writer shows even when the row itself was stored.
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM jobHistory WHERE status='success' AND pagenumber='2'"),
              std::to_string(2 * jobsPerWriter));
    // Joins on both the track id and the logon name, so a destination filed under the wrong job or
    // user is not counted. Two destinations for each of the 300 jobs make 600, which is 4 * 150.
    EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM Destination d JOIN jobHistory j ON d.trackid = j.trackid AND "
                         "d.windowslogonusername = j.windowslogonusername"),
              std::to_string(4 * jobsPerWriter));
    // Reads the result through the storage as well, which must put the interleaved rows of both
    // writers back together with two destinations per job.
    auto storage = open();
    const auto jobs = storage->getHistory("", "").value();
    ASSERT_EQ(jobs.size(), static_cast<size_t>(2 * jobsPerWriter));
    for (const auto &job : jobs)
        ASSERT_EQ(job.destinations.size(), 2u) << job.jobinfo.at("trackid");
}

} // namespace
