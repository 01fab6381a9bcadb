/*
 * Sets up a printer with its history options through the platform printer store, and reads or
 * changes that printer's history database by SQL. The printer has to be created before options can
 * be stored on it. All SQL goes through querySql, which opens a connection for the one call, so no
 * database state is kept between calls. Status changes are logged by a trigger inside the
 * database, which must be installed before the updates a test wants to see.
 */
#include "tests/FaxPrinter.h"

#include "platform/PrinterStore.h"
#include "platform/Utf16LeText.h"
#include "source/FaxHistoryStorage.h"

#include <memory>
#include <sqlite3.h>
#include <stdexcept>

namespace testsupport {

void makeFaxPrinter(const std::string &name) {
    if (!platform::addPrinter(name, ""))
        throw std::runtime_error("cannot add printer " + name);
    platform::Printer printer;
    // Both values are stored as UTF-16LE bytes. The chain stops at the first step that fails, and
    // what was set before it stays.
    if (!printer.open(name) || !printer.setDataEx("\\", "Printer Driver", platform::utf16LeBytes(u"VR500 Fax")) ||
        !printer.setDataEx("\\PrinterDriverData", "common_scope::PrinterDirectoryName",
                           platform::utf16LeBytes(u"Fax0")))
        throw std::runtime_error("cannot set up printer " + name);
}

void setSaveOptions(const std::string &name, const std::string &savenum, const std::string &savecontents) {
    platform::Printer printer;
    // The values are pasted in unescaped as JSON strings, so "5" and "1" give
    // {"savenum":"5","savecontents":"1"}; pass no quotes or backslashes.
    const std::string document = "{\"savenum\":\"" + savenum + "\",\"savecontents\":\"" + savecontents + "\"}";
    if (!printer.open(name) || !printer.setData("FaxHistoryOption", document))
        throw std::runtime_error("cannot set the options of " + name);
}

std::string historyDatabasePath(const std::string &printerName) {
    // The file name is appended directly, so the folder path has to end with its own slash.
    return FaxHistoryStorage::getSaveFolderPath(printerName) + "FAXHistory.qdb";
}

namespace {

struct Connection {
    explicit Connection(const std::string &path) {
        // Without SQLITE_OPEN_CREATE a missing database is an error instead of a new, empty file.
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path);
        // Waits up to 10 seconds for a lock another connection holds before the statement fails as
        // busy.
        sqlite3_busy_timeout(db, 10000);
    }
    ~Connection() { sqlite3_close(db); }
    sqlite3 *db = nullptr;
};

// Called by sqlite3_exec once per result row; target is the rows vector of querySql. A return
// value other than 0 would abort the query.
int collectRow(void *target, int columns, char **values, char **) {
    auto *rows = static_cast<std::vector<std::vector<std::string>> *>(target);
    std::vector<std::string> row;
    for (int i = 0; i < columns; ++i)
        row.emplace_back(values[i] ? values[i] : "");
    rows->push_back(std::move(row));
    return 0;
}

} // namespace

void execSql(const std::string &databasePath, const std::string &sql) {
    querySql(databasePath, sql);
}

std::vector<std::vector<std::string>> querySql(const std::string &databasePath, const std::string &sql) {
    Connection connection(databasePath);
    std::vector<std::vector<std::string>> rows;
    char *error = nullptr;
    if (sqlite3_exec(connection.db, sql.c_str(), collectRow, &rows, &error) != SQLITE_OK) {
        // The text belongs to SQLite, so it is copied before it is freed.
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(message + " in " + sql);
    }
    return rows;
}

// The trigger is part of the database, so updates from other processes are logged too. It runs
// once per updated row, even when the new values equal the old ones; inserts are not logged. A
// second call on the same database throws, because the table exists already.
void auditStatusChanges(const std::string &databasePath) {
    execSql(databasePath, "CREATE TABLE statusLog (trackid TEXT, status TEXT, statusdetail TEXT, pagenumber TEXT, "
                          "documentnumber TEXT);"
                          "CREATE TRIGGER statusAudit AFTER UPDATE ON jobHistory BEGIN "
                          "INSERT INTO statusLog VALUES (new.trackid, new.status, new.statusdetail, new.pagenumber, "
                          "new.documentnumber); END;");
}

std::vector<std::vector<std::string>> statusChanges(const std::string &databasePath, const std::string &trackid) {
    // The rowid grows with each logged row, so this order is the order of the updates.
    return querySql(databasePath, "SELECT status, statusdetail, pagenumber, documentnumber FROM statusLog WHERE "
                                  "trackid = '" +
                                      trackid + "' ORDER BY rowid;");
}

} // namespace testsupport
