// The viewer's operations on the whole history: reading by user, deleting everything, exporting as CSV.
#include "source/FaxHistoryFactory.h"
#include "source/FaxHistoryStorage.h"
#include "tests/FaxPrinter.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::readWholeFile;
using testsupport::writeWholeFile;

// The fixture creates the printer, the storage, the save folder and the database path from this
// one name, so they refer to the same history.
const std::string printer = "Export Fax";

// Without the second argument the job has no destinations, which is how the fixture job "T2" gets
// its single CSV line with empty destination columns.
JobInfo job(const FieldMap &fields, const std::vector<FieldMap> &destinations = {}) {
    JobInfo info;
    info.jobinfo = fields;
    info.destinations = destinations;
    return info;
}

// The jobs of the CSV fixture: two destinations; none; an untranslatable status and empty words.
const std::vector<JobInfo> fixtureJobs = {
    job({{"trackid", "T1"},
         {"sendtime", "20240105093000"},
         {"documentnumber", "0012"},
         {"jobname", "Report \"Q1\", final"},
         {"windowslogonusername", "alice"},
         {"ipaddress", "192.0.2.10"},
         {"coverletterprint", "on"},
         {"sendimagefilename", "T1.tif"},
         {"pagenumber", "3"},
         {"status", "success"},
         {"statusdetail", "fax_send_complete"}},
        {{{"destination", "0123 456"}, {"linetype", "g3"}}, {{"destination", "0987"}, {"linetype", "sip"}}}),
    job({{"trackid", "T2"},
         {"sendtime", "20240106100000"},
         {"jobname", "line1\r\nline2"},
         {"windowslogonusername", "root"},
         {"coverletterprint", "off"},
         {"status", "sending"},
         {"statusdetail", ""}}),
    job({{"trackid", "T3"},
         {"sendtime", "20240107110000"},
         {"jobname", "fax.pdf"},
         {"windowslogonusername", "bob"},
         {"pagenumber", "1"},
         {"status", "bogus"},
         {"coverletterprint", ""}},
        {{{"destination", "555"}, {"linetype", ""}}}),
};

// Gives each test its own root with a printer, an open storage and an existing export folder.
// Tests store jobs and images themselves, so a test that stores none works on an empty history.
class HistoryExportTest : public testing::Test {
protected:
    // The locale is set before the storage is created. LANGUAGE is cleared because gettext lets it
    // outrank LC_ALL, and a developer's own setting could then change the header and status texts
    // the CSV is compared with.
    void SetUp() override {
        // The header texts are the English catalog's.
        ::unsetenv("LANGUAGE");
        ::setenv("LC_ALL", "en_US.UTF-8", 1);
        testsupport::makeFaxPrinter(printer);
        testsupport::setSaveOptions(printer, "500", "historyandimage");
        storage = FaxHistoryStorage::create(printer);
        // A fatal failure in SetUp() keeps gtest from running the test body, so the tests use the
        // pointer without checking it again.
        ASSERT_TRUE(storage);
        // The path ends in a separator; the tests append "image/" to it directly.
        folder = FaxHistoryStorage::getSaveFolderPath(printer);
        // The target has to exist beforehand: backup() makes "FaxHistory" inside it but refuses a
        // target that is missing.
        fs::create_directories(target);
    }

    // Stores three jobs with three destinations in all (2 + 0 + 1), the numbers the later row
    // counts rely on. A failed assertion leaves this helper, not the calling test, which is still
    // marked as failed.
    void storeFixtureJobs() {
        for (const JobInfo &info : fixtureJobs)
            ASSERT_TRUE(storage->addJob(info));
    }

    // The name may hold sub-folders, as "2024/01/T9.tif" does; they are made on the way. Writing
    // an image adds no job, so a file can lie here that no row names. Returns the full path, for
    // checking later whether the file survived.
    std::string putImage(const std::string &name, const std::string &bytes = "II*\0image") {
        const std::string path = folder + "image/" + name;
        fs::create_directories(fs::path(path).parent_path());
        writeWholeFile(path, bytes);
        return path;
    }

    // Asks the database file itself rather than the storage under test, so a wrong answer from the
    // storage cannot hide rows left behind. The result is the first column of the first row as
    // text, hence comparisons with "0" and not 0. The table name goes into the SQL as it stands
    // and must be a plain identifier.
    std::string count(const std::string &table) {
        return testsupport::querySql(testsupport::historyDatabasePath(printer), "SELECT COUNT(*) FROM " + table)
            .at(0)
            .at(0);
    }

    // Must stay the first member: the paths below are initialised from it, and members are
    // destroyed in reverse order, so it outlasts the open storage.
    testsupport::ScopedRoot root;
    std::unique_ptr<FaxHistoryStorage> storage;
    std::string folder;
    const std::string target = root.path() + "/export";
    const std::string exported = target + "/FaxHistory/";
    // A place beside the export folder that neither export nor deletion may touch. SetUp() does
    // not make it; tests that plant links to it do.
    const std::string outside = root.path() + "/outside";
};

// Comparing whole files also covers the byte order mark, the quoting, the line ends and the order
// of the jobs, which a comparison of parsed fields could miss.
TEST_F(HistoryExportTest, CsvMatchesTheFixtureByteForByte) {
    storeFixtureJobs();
    EXPECT_TRUE(storage->backup(target));
    EXPECT_EQ(readWholeFile(exported + "History.csv"),
              readWholeFile(testsupport::sourcePath("tests/fixtures/History.csv")));
}

// Splits a CSV text whose every field is quoted and whose every line ends in CR LF; false when it is not so.
bool splitQuotedCsv(const std::string &text, std::vector<std::vector<std::string>> &lines) {
    // The outer loop takes one line per round, the inner one a field per round. An empty text is
    // accepted and gives no lines; after a false result the lines finished so far remain in the
    // output.
    size_t at = 0;
    while (at < text.size()) {
        std::vector<std::string> fields;
        for (;;) {
            // After a comma at the very end of the text the index equals size(), where operator[]
            // yields a NUL character, so this check also rejects a missing last field.
            if (text[at] != '"')
                return false;
            std::string field;
            // Starts behind the opening quote and stops on the closing one. For "a""b" it takes a,
            // turns the doubled quote into a single one, takes b and stops, leaving a"b. Commas
            // and line breaks in between are ordinary characters.
            for (++at;; ++at) {
                if (at >= text.size())
                    return false;
                if (text[at] == '"') {
                    if (at + 1 < text.size() && text[at + 1] == '"') {
                        field += '"';
                        ++at;
                        continue;
                    }
                    break;
                }
                field += text[at];
            }
            fields.push_back(field);
            ++at;
            // The index is at most size() here, so compare() cannot throw. With nothing left it
            // reports a difference and the next check returns false: the last line needs its CR LF
            // too.
            if (text.compare(at, 2, "\r\n") == 0)
                break;
            if (at >= text.size() || text[at] != ',')
                return false;
            ++at;
        }
        at += 2;
        lines.push_back(fields);
    }
    return true;
}

// What the byte-for-byte comparison holds the export to, read back from the fixture itself.
TEST(HistoryExportFixture, HoldsTheFileFormat) {
    const std::string fixture = readWholeFile(testsupport::sourcePath("tests/fixtures/History.csv"));
    // Fatal, because the parsing below skips exactly these three bytes and would otherwise start
    // inside the first field.
    ASSERT_EQ(fixture.substr(0, 3), "\xEF\xBB\xBF");
    std::vector<std::vector<std::string>> lines;
    ASSERT_TRUE(splitQuotedCsv(fixture.substr(3), lines));
    ASSERT_EQ(lines.size(), 5u); // the header, two lines of the job with two destinations, one each for the others
    for (const auto &line : lines)
        EXPECT_EQ(line.size(), 12u);
    EXPECT_EQ(lines[0], (std::vector<std::string>{"Date/Time", "Document Number", "Original Document File Name",
                                                  "Destination", "Line", "Number of Pages", "Status (Outline)",
                                                  "Status (Details)", "Windows Login Name", "Device IP Address",
                                                  "Cover Sheet", "Image File Name (TIFF)"}));
    // Two destinations: two lines that differ only in "destination" and "linetype".
    for (const size_t column : {0u, 1u, 2u, 5u, 6u, 7u, 8u, 9u, 10u, 11u})
        EXPECT_EQ(lines[1][column], lines[2][column]) << column;
    // The two lines keep the order in which the job lists its destinations.
    EXPECT_EQ(lines[1][3], "0123 456");
    EXPECT_EQ(lines[2][3], "0987");
    // The stored words "g3" and "sip" must give different texts; the exact wording is left to the
    // byte-for-byte comparison.
    EXPECT_NE(lines[1][4], lines[2][4]);
    // A quote doubled, a comma kept; a line break kept; no destination gives empty "destination" and "linetype".
    EXPECT_NE(fixture.find("\"Report \"\"Q1\"\", final\""), std::string::npos);
    EXPECT_EQ(lines[1][2], "Report \"Q1\", final");
    EXPECT_EQ(lines[3][2], "line1\r\nline2");
    EXPECT_EQ(lines[3][3], "");
    EXPECT_EQ(lines[3][4], "");
    // A status word without a catalog text and an empty word are empty; stored values stand as they are.
    EXPECT_EQ(lines[4][6], "");
    EXPECT_EQ(lines[4][10], "");
    EXPECT_EQ(lines[4][4], "");
    EXPECT_EQ(lines[1][6], "Completed");
    // The send time is exported as the stored digits, not turned into a readable date.
    EXPECT_EQ(lines[1][0], "20240105093000");
}

TEST_F(HistoryExportTest, EmptyHistoryWritesTheByteOrderMarkAndTheHeaderOnly) {
    EXPECT_TRUE(storage->backup(target));
    const std::string fixture = readWholeFile(testsupport::sourcePath("tests/fixtures/History.csv"));
    // No header text contains a line break, so the first CR LF ends the header line. The two added
    // characters keep that CR LF in the expected text, and the mark is included because the prefix
    // starts at byte 0.
    EXPECT_EQ(readWholeFile(exported + "History.csv"), fixture.substr(0, fixture.find("\r\n") + 2));
}

TEST_F(HistoryExportTest, KeptImagesAreCopiedWithTheirSubFolders) {
    storeFixtureJobs();
    putImage("T1.tif", "first");
    // None of the stored jobs names this image: copying follows the image folder, not the rows.
    putImage("2024/01/T9.tif", "nested");
    putImage("upper.TIF");
    putImage("notes.txt");
    fs::create_directories(exported + "image");
    // Longer than the new content on purpose of the check: overwriting without truncating would
    // leave "firstopy" instead of "first".
    writeWholeFile(exported + "image/T1.tif", "old copy");
    EXPECT_TRUE(storage->backup(target));
    EXPECT_EQ(readWholeFile(exported + "image/T1.tif"), "first");
    EXPECT_EQ(readWholeFile(exported + "image/2024/01/T9.tif"), "nested");
    // The ending is matched with its case, so ".TIF" is not taken for ".tif".
    EXPECT_FALSE(fs::exists(exported + "image/upper.TIF"));
    EXPECT_FALSE(fs::exists(exported + "image/notes.txt"));
}

// Another user may have prepared any of these names in a folder every user can write.
struct PlantedLink {
    // Also becomes the last part of the test's name, so it has to be unique and made of letters,
    // digits or underscores.
    const char *name;
    const char *at; // below the export folder
    bool folder;    // the link names a folder
    // False just for a link in place of the export folder itself, since then there is nowhere to
    // put the CSV.
    bool backupSucceeds;
    // When false, the copy is not looked at; the check of the outside folder still applies.
    bool imageCopied;
};

// gtest shows the case by its name, not by its bytes.
void PrintTo(const PlantedLink &c, std::ostream *out) {
    *out << c.name;
}

class PlantedExportLink : public HistoryExportTest, public testing::WithParamInterface<PlantedLink> {};

TEST_P(PlantedExportLink, IsNeverWrittenThrough) {
    const PlantedLink &planted = GetParam();
    storeFixtureJobs();
    putImage("T1.tif", "image bytes");
    fs::create_directories(outside);
    writeWholeFile(outside + "/victim", "precious");
    // The parent folders are real ones; the planted link is the last part of the path alone.
    const std::string at = target + "/" + planted.at;
    fs::create_directories(fs::path(at).parent_path());
    if (planted.folder)
        fs::create_directory_symlink(outside, at);
    else
        fs::create_symlink(outside + "/victim", at);

    EXPECT_EQ(storage->backup(target), planted.backupSucceeds);
    EXPECT_EQ(readWholeFile(outside + "/victim"), "precious");
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator(outside))
        names.insert(entry.path().filename().string());
    // The unchanged content above does not rule out a new file made through a folder link; the
    // list of names does.
    EXPECT_EQ(names, std::set<std::string>{"victim"});
    if (planted.backupSucceeds) {
        // symlink_status() does not follow links, so a regular file here means the planted link
        // was replaced and not written through.
        EXPECT_EQ(fs::symlink_status(exported + "History.csv").type(), fs::file_type::regular);
    }
    if (planted.imageCopied) {
        EXPECT_EQ(fs::symlink_status(exported + "image/T1.tif").type(), fs::file_type::regular);
        EXPECT_EQ(readWholeFile(exported + "image/T1.tif"), "image bytes");
    }
}

INSTANTIATE_TEST_SUITE_P(Places, PlantedExportLink,
                         testing::Values(PlantedLink{"ExportFolder", "FaxHistory", true, false, false},
                                         PlantedLink{"CsvFile", "FaxHistory/History.csv", false, true, true},
                                         PlantedLink{"ImageFolder", "FaxHistory/image", true, true, false},
                                         PlantedLink{"ImageCopy", "FaxHistory/image/T1.tif", false, true, true}),
                         [](const testing::TestParamInfo<PlantedLink> &info) { return std::string(info.param.name); });

TEST_F(HistoryExportTest, LinksInTheImageFolderAreNotCopied) {
    storeFixtureJobs();
    putImage("T1.tif");
    fs::create_directories(outside + "/secret");
    writeWholeFile(outside + "/secret.tif", "secret");
    writeWholeFile(outside + "/secret/inner.tif", "secret");
    fs::create_symlink(outside + "/secret.tif", folder + "image/link.tif");
    fs::create_directory_symlink(outside + "/secret", folder + "image/linked");
    EXPECT_TRUE(storage->backup(target));
    // Shows that copying did run, so the absent links below are not the result of an export that
    // copied nothing.
    EXPECT_TRUE(fs::exists(exported + "image/T1.tif"));
    // Looks at the name itself, so a link copied as a link would be noticed even if it pointed
    // nowhere.
    EXPECT_FALSE(fs::exists(fs::symlink_status(exported + "image/link.tif")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(exported + "image/linked")));
}

TEST_F(HistoryExportTest, ImageFolderThatIsALinkGivesNoCopies) {
    storeFixtureJobs();
    // No image is put into the folder in this test, because fs::remove() below removes a folder
    // only while it is empty.
    fs::create_directories(outside);
    writeWholeFile(outside + "/T1.tif", "secret");
    // Swapped for a link once the storage is open.
    fs::remove(folder + "image");
    fs::create_directory_symlink(outside, folder + "image");
    EXPECT_TRUE(storage->backup(target));
    EXPECT_FALSE(fs::exists(exported + "image/T1.tif"));
}

TEST_F(HistoryExportTest, UnwritableCsvGivesFalseAndNoImageCopies) {
    storeFixtureJobs();
    putImage("T1.tif");
    // A regular file under this name keeps the export folder from being made.
    writeWholeFile(target + "/FaxHistory", "a file, not a folder");
    EXPECT_FALSE(storage->backup(target));
    EXPECT_FALSE(storage->backup(root.path() + "/missing folder"));
    EXPECT_FALSE(fs::exists(root.path() + "/missing folder"));
}

TEST_F(HistoryExportTest, EveryJobComesOnlyFromTheCallWithoutAUserName) {
    storeFixtureJobs();
    std::unique_ptr<FaxHistory> history = FaxHistoryFactory::create(printer);
    ASSERT_TRUE(history);
    EXPECT_EQ(history->getAllHistory().value().size(), 3u);
    EXPECT_EQ(history->getHistory("alice").value().size(), 1u);
    // Two destinations make two CSV lines but stay one job here.
    EXPECT_EQ(history->getHistory("alice").value().at(0).destinations.size(), 2u);
    // A user's own name is always a user name, "all" too.
    for (const char *name : {"all", "All", "all ", "", "*"})
        EXPECT_EQ(history->getHistory(name).value().size(), 0u) << name;
}

TEST_F(HistoryExportTest, DeleteAllTakesRowsAndOnlyLowerCaseTifImagesReachedWithoutALink) {
    storeFixtureJobs();
    // "2024/page.tif" belongs to no job and goes as well: deletion walks the folder, sub-folders
    // included.
    const std::vector<std::string> deleted = {putImage("T1.tif"), putImage("2024/page.tif")};
    const std::vector<std::string> kept = {putImage("upper.TIF"), putImage("long.tiff"), putImage("notes.txt")};
    fs::create_directories(outside + "/linked");
    writeWholeFile(outside + "/victim.tif", "precious");
    writeWholeFile(outside + "/linked/inner.tif", "precious");
    fs::create_symlink(outside + "/victim.tif", folder + "image/link.tif");
    fs::create_directory_symlink(outside + "/linked", folder + "image/linked");

    EXPECT_TRUE(storage->deleteAll());
    EXPECT_EQ(count("jobHistory"), "0");
    EXPECT_EQ(count("Destination"), "0");
    for (const std::string &path : deleted)
        EXPECT_FALSE(fs::exists(path)) << path;
    for (const std::string &path : kept)
        EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_TRUE(fs::is_symlink(folder + "image/link.tif"));
    EXPECT_EQ(readWholeFile(outside + "/victim.tif"), "precious");
    EXPECT_EQ(readWholeFile(outside + "/linked/inner.tif"), "precious");
    // Deleting from a history that is already empty counts as success.
    EXPECT_TRUE(storage->deleteAll());
}

TEST_F(HistoryExportTest, DeleteAllWhoseCommitIsRefusedKeepsRowsAndImagesAndSaysSo) {
    storeFixtureJobs();
    // Files cannot be rolled back, so the images may go only after the commit has succeeded; this
    // one shows whether that order is kept.
    const std::string image = putImage("T1.tif");
    // A deferred reference to a job makes the COMMIT of its deletion fail.
    testsupport::execSql(testsupport::historyDatabasePath(printer),
                         "CREATE TABLE Hold (trackid TEXT REFERENCES jobHistory(trackid) DEFERRABLE INITIALLY "
                         "DEFERRED); INSERT INTO Hold VALUES ('T1');");
    // SQLite checks a deferred reference at COMMIT, so the DELETE itself passes and the failure
    // comes last. The rows must then return by a rollback.
    EXPECT_FALSE(storage->deleteAll());
    EXPECT_EQ(count("jobHistory"), "3");
    EXPECT_EQ(count("Destination"), "3");
    EXPECT_TRUE(fs::exists(image));
    // No transaction is left open: the store still writes.
    EXPECT_TRUE(storage->addJob(job({{"trackid", "T4"}, {"sendtime", "1"}, {"windowslogonusername", "x"}})));
}

TEST_F(HistoryExportTest, DeleteAllKeepsTheImageOfAJobStoredWhenTheDeletionCommits) {
    storeFixtureJobs();
    const std::string old = putImage("T1.tif");
    // Lies in the folder before the deletion starts, while no row names it yet.
    const std::string fresh = putImage("T5.tif");
    // Stands for a notifier that stores its job with its image while the history is deleted.
    testsupport::execSql(testsupport::historyDatabasePath(printer),
                         "CREATE TRIGGER Arrives AFTER DELETE ON jobHistory WHEN old.trackid = 'T1' BEGIN INSERT "
                         "INTO jobHistory (trackid, sendtime, sendimagefilename) VALUES ('T5', '2', 'T5.tif'); END;");
    EXPECT_TRUE(storage->deleteAll());
    // Three rows are deleted and the trigger adds "T5" in the same transaction, leaving one. Its
    // image must survive, so what may be removed depends on the rows that remain after the
    // deletion.
    EXPECT_EQ(count("jobHistory"), "1");
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(fresh));
}

} // namespace
