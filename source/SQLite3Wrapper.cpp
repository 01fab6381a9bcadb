#include "source/SQLite3Wrapper.h"

#include "common/TraceScope.h"
#include "platform/NoFollowOpen.h"

#include <cerrno>
#include <iterator>
#include <mutex>
#include <sqlite3.h>

namespace {

struct HashMapTarget {
    const std::string &keyColumn;
    SQLite3Wrapper::KeyedRows &rows;
    // The row inserted last: rows of one key mostly come one after another.
    SQLite3Wrapper::KeyedRows::iterator last;
};

// The first of two columns with one name wins, as the row map keeps the first value.
FieldMap makeRow(int count, char **values, char **names) {
    FieldMap row;
    for (int i = 0; i < count; ++i) {
        if (names[i])
            row.emplace(names[i], values[i] ? values[i] : "");
    }
    return row;
}

int getTableCallback(void *userData, int count, char **values, char **names) {
    if (!userData || count <= 0 || !values || !names)
        return 1;
    static_cast<SQLite3Wrapper::RowList *>(userData)->push_back(makeRow(count, values, names));
    return 0;
}

// A plain insert of an equal key goes before the present ones; inserting after the last of them keeps the delivery
// order. The last row inserted is that place whenever the key repeats at once, so only a key that comes back later
// walks its equal rows.
SQLite3Wrapper::KeyedRows::iterator appendKeyed(HashMapTarget &target, std::string key, FieldMap row) {
    auto &rows = target.rows;
    if (target.last != rows.end() && target.last->first == key)
        return rows.emplace_hint(target.last, std::move(key), std::move(row));
    auto [first, last] = rows.equal_range(key);
    if (first == last)
        return rows.emplace(std::move(key), std::move(row));
    auto lastEqual = first;
    for (auto it = first; it != last; ++it)
        lastEqual = it;
    return rows.emplace_hint(lastEqual, std::move(key), std::move(row));
}

int getHashMapCallback(void *userData, int count, char **values, char **names) {
    if (!userData || count <= 0 || !values || !names)
        return 1;
    auto *target = static_cast<HashMapTarget *>(userData);
    FieldMap row = makeRow(count, values, names);
    const auto key = row.find(target->keyColumn);
    if (key == row.end() || key->second.empty())
        return 0;
    std::string keyValue = key->second;
    target->last = appendKeyed(*target, std::move(keyValue), std::move(row));
    return 0;
}

int getScalarCallback(void *userData, int count, char **values, char **) {
    if (!userData || count <= 0 || !values)
        return 1;
    *static_cast<std::string *>(userData) = values[0] ? values[0] : "";
    return 0;
}

int openForSQLite(const char *path, int flags, int mode) {
    const int fd = platform::openNoFollow(path, flags, static_cast<mode_t>(mode));
    if (fd < 0 && errno != ENOENT) {
        const int error = errno;
        // ELOOP: a link on the path; EACCES: no regular file of one name, or no access.
        TRACE_ERROR_FORMAT("SQLite3Wrapper::open", "A file of the database is refused (errno %d): %s", error,
                           path ? path : "");
        errno = error;
    }
    return fd;
}

// The history folder is writable by every user, who could plant a link at the database or at the journal, WAL or
// shared-memory file beside it. Every file SQLite opens in this process (each connection, each side file) goes
// through one open that follows no link, so no check and open can be raced apart.
bool installNoFollowOpen() {
    static const bool installed = [] {
        sqlite3_vfs *vfs = sqlite3_vfs_find("unix");
        return vfs && vfs->iVersion >= 3 && vfs->xSetSystemCall &&
               vfs->xSetSystemCall(vfs, "open", reinterpret_cast<sqlite3_syscall_ptr>(&openForSQLite)) == SQLITE_OK;
    }();
    return installed;
}

} // namespace

SQLite3Wrapper::SQLite3Wrapper() {
    TRACE_FUNCTION("SQLite3Wrapper::SQLite3Wrapper");
}

SQLite3Wrapper::~SQLite3Wrapper() {
    TRACE_FUNCTION("SQLite3Wrapper::~SQLite3Wrapper");
    sqlite3_close(db);
}

bool SQLite3Wrapper::open(const std::string &path) {
    TRACE_FUNCTION("SQLite3Wrapper::open");
    if (db)
        return false;
    if (!installNoFollowOpen()) {
        TRACE_ERROR_IN("SQLite3Wrapper::open", "SQLite's file opens cannot be kept from following links.");
        return false;
    }
    sqlite3 *handle = nullptr;
    // SQLite resolves links in the path itself before it opens anything: NOFOLLOW makes a link there a failure. The
    // installer's own links, up to the common application-data folder, are resolved first.
    const std::string resolved = platform::resolveLinksAboveCommonAppData(path);
    const int result = sqlite3_open_v2(resolved.c_str(), &handle,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (result != SQLITE_OK) {
        TRACE_ERROR_FORMAT("SQLite3Wrapper::open",
                           "The database cannot be opened (SQLite result %d, 14 also for a "
                           "link on its path): %s",
                           result, resolved.c_str());
        sqlite3_close(handle);
        return false;
    }
    sqlite3_busy_timeout(handle, 10000);
    sqlite3_exec(handle, "PRAGMA foreign_keys = ON;", nullptr, nullptr, nullptr);
    db = handle;
    return true;
}

bool SQLite3Wrapper::begin() {
    TRACE_FUNCTION("SQLite3Wrapper::begin");
    return run("BEGIN IMMEDIATE;", nullptr, nullptr);
}

bool SQLite3Wrapper::commit() {
    TRACE_FUNCTION("SQLite3Wrapper::commit");
    if (run("COMMIT;", nullptr, nullptr))
        return true;
    // A refused COMMIT leaves the transaction open, and with it the write lock every other connection waits for.
    rollback();
    return false;
}

bool SQLite3Wrapper::rollback() {
    TRACE_FUNCTION("SQLite3Wrapper::rollback");
    // A failed write may have ended the transaction already: nothing is left to undo then.
    if (db && sqlite3_get_autocommit(db))
        return true;
    return run("ROLLBACK;", nullptr, nullptr);
}

bool SQLite3Wrapper::exec(const std::string &sql) {
    TRACE_FUNCTION("SQLite3Wrapper::exec");
    return run(sql, nullptr, nullptr);
}

bool SQLite3Wrapper::getTable(const std::string &sql, RowList &rows) {
    TRACE_FUNCTION("SQLite3Wrapper::getTable");
    return run(sql, getTableCallback, &rows);
}

bool SQLite3Wrapper::getHashMap(const std::string &sql, const std::string &keyColumn, KeyedRows &rows) {
    TRACE_FUNCTION("SQLite3Wrapper::getHashMap");
    HashMapTarget target{keyColumn, rows, rows.end()};
    return run(sql, getHashMapCallback, &target);
}

bool SQLite3Wrapper::getScalar(const std::string &sql, std::string &out) {
    TRACE_FUNCTION("SQLite3Wrapper::getScalar");
    std::string collected;
    if (!run(sql, getScalarCallback, &collected))
        return false;
    out = collected;
    return true;
}

bool SQLite3Wrapper::run(const std::string &sql, int (*callback)(void *, int, char **, char **), void *userData) {
    if (!db)
        return false;
    const int result = sqlite3_exec(db, sql.c_str(), callback, userData, nullptr);
    if (result == SQLITE_OK)
        return true;
    // The reason only: the statement may hold a job's fields.
    TRACE_ERROR_FORMAT("SQLite3Wrapper::run", "SQLite refused a statement (result %d): %s",
                       sqlite3_extended_errcode(db), sqlite3_errmsg(db));
    return false;
}
