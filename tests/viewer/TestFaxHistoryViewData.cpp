/*
 * Runs the fax history view model against a real history database under a temporary root and
 * compares the rows, counts and current job it reports. Jobs go in through a storage object or
 * plain SQL, while the model reads them through its own object from the factory, so a change in
 * the database shows only after getHistory() loads it. Sorting, filtering and selecting then work
 * on the loaded rows, and filteredRows() gives the result in display order. Two further tests need
 * no database: one turns stored bytes into shown text, the other pins the key lists whose
 * positions serve as column numbers.
 */
#include "viewer/FaxHistoryViewData.h"

#include "common/StringUtility.h"
#include "source/FaxHistoryFactory.h"
#include "source/FaxHistoryStorage.h"
#include "tests/FaxPrinter.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string printer = "View Fax";

// Every job belongs to the user alice and none gets an ipaddress field; a test below relies on
// that gap. Without destinations the job is stored with an empty list.
JobInfo job(const std::string &trackid, const std::string &sendtime, const std::string &jobname,
            const std::string &status, const std::string &pages, std::vector<FieldMap> destinations = {}) {
    JobInfo info;
    info.jobinfo = {{"trackid", trackid}, {"sendtime", sendtime}, {"jobname", jobname},
                    {"status", status},   {"pagenumber", pages},  {"windowslogonusername", "alice"}};
    info.destinations = std::move(destinations);
    return info;
}

class FaxHistoryViewDataTest : public testing::Test {
protected:
    // The members, root included, exist before SetUp() runs, so the printer and its database land
    // under the temporary root. A failed ASSERT here keeps the test body from running, so no test
    // dereferences an unset view.
    void SetUp() override {
        testsupport::makeFaxPrinter(printer);
        auto storage = FaxHistoryStorage::create(printer);
        ASSERT_TRUE(storage);
        for (const JobInfo &info : jobs)
            ASSERT_TRUE(storage->addJob(info));
        // The model is created but not loaded: it has no filtered rows until a test calls
        // getHistory().
        view = std::make_unique<FaxHistoryViewData>(printer, FaxHistoryFactory::create(printer));
    }

    // The track ids of the shown rows, in display order.
    std::vector<std::string> shown() const {
        // Rows hold UTF-16 text, so the ids are converted for comparison with plain literals.
        // Using at() makes a row without a track id throw instead of passing unnoticed.
        std::vector<std::string> ids;
        for (const DisplayRow &row : view->filteredRows())
            ids.push_back(toUtf8(row.at(u"trackid")));
        return ids;
    }

    // The values are chosen so that columns sort differently: descending send time gives B, A, C
    // and ascending page text gives C, B, A. A has two destinations, B one and C none, which
    // covers the first-destination rule and the absent-key case.
    const std::vector<JobInfo> jobs = {
        job("A", "20240102", "beta.pdf", "success", "9",
            {{{"destination", "111"}, {"linetype", "g3"}}, {{"destination", "222"}, {"linetype", "sip"}}}),
        job("B", "20240103", "alpha.pdf", "error", "10", {{{"destination", "333"}, {"linetype", "g4"}}}),
        job("C", "20240101", "gamma.pdf", "success", "1"),
    };
    // Declared before view, so it is destroyed after it: the model is gone before its folder goes.
    testsupport::ScopedRoot root;
    std::unique_ptr<FaxHistoryViewData> view;
};

TEST_F(FaxHistoryViewDataTest, NewModelShowsTheNewestSendTimeFirstAndSelectsNothing) {
    EXPECT_EQ(view->getSortColumn(), 0);
    EXPECT_FALSE(view->isSortAscending());
    // Asked before getHistory(), the count is 0 although three jobs are stored; the next line does
    // the loading.
    EXPECT_EQ(view->getFilteredHistoryCount(), 0);
    EXPECT_EQ(view->getHistory().size(), 3u);
    EXPECT_EQ(shown(), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_EQ(view->getHistoryCount(), 3);
    // With no row selected the current job is an empty JobInfo, not the first row's job.
    EXPECT_TRUE(view->getCurrentJobInfo().jobinfo.empty());
}

TEST_F(FaxHistoryViewDataTest, RowsTakeTheFirstDestinationAndLeaveOutWhatAJobLacks) {
    view->getHistory();
    for (const DisplayRow &row : view->filteredRows()) {
        const std::u16string trackid = row.at(u"trackid");
        if (trackid == u"A") {
            EXPECT_EQ(row.at(u"destination"), u"111");
            EXPECT_EQ(row.at(u"linetype"), u"g3");
            EXPECT_EQ(row.at(u"jobname"), u"beta.pdf");
        } else if (trackid == u"C") {
            // C has no destinations, so its row lacks these keys altogether. Code that reads a row
            // has to check count() first, because at() would throw.
            EXPECT_EQ(row.count(u"destination"), 0u);
            EXPECT_EQ(row.count(u"linetype"), 0u);
        }
        EXPECT_EQ(row.count(u"ipaddress"), 0u);
    }
}

TEST_F(FaxHistoryViewDataTest, SortColumnClicksToggleAndANewColumnStartsAscending) {
    view->getHistory();
    struct Click {
        int32_t column;
        bool ascending;
        std::vector<std::string> order;
    };
    // The clicks build on each other, so their order matters. The model starts on column 0
    // descending; the first click moves to column 2 and sorts ascending, the second hits the same
    // column and flips it, and the last two each move to another column and start ascending again.
    const Click clicks[] = {
        {2, true, {"B", "A", "C"}},  // job name
        {2, false, {"C", "A", "B"}}, //
        {4, true, {"C", "B", "A"}},  // page numbers as texts: "1" < "10" < "9"
        {0, true, {"C", "A", "B"}},  // send time
    };
    for (const Click &click : clicks) {
        view->setSortColumn(click.column);
        EXPECT_EQ(view->getSortColumn(), click.column);
        EXPECT_EQ(view->isSortAscending(), click.ascending);
        EXPECT_EQ(shown(), click.order) << click.column;
    }
    // A new model already sorts by column 0, descending, so its first click on that column counts
    // as a repeated click and turns the order to ascending.
    FaxHistoryViewData fresh(printer, FaxHistoryFactory::create(printer));
    fresh.setSortColumn(0);
    EXPECT_TRUE(fresh.isSortAscending());
}

TEST_F(FaxHistoryViewDataTest, FilterMatchesTheStoredWordsOfOneColumnExactly) {
    view->getHistory();
    struct Filter {
        std::u16string category;
        std::u16string text;
        std::vector<std::string> shown;
    };
    // The text may stand anywhere in the value, as 0103 does in 20240103, but its case counts:
    // succ finds A and C while Succ finds nothing. An empty text keeps all rows, even C, which has
    // no destination to search.
    const Filter filters[] = {
        {u"status", u"succ", {"A", "C"}}, {u"status", u"Completed", {}},          {u"status", u"Succ", {}},
        {u"destination", u"1", {"A"}},    {u"destination", u"", {"B", "A", "C"}}, {u"sendtime", u"0103", {"B"}},
    };
    for (const Filter &filter : filters) {
        // Between these two calls the previous text applies to the new category; only the state
        // after both is checked.
        view->setFilterCategory(filter.category);
        view->setFilterText(filter.text);
        EXPECT_EQ(shown(), filter.shown) << toUtf8(filter.category) << " " << toUtf8(filter.text);
        EXPECT_EQ(view->getFilteredHistoryCount(), static_cast<int32_t>(filter.shown.size()));
    }
    // A reload keeps the filter.
    view->setFilterText(u"succ");
    // Here the category is set after the text, the reverse of the loop above, so the order of the
    // two setters must not matter.
    view->setFilterCategory(u"status");
    view->getHistory();
    EXPECT_EQ(shown(), (std::vector<std::string>{"A", "C"}));
}

TEST_F(FaxHistoryViewDataTest, ReloadShowsTheJobsAsTheyAreStoredNow) {
    view->getHistory();
    // The job A goes with its destinations, while B keeps its job row, loses its only destination
    // and gets a name with letters outside ASCII. One reload thus has to drop a row, drop keys and
    // replace a text.
    testsupport::execSql(testsupport::historyDatabasePath(printer),
                         "DELETE FROM Destination WHERE trackid IN ('A', 'B'); DELETE FROM jobHistory WHERE trackid = "
                         "'A'; UPDATE jobHistory SET jobname = 'Überweisung März 2024.pdf' WHERE trackid = 'B';");
    view->getHistory();
    EXPECT_EQ(shown(), (std::vector<std::string>{"B", "C"}));
    const DisplayRow &b = view->filteredRows().at(0);
    EXPECT_EQ(b.at(u"jobname"), u"Überweisung März 2024.pdf");
    EXPECT_EQ(b.count(u"destination"), 0u);
    EXPECT_EQ(b.count(u"linetype"), 0u);
    // Nothing of the rows of the first load is searched.
    view->setFilterCategory(u"destination");
    // Only B's former number 333 contained a 3, and only its former name contained alpha. A hit
    // here would mean that search data from the first load was still in use.
    view->setFilterText(u"3");
    EXPECT_EQ(shown(), std::vector<std::string>{});
    view->setFilterCategory(u"jobname");
    view->setFilterText(u"alpha");
    EXPECT_EQ(shown(), std::vector<std::string>{});
}

// The values of one column in display order; an absent key reads as empty.
std::vector<std::u16string> shownValues(const FaxHistoryViewData &view, const std::u16string &key) {
    std::vector<std::u16string> values;
    for (const DisplayRow &row : view.filteredRows())
        values.push_back(row.count(key) ? row.at(key) : u"");
    return values;
}

TEST(FaxHistoryViewDataSort, FollowsTheCodeUnitsOfTheWholeValues) {
    testsupport::ScopedRoot root;
    testsupport::makeFaxPrinter(printer);
    auto storage = FaxHistoryStorage::create(printer);
    ASSERT_TRUE(storage);
    // Shared starts, differences beyond the fourth unit, proper prefixes, empty and absent values, units above
    // 0x7FFF and surrogates.
    const std::vector<std::string> names = {
        "abcd", "abcdX", "abcdY", "abcdabcd2", "abcdabcd1",    "abcdabce",         "abc",       "ab",  "a", "",
        "b",    "Ab",    "abcde", "\xC3\xA9",  "\xEF\xBC\xA1", "\xF0\x9F\x98\x80", "abcd abcd", "abcd"};
    const std::vector<std::string> times = {
        "20240101000000", "20240101000001", "2024010100000", "202401010000001", "20240101000000", "2024", "",
        "20240101000009"};
    // The bound is inclusive on purpose: 18 names give 19 jobs, T0 to T18, and T18 is stored
    // without a jobname key.
    for (size_t i = 0; i <= names.size(); ++i) {
        JobInfo info;
        // The eight times repeat, so T0, T8 and T16 share one send time and the sort meets equal
        // keys as well as the empty time.
        info.jobinfo = {{"trackid", "T" + std::to_string(i)},
                        {"sendtime", times[i % times.size()]},
                        {"windowslogonusername", "alice"}};
        if (i < names.size())
            info.jobinfo["jobname"] = names[i]; // the last job has none
        ASSERT_TRUE(storage->addJob(info));
    }
    FaxHistoryViewData view(printer, FaxHistoryFactory::create(printer));
    view.getHistory();
    for (const int32_t column : {0, 2}) {
        const std::u16string key = FaxHistoryViewData::mainColumnKeys().at(static_cast<size_t>(column));
        std::vector<std::u16string> expected = shownValues(view, key);
        // Comparing std::u16string goes by unsigned code units, not by code points. The emoji
        // starts with the surrogate 0xD83D and so sorts before U+FF21, although its UTF-8 bytes,
        // starting with F0, would sort after EF. The model has to give the same order.
        std::sort(expected.begin(), expected.end());
        view.setSortColumn(column);
        // The first click gives either direction, depending on the column the model was on; a
        // second one makes it ascending for certain.
        if (!view.isSortAscending())
            view.setSortColumn(column);
        ASSERT_TRUE(view.isSortAscending());
        EXPECT_EQ(shownValues(view, key), expected) << column;
        view.setSortColumn(column);
        // Only values are compared, so rows with equal values may stand in any order among
        // themselves and the reversed list still fits.
        std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(shownValues(view, key), expected) << column;
        // Filtered rows sort alike.
        view.setFilterCategory(key);
        // In the name column this keeps values such as Ab and abcd; the send times contain no b,
        // so there the filtered list must be empty.
        view.setFilterText(u"b");
        std::vector<std::u16string> filtered;
        for (const std::u16string &value : expected)
            if (value.find(u"b") != std::u16string::npos)
                filtered.push_back(value);
        EXPECT_EQ(shownValues(view, key), filtered) << column;
        // The text is cleared so that the next column starts from all rows again.
        view.setFilterText(u"");
    }
}

// The main window sets the filter again after every refresh: an unchanged one keeps the rows as they are, and the
// reload before it has already filtered the new rows.
TEST_F(FaxHistoryViewDataTest, AnUnchangedFilterKeepsTheRowsTheLastReloadFiltered) {
    view->getHistory();
    view->setFilterCategory(u"status");
    view->setFilterText(u"succ");
    ASSERT_EQ(shown(), (std::vector<std::string>{"A", "C"}));
    // D is added through a separate storage object, so the model learns of it only by the reload.
    // It is the newest successful job and must come first under the filter already set.
    ASSERT_TRUE(FaxHistoryStorage::create(printer)->addJob(job("D", "20240104", "delta.pdf", "success", "2")));
    view->getHistory();
    view->setFilterCategory(u"status");
    view->setFilterText(u"succ");
    EXPECT_EQ(shown(), (std::vector<std::string>{"D", "A", "C"}));
    view->setFilterText(u"err");
    EXPECT_EQ(shown(), (std::vector<std::string>{"B"}));
    EXPECT_TRUE(view->deleteAllHistory());
    // The text is the same as before the deletion, so the setter has nothing new to apply; B must
    // be gone because deleteAllHistory() itself cleared the rows.
    view->setFilterText(u"err");
    EXPECT_TRUE(shown().empty());
}

TEST_F(FaxHistoryViewDataTest, CurrentJobIsTheSelectedRowsStoredJob) {
    view->getHistory();
    // The index counts display rows from 0: in B, A, C row 1 is A. The job returned carries both
    // of A's destinations, although its row shows only the first.
    view->setSelectedRow(1);
    const JobInfo current = view->getCurrentJobInfo();
    EXPECT_EQ(current.jobinfo.at("trackid"), "A");
    EXPECT_EQ(current.destinations.size(), 2u);
    // These are the indexes just outside the valid range 0 to 2. They are accepted and yield an
    // empty job.
    for (const int32_t outside : {-1, 3}) {
        view->setSelectedRow(outside);
        EXPECT_TRUE(view->getCurrentJobInfo().jobinfo.empty()) << outside;
    }
    view->setSelectedRow(1);
    // Once the filter text changes, the earlier choice of row 1 no longer yields a job.
    view->setFilterText(u"0103");
    EXPECT_TRUE(view->getCurrentJobInfo().jobinfo.empty());
}

struct ShownTextCase {
    std::string stored;
    std::u16string shown;
};

TEST(FaxHistoryViewDataText, EachInvalidByteShowsAsAReplacementAndTheRestAsStored) {
    using namespace std::string_literals;
    // Two literals are written with care. A hex escape takes every hex digit that follows, so the
    // b after \x80 needs its own literal. The s suffix keeps the length of a text with a zero byte
    // in it: three characters, where a plain literal would end after the a.
    const ShownTextCase cases[] = {
        {"report.pdf", u"report.pdf"},
        {"", u""},
        {"Bericht \xE4.pdf", u"Bericht \uFFFD.pdf"},                     // a legacy code page's letter
        {"\xE8\xA6\x8B\xE7\xA9\x8D\xFF.pdf", u"\u898B\u7A4D\uFFFD.pdf"}, // valid sequences stay
        {"\xE3\x81", u"\uFFFD\uFFFD"},                                   // a cut sequence, byte by byte
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                                   // overlong
        {"a\x80\x80"
         "b",
         u"a\uFFFD\uFFFDb"}, // lone continuations
        {"a\0b"s, u"a\0b"s},
    };
    for (const ShownTextCase &c : cases) {
        EXPECT_EQ(FaxHistoryViewData::shownText(c.stored), c.shown) << c.stored;
        // The conversion of stored values stays strict.
        if (c.shown.find(u'\uFFFD') != std::u16string::npos) {
            // One bad byte makes fromUtf8() return an empty text for the whole value, so
            // shownText() cannot pass on its result as it stands: the name with \xE4 would show as
            // nothing instead of with one replaced letter.
            EXPECT_EQ(fromUtf8(c.stored), u"") << c.stored;
        }
    }
}

// Two track ids that differ only in bytes that are not UTF-8 show alike, and each row still opens its own job.
TEST_F(FaxHistoryViewDataTest, InvalidBytesShowReplacedAndEachRowOpensItsStoredJob) {
    auto storage = FaxHistoryStorage::create(printer);
    // The dates 20240105 and 20240104 are later than those of the fixture's jobs, which puts these
    // two at rows 0 and 1 under the default order.
    ASSERT_TRUE(storage->addJob(job("L\xFF", "20240105", "Bericht \xE4.pdf", "success", "2")));
    ASSERT_TRUE(storage->addJob(job("L\xFE", "20240104", "Angebot \xF6.pdf", "success", "3")));
    view->getHistory();
    ASSERT_EQ(view->getFilteredHistoryCount(), 5);
    const auto &rows = view->filteredRows();
    EXPECT_EQ(rows[0].get().at(u"trackid"), u"L\uFFFD");
    EXPECT_EQ(rows[0].get().at(u"jobname"), u"Bericht \uFFFD.pdf");
    EXPECT_EQ(rows[1].get().at(u"trackid"), u"L\uFFFD");
    EXPECT_EQ(rows[1].get().at(u"jobname"), u"Angebot \uFFFD.pdf");
    view->setSelectedRow(0);
    // Both rows show the same track id, so the shown text cannot tell the jobs apart. The job must
    // be found by its stored bytes and come back with them unchanged, \xE4 included.
    EXPECT_EQ(view->getCurrentJobInfo().jobinfo.at("jobname"), "Bericht \xE4.pdf");
    view->setSelectedRow(1);
    EXPECT_EQ(view->getCurrentJobInfo().jobinfo.at("jobname"), "Angebot \xF6.pdf");
    // The search matches the shown text of the stored word.
    view->setFilterCategory(u"jobname");
    view->setFilterText(u"Angebot \uFFFD");
    EXPECT_EQ(view->getFilteredHistoryCount(), 1);
}

TEST_F(FaxHistoryViewDataTest, DeleteAllEmptiesTheLists) {
    view->getHistory();
    EXPECT_TRUE(view->deleteAllHistory());
    EXPECT_EQ(view->getHistoryCount(), 0);
    EXPECT_EQ(view->getFilteredHistoryCount(), 0);
    // A new load confirms that the jobs are gone from the database too, not just from the model's
    // lists.
    EXPECT_EQ(view->getHistory().size(), 0u);
}

TEST_F(FaxHistoryViewDataTest, RefusedDeleteShowsWhatIsStillStored) {
    view->getHistory();
    // A deferred reference to a job makes the COMMIT of the deletion fail.
    testsupport::execSql(testsupport::historyDatabasePath(printer),
                         "CREATE TABLE Hold (trackid TEXT REFERENCES jobHistory(trackid) DEFERRABLE INITIALLY "
                         "DEFERRED); INSERT INTO Hold VALUES ('A');");
    EXPECT_FALSE(view->deleteAllHistory());
    // The test does not reload here: after the refusal the model itself must again hold all three
    // jobs, in the same order.
    EXPECT_EQ(view->getHistoryCount(), 3);
    EXPECT_EQ(shown(), (std::vector<std::string>{"B", "A", "C"}));
}

// A history that cannot be read (here another program broke its schema; a write lock held beyond the wait does the
// same) is not an empty one: a refresh and a refused Delete All keep the rows they showed.
TEST_F(FaxHistoryViewDataTest, AHistoryThatCannotBeReadKeepsTheRowsShown) {
    view->getHistory();
    view->setSelectedRow(1);
    // Without this table jobs can no longer be loaded completely, while the jobHistory table and
    // its rows stay intact for the count at the end.
    testsupport::execSql(testsupport::historyDatabasePath(printer), "DROP TABLE Destination;");
    EXPECT_EQ(view->getHistory().size(), 3u);
    EXPECT_EQ(shown(), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_EQ(view->getHistoryCount(), 3);
    // The selection outlives the failed reload, and row 1 still gives A.
    EXPECT_EQ(view->getCurrentJobInfo().jobinfo.at("trackid"), "A");
    EXPECT_FALSE(view->deleteAllHistory());
    EXPECT_EQ(shown(), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_EQ(view->getCurrentJobInfo().jobinfo.at("trackid"), "A");
    // Every job is still stored.
    EXPECT_EQ(
        testsupport::querySql(testsupport::historyDatabasePath(printer), "SELECT count(*) FROM jobHistory;")[0][0],
        "3");
}

TEST_F(FaxHistoryViewDataTest, DeleteOldIsTrueEvenWhenNothingIsPruned) {
    // True means that nothing failed, not that something was deleted: all three jobs are still
    // there afterwards.
    EXPECT_TRUE(view->deleteOldHistory());
    EXPECT_EQ(view->getHistory().size(), 3u);
}

TEST_F(FaxHistoryViewDataTest, PrinterNameInBothWidths) {
    // The model gets no history object here; both name getters must work without one.
    FaxHistoryViewData named("Fax \xC3\xA9", nullptr);
    EXPECT_EQ(named.getPrinterNameA(), "Fax \xC3\xA9");
    EXPECT_EQ(named.getPrinterNameW(), u"Fax \u00e9");
}

TEST(FaxHistoryViewDataKeys, ListTheColumnsRowsAndChoicesInOrder) {
    // The positions are the column numbers setSortColumn() takes: 0 is the send time, 2 the job
    // name, 4 the page number. Moving a key changes what those numbers sort by. These keys are
    // UTF-16 like those of a DisplayRow, while the destination and detail keys are narrow like
    // those of a JobInfo.
    EXPECT_EQ(FaxHistoryViewData::mainColumnKeys(),
              (std::vector<std::u16string>{u"sendtime", u"destination", u"jobname", u"linetype", u"pagenumber",
                                           u"status", u"userid", u"documentnumber"}));
    EXPECT_EQ(FaxHistoryViewData::destinationColumnKeys(),
              (std::vector<std::string>{"destination", "linetype", "to_contact", "to_company"}));
    EXPECT_EQ(
        FaxHistoryViewData::detailRowKeys(),
        (std::vector<std::string>{"sendtime", "jobname", "pagenumber", "coverletterprint", "status", "statusdetail", "",
                                  "documentnumber", "userid", "windowslogonusername", "ipaddress"}));
    EXPECT_EQ(FaxHistoryViewData::saveNumberChoices(),
              (std::vector<std::u16string>{u"0", u"50", u"100", u"200", u"500", u"1000", u"10000"}));
}

} // namespace
