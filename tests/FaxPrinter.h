// A fax printer in the current VR500_ROOT for tests of the history, and plain SQL on its history database.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// A local printer of the fax driver with the printer data its history folder is found by.
void makeFaxPrinter(const std::string &name);
// Stores the printer's history options as the option tool would.
void setSaveOptions(const std::string &name, const std::string &savenum, const std::string &savecontents);
std::string historyDatabasePath(const std::string &printerName);

// Runs statements on the database file with a connection of its own; throws on failure.
void execSql(const std::string &databasePath, const std::string &sql);
// The rows of a query, every value as text (NULL as empty).
std::vector<std::vector<std::string>> querySql(const std::string &databasePath, const std::string &sql);

// Records every change of a job row's status columns in the table statusLog (trackid, status, statusdetail,
// pagenumber, documentnumber), in the order the changes were written.
void auditStatusChanges(const std::string &databasePath);
std::vector<std::vector<std::string>> statusChanges(const std::string &databasePath, const std::string &trackid);

} // namespace testsupport
