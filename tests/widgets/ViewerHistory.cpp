/*
 * Builds the fax history that widget tests work on: a printer with its save options and database,
 * jobs in it, and a loaded view model. Jobs arrive either one at a time through the storage class
 * or in bulk by SQL written straight to the database. Jobs have to be stored before load() for the
 * returned model to show them.
 */
#include "tests/widgets/ViewerHistory.h"

#include "source/FaxHistory.h"
#include "source/FaxHistoryStorage.h"
#include "tests/FaxPrinter.h"
#include "viewer/FaxHistoryViewData.h"

#include <stdexcept>

// The private root is a member and so is in place before this body creates the printer and its
// database. A failure throws, which keeps a test from running without a history.
ViewerHistory::ViewerHistory() {
    testsupport::makeFaxPrinter(printer);
    testsupport::setSaveOptions(printer, "10000", "historyandimage");
    // Creates the database and its tables.
    if (!FaxHistoryStorage::create(printer))
        throw std::runtime_error("no history for " + printer);
}

// The track id also shapes other fields: "T1" gives "report-T1.pdf", "03-5555-T1" and "Contact
// T1". The status detail stays the same whatever status is passed.
JobInfo ViewerHistory::makeJob(const std::string &trackid, const std::string &sendtime, const std::string &status) {
    JobInfo job;
    job.jobinfo = {{"trackid", trackid},
                   {"sendtime", sendtime},
                   {"jobname", "report-" + trackid + ".pdf"},
                   {"userid", "u1"},
                   {"windowslogonusername", "alice"},
                   {"ipaddress", "127.0.0.1"},
                   {"coverletterprint", "off"},
                   {"pagenumber", "3"},
                   {"documentnumber", "0042"},
                   {"status", status},
                   {"statusdetail", "fax_send_complete"}};
    job.destinations.push_back({{"destination", "03-5555-" + trackid},
                                {"linetype", "g3"},
                                {"to_contact", "Contact " + trackid},
                                {"to_company", "Company"}});
    return job;
}

void ViewerHistory::addJob(const JobInfo &job) {
    auto storage = FaxHistoryStorage::create(printer);
    if (!storage || !storage->addJob(job))
        throw std::runtime_error("cannot store job " + job.jobinfo.at("trackid"));
}

void ViewerHistory::addJobs(int count) {
    addFinishedJobs(printer, count);
}

// The database must already have its tables. The recursion starts with row 1 unconditionally, so
// count has to be at least 1.
void addFinishedJobs(const std::string &printer, int count) {
    const std::string database = testsupport::historyDatabasePath(printer);
    // Row 3 becomes T00003, sent 2026/04/04 00:00:03 by u3 with 4 pages; odd rows get "error",
    // even ones "success". Days stay within 1 to 28, valid in any month. The NOT IN leaves jobs
    // that already have a destination without a second one.
    testsupport::execSql(
        database,
        "BEGIN; WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(count) +
            ") INSERT INTO jobHistory (trackid, sendtime, jobname, userid, windowslogonusername, ipaddress, "
            "coverletterprint, sendimagefilename, pagenumber, documentnumber, status, statusdetail) SELECT "
            "printf('T%05d', i), printf('2026/%02d/%02d %02d:%02d:%02d', 1 + i % 12, 1 + i % 28, i / 3600 % 24, "
            "i / 60 % 60, i % 60), printf('report-%d.pdf', i), 'u' || (i % 7), 'alice', '127.0.0.1', 'off', '', "
            "1 + i % 9, printf('%04d', i), CASE i % 2 WHEN 0 THEN 'success' ELSE 'error' END, "
            "'fax_send_complete' FROM n; INSERT INTO Destination (trackid, windowslogonusername, destination, "
            "linetype, to_contact, to_company) SELECT trackid, 'alice', '03-5555-' || substr(trackid, 2), 'g3', "
            "'Contact', 'Company' FROM jobHistory WHERE trackid NOT IN (SELECT trackid FROM Destination); COMMIT;");
}

std::shared_ptr<FaxHistoryViewData> ViewerHistory::load() {
    auto history = std::make_shared<FaxHistory>(printer, FaxHistoryStorage::create(printer));
    auto viewData = std::make_shared<FaxHistoryViewData>(printer, history);
    viewData->getHistory();
    return viewData;
}
