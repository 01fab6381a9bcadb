#include "source/SQLite3Wrapper.h"

#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sqlite3.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

using testsupport::TempDir;

class SQLite3WrapperTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(db.open(path)); }

    // A second connection without busy wait: it fails at once while the write lock is taken.
    bool otherConnectionCanWrite() {
        sqlite3 *other = nullptr;
        sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr);
        const bool free = sqlite3_exec(other, "BEGIN IMMEDIATE; ROLLBACK;", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(other);
        return free;
    }

    TempDir dir;
    std::string path = dir.path() + "/test.db";
    SQLite3Wrapper db;
};

TEST(SQLite3WrapperClosed, EveryOperationFailsWithoutAConnection) {
    SQLite3Wrapper db;
    SQLite3Wrapper::RowList rows;
    SQLite3Wrapper::KeyedRows keyed;
    std::string scalar = "unchanged";
    const std::vector<std::function<bool()>> operations = {
        [&] { return db.begin(); },
        [&] { return db.commit(); },
        [&] { return db.rollback(); },
        [&] { return db.exec("SELECT 1;"); },
        [&] { return db.getTable("SELECT 1;", rows); },
        [&] { return db.getHashMap("SELECT 1 AS trackid;", "trackid", keyed); },
        [&] { return db.getScalar("SELECT 1;", scalar); },
    };
    for (size_t i = 0; i < operations.size(); ++i)
        EXPECT_FALSE(operations[i]()) << "operation " << i;
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(keyed.empty());
    EXPECT_EQ(scalar, "unchanged");
}

TEST(SQLite3WrapperClosed, OpenCreatesAFileOnlyInAnExistingFolder) {
    TempDir dir;
    SQLite3Wrapper missing;
    EXPECT_FALSE(missing.open(dir.path() + "/no/such/folder/test.db"));
    EXPECT_FALSE(missing.exec("SELECT 1;"));

    SQLite3Wrapper fresh;
    ASSERT_TRUE(fresh.open(dir.path() + "/new.db"));
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() + "/new.db"));
}

// A link or a second name at the database or a file beside it is never written through; a FIFO never blocks.
TEST(SQLite3WrapperClosed, NoFileIsOpenedThroughALinkOrASecondName) {
    TempDir dir;
    const std::string target = dir.path() + "/target";
    const struct {
        const char *name;
        std::function<void(const std::string &)> plant;
    } cases[] = {
        {"symbolic link", [&](const std::string &at) { std::filesystem::create_symlink(target, at); }},
        {"hard link", [&](const std::string &at) { std::filesystem::create_hard_link(target, at); }},
        {"fifo", [](const std::string &at) { ASSERT_EQ(::mkfifo(at.c_str(), 0666), 0); }},
    };
    for (const auto &c : cases) {
        for (const std::string suffix : {"", "-journal"}) {
            SCOPED_TRACE(std::string(c.name) + " at test.db" + suffix);
            const std::string path = dir.path() + "/test.db";
            std::filesystem::remove(path);
            std::filesystem::remove(path + "-journal");
            testsupport::writeWholeFile(target, "");
            if (!suffix.empty()) {
                SQLite3Wrapper creator;
                ASSERT_TRUE(creator.open(path));
                ASSERT_TRUE(creator.exec("CREATE TABLE t (v TEXT);"));
            }
            c.plant(path + suffix);
            SQLite3Wrapper db;
            const bool written = db.open(path) && db.exec("CREATE TABLE IF NOT EXISTS t (v TEXT);") &&
                                 db.exec("INSERT INTO t VALUES ('x');");
            EXPECT_FALSE(written);
            EXPECT_EQ(std::filesystem::file_size(target), 0u);
        }
    }
}

TEST_F(SQLite3WrapperTest, SecondOpenFailsAndKeepsTheFirstConnection) {
    ASSERT_TRUE(db.exec("CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('first');"));
    EXPECT_FALSE(db.open(dir.path() + "/other.db"));
    std::string value;
    ASSERT_TRUE(db.getScalar("SELECT a FROM t;", value));
    EXPECT_EQ(value, "first");
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/other.db"));
}

TEST_F(SQLite3WrapperTest, GetTableCollectsRowsWithNullAsEmptyAndTheFirstOfEqualColumnNames) {
    ASSERT_TRUE(db.exec("CREATE TABLE t (a TEXT, b TEXT); INSERT INTO t VALUES ('x', NULL); "
                        "INSERT INTO t VALUES ('y', 'z');"));
    SQLite3Wrapper::RowList rows;
    ASSERT_TRUE(db.getTable("SELECT * FROM t WHERE a = 'none';", rows));
    EXPECT_TRUE(rows.empty());

    ASSERT_TRUE(db.getTable("SELECT a, b, b AS a FROM t ORDER BY a;", rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (FieldMap{{"a", "x"}, {"b", ""}}));
    EXPECT_EQ(rows[1], (FieldMap{{"a", "y"}, {"b", "z"}}));

    // Appends to what the caller already holds.
    ASSERT_TRUE(db.getTable("SELECT 'w' AS a;", rows));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2].at("a"), "w");
}

TEST_F(SQLite3WrapperTest, GetScalarGivesTheFirstValueOfTheLastRow) {
    ASSERT_TRUE(db.exec("CREATE TABLE t (a TEXT, b TEXT); INSERT INTO t VALUES ('1', 'one'); "
                        "INSERT INTO t VALUES (NULL, 'two'); INSERT INTO t VALUES ('3', 'three');"));
    struct Case {
        const char *sql;
        const char *expected;
    };
    const Case cases[] = {
        {"SELECT COUNT(*) FROM t;", "3"},
        {"SELECT a FROM t WHERE b = 'two';", ""},
        {"SELECT a FROM t ORDER BY b;", ""}, // one, three, two: the last row's a is NULL
        {"SELECT b, a FROM t ORDER BY rowid;", "three"},
        {"SELECT a FROM t WHERE a = 'none';", ""},
    };
    for (const auto &c : cases) {
        std::string value = "before";
        ASSERT_TRUE(db.getScalar(c.sql, value)) << c.sql;
        EXPECT_EQ(value, c.expected) << c.sql;
    }
    std::string untouched = "before";
    EXPECT_FALSE(db.getScalar("SELECT nothing FROM nowhere;", untouched));
    EXPECT_EQ(untouched, "before");
}

// Rows of one key one after another (a job's destinations), across rehashes, and a key that comes back after another.
TEST_F(SQLite3WrapperTest, GetHashMapKeepsTheOrderOfRunsOfOneKey) {
    ASSERT_TRUE(db.exec("CREATE TABLE d (trackid TEXT, n INTEGER);"));
    std::string inserts = "BEGIN;";
    for (int n = 0; n < 600; ++n)
        inserts +=
            "INSERT INTO d VALUES ('job" + std::to_string(n < 500 ? n / 5 : 7) + "', " + std::to_string(n) + ");";
    ASSERT_TRUE(db.exec(inserts + "COMMIT;"));

    SQLite3Wrapper::KeyedRows rows;
    ASSERT_TRUE(db.getHashMap("SELECT * FROM d ORDER BY n;", "trackid", rows));
    ASSERT_EQ(rows.size(), 600u);
    for (int key = 0; key < 100; ++key) {
        auto [first, last] = rows.equal_range("job" + std::to_string(key));
        std::vector<int> order;
        for (auto it = first; it != last; ++it)
            order.push_back(std::stoi(it->second.at("n")));
        std::vector<int> expected;
        for (int n = 5 * key; n < 5 * key + 5; ++n)
            expected.push_back(n);
        if (key == 7)
            for (int n = 500; n < 600; ++n)
                expected.push_back(n);
        ASSERT_EQ(order, expected) << "key " << key;
    }
}

TEST_F(SQLite3WrapperTest, GetHashMapSkipsRowsWithoutAKeyAndKeepsTheOrderOfEqualKeys) {
    ASSERT_TRUE(db.exec("CREATE TABLE d (trackid TEXT, n INTEGER);"));
    std::string inserts = "BEGIN;";
    // Enough rows per key that the container rehashes on the way.
    for (int n = 0; n < 300; ++n)
        inserts += "INSERT INTO d VALUES ('job" + std::to_string(n % 3) + "', " + std::to_string(n) + ");";
    inserts += "INSERT INTO d VALUES (NULL, 1000); INSERT INTO d VALUES ('', 1001); COMMIT;";
    ASSERT_TRUE(db.exec(inserts));

    SQLite3Wrapper::KeyedRows rows;
    ASSERT_TRUE(db.getHashMap("SELECT * FROM d ORDER BY n;", "trackid", rows));
    EXPECT_EQ(rows.size(), 300u);
    EXPECT_EQ(rows.count(""), 0u);
    for (int key = 0; key < 3; ++key) {
        auto [first, last] = rows.equal_range("job" + std::to_string(key));
        std::vector<int> order;
        for (auto it = first; it != last; ++it)
            order.push_back(std::stoi(it->second.at("n")));
        ASSERT_EQ(order.size(), 100u);
        for (size_t i = 0; i < order.size(); ++i)
            ASSERT_EQ(order[i], key + 3 * static_cast<int>(i)) << "key " << key << " position " << i;
    }

    // Rows added by a later query go after the ones already held.
    ASSERT_TRUE(db.getHashMap("SELECT 'job0' AS trackid, 'late' AS n;", "trackid", rows));
    auto [first, last] = rows.equal_range("job0");
    std::string lastValue;
    for (auto it = first; it != last; ++it)
        lastValue = it->second.at("n");
    EXPECT_EQ(lastValue, "late");

    SQLite3Wrapper::KeyedRows none;
    ASSERT_TRUE(db.getHashMap("SELECT n FROM d;", "trackid", none));
    EXPECT_TRUE(none.empty());
    ASSERT_TRUE(db.getHashMap("SELECT n AS TRACKID FROM d;", "trackid", none));
    EXPECT_TRUE(none.empty()) << "the key column is matched byte for byte";
}

TEST_F(SQLite3WrapperTest, FailingStatementsReportFalse) {
    EXPECT_FALSE(db.exec("NOT SQL;"));
    SQLite3Wrapper::RowList rows;
    EXPECT_FALSE(db.getTable("SELECT * FROM missing;", rows));
    EXPECT_TRUE(db.exec("CREATE TABLE t (a TEXT); INSERT INTO t VALUES ('1'); INSERT INTO t VALUES ('2');"));
}

TEST_F(SQLite3WrapperTest, TransactionsHoldTheWriteLockUntilTheyEnd) {
    ASSERT_TRUE(db.exec("CREATE TABLE t (a TEXT);"));
    ASSERT_TRUE(db.begin());
    EXPECT_FALSE(otherConnectionCanWrite());
    ASSERT_TRUE(db.exec("INSERT INTO t VALUES ('x');"));
    ASSERT_TRUE(db.rollback());
    EXPECT_TRUE(otherConnectionCanWrite());
    std::string count;
    ASSERT_TRUE(db.getScalar("SELECT COUNT(*) FROM t;", count));
    EXPECT_EQ(count, "0");
    EXPECT_FALSE(db.commit()) << "no transaction is open";
}

TEST_F(SQLite3WrapperTest, RefusedCommitEndsTheTransaction) {
    // A deferred constraint is checked at COMMIT, which then fails and would leave the transaction open.
    ASSERT_TRUE(db.exec("CREATE TABLE parent (id TEXT PRIMARY KEY);"
                        "CREATE TABLE child (pid TEXT REFERENCES parent DEFERRABLE INITIALLY DEFERRED);"));
    ASSERT_TRUE(db.begin());
    ASSERT_TRUE(db.exec("INSERT INTO child VALUES ('orphan');"));
    EXPECT_FALSE(db.commit());

    EXPECT_TRUE(otherConnectionCanWrite());
    std::string count;
    ASSERT_TRUE(db.getScalar("SELECT COUNT(*) FROM child;", count));
    EXPECT_EQ(count, "0");
    ASSERT_TRUE(db.begin()) << "a new transaction can start";
    ASSERT_TRUE(db.exec("INSERT INTO parent VALUES ('p'); INSERT INTO child VALUES ('p');"));
    EXPECT_TRUE(db.commit());
}

TEST_F(SQLite3WrapperTest, ForeignKeysAreEnforcedAndCascade) {
    ASSERT_TRUE(
        db.exec("CREATE TABLE parent (id TEXT PRIMARY KEY);"
                "CREATE TABLE child (pid TEXT REFERENCES parent ON DELETE CASCADE);"
                "INSERT INTO parent VALUES ('a'); INSERT INTO parent VALUES ('b');"
                "INSERT INTO child VALUES ('a'); INSERT INTO child VALUES ('a'); INSERT INTO child VALUES ('b');"));
    EXPECT_FALSE(db.exec("INSERT INTO child VALUES ('missing');"));
    ASSERT_TRUE(db.exec("DELETE FROM parent WHERE id = 'a';"));
    std::string count;
    ASSERT_TRUE(db.getScalar("SELECT COUNT(*) FROM child;", count));
    EXPECT_EQ(count, "1");
}

TEST_F(SQLite3WrapperTest, BeginWaitsForAnotherConnectionsWriteLock) {
    ASSERT_TRUE(db.exec("CREATE TABLE t (a TEXT);"));
    SQLite3Wrapper holder;
    ASSERT_TRUE(holder.open(path));
    ASSERT_TRUE(holder.begin());
    ASSERT_TRUE(holder.exec("INSERT INTO t VALUES ('held');"));

    bool begun = false;
    std::thread waiter([&] {
        begun = db.begin();
        if (begun)
            db.exec("INSERT INTO t VALUES ('after');");
        db.commit();
    });
    testsupport::sleepFor(200);
    ASSERT_TRUE(holder.commit());
    waiter.join();
    EXPECT_TRUE(begun);
    SQLite3Wrapper::RowList rows;
    ASSERT_TRUE(db.getTable("SELECT a FROM t ORDER BY rowid;", rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("a"), "held");
    EXPECT_EQ(rows[1].at("a"), "after");
}

} // namespace
