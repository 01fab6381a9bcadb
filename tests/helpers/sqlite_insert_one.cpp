// Opens an existing history database and inserts one job row: the least a program that records a job must do.
// Arguments: database path, track id. Exit code 0 when the row was committed.
#include <sqlite3.h>

int main(int argc, char **argv) {
    if (argc != 3)
        return 2;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return 3;
    }
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt *statement = nullptr;
    bool stored =
        sqlite3_prepare_v2(db, "INSERT INTO jobHistory (trackid, sendtime) VALUES (?1, '2027/01/01 10:00:00')", -1,
                           &statement, nullptr) == SQLITE_OK &&
        sqlite3_bind_text(statement, 1, argv[2], -1, SQLITE_STATIC) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_finalize(statement);
    stored = sqlite3_close(db) == SQLITE_OK && stored;
    return stored ? 0 : 1;
}
