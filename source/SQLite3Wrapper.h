// One connection to one SQLite database file, with the settings every connection of the programs shares.
#pragma once

#include "source/FieldMap.h"

#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;

class SQLite3Wrapper {
public:
    using RowList = std::vector<FieldMap>;
    // Rows with the same key keep the order in which SQLite delivered them.
    using KeyedRows = std::unordered_multimap<std::string, FieldMap>;

    SQLite3Wrapper();
    virtual ~SQLite3Wrapper();
    SQLite3Wrapper(const SQLite3Wrapper &) = delete;
    SQLite3Wrapper &operator=(const SQLite3Wrapper &) = delete;

    bool open(const std::string &path);
    bool begin();
    bool commit();
    bool rollback();
    bool exec(const std::string &sql);
    bool getTable(const std::string &sql, RowList &rows);
    bool getHashMap(const std::string &sql, const std::string &keyColumn, KeyedRows &rows);
    bool getScalar(const std::string &sql, std::string &out);

private:
    bool run(const std::string &sql, int (*callback)(void *, int, char **, char **), void *userData);

    sqlite3 *db = nullptr;
};
