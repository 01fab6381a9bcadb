// The viewer's model of one printer's history as the window shows it: the jobs the user may see as list rows,
// filtered and sorted for the job list, the selected row, and the starts of the notifier and the image preview.
#pragma once

#include "source/FaxHistory.h"
#include "source/JobInfo.h"
#include "viewer/DisplayRow.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class FaxHistoryViewData {
public:
    using FilteredRows = std::vector<std::reference_wrapper<const DisplayRow>>;

    FaxHistoryViewData(const std::string &printerName, std::shared_ptr<FaxHistory> history);
    virtual ~FaxHistoryViewData();
    FaxHistoryViewData(const FaxHistoryViewData &) = delete;
    FaxHistoryViewData &operator=(const FaxHistoryViewData &) = delete;

    // A full load: all jobs for an administrator, the user's own otherwise; filter and sort as they were; then the
    // notifier is asked to re-check the user's unfinished jobs. A history that cannot be read keeps the rows shown.
    const FilteredRows &getHistory();
    // Starts the notifier for each unfinished job of this process's user, one after another, each waited for up to
    // 10000 ms; always true.
    bool updateHistory();
    // False when the history could not be deleted; the lists then show what is still stored (or, when that cannot be
    // read, what they showed).
    bool deleteAllHistory();
    // Always true.
    bool deleteOldHistory();
    bool backupHistory(const std::string &folder);

    int32_t getHistoryCount() const;
    int32_t getFilteredHistoryCount() const;
    // The rows the job list shows, in display order; valid until the next load, filter or sort.
    const FilteredRows &filteredRows() const;
    std::string getPrinterNameA() const;
    std::u16string getPrinterNameW() const;
    // A copy of the selected row's job; an empty JobInfo when no row or no stored job matches.
    JobInfo getCurrentJobInfo() const;

    void setFilterText(const std::u16string &text);
    // key is one of mainColumnKeys.
    void setFilterCategory(const std::u16string &key);
    // The sort column's index in mainColumnKeys: the same column flips the direction, another starts ascending.
    void setSortColumn(int32_t column);
    int32_t getSortColumn() const;
    bool isSortAscending() const;
    void setSelectedRow(int32_t row);
    // Opens the selected job's image in the preview program; does nothing when it has no image that may be shown.
    void showPreview();

    // A stored value as the windows show it: each byte that is not valid UTF-8 as U+FFFD, the rest as stored.
    static std::u16string shownText(std::string_view stored);

    // The job list's eight columns.
    static const std::vector<std::u16string> &mainColumnKeys();
    // The detail dialog's destination columns.
    static const std::vector<std::string> &destinationColumnKeys();
    // The detail dialog's job rows; the empty key is a blank separator row.
    static const std::vector<std::string> &detailRowKeys();
    // The save-settings dialog's choices of the number of jobs kept.
    static const std::vector<std::u16string> &saveNumberChoices();

private:
    static constexpr size_t mainColumnCount = 8;
    // One main column's values of every row, in row order; a view without data stands for an absent key.
    using ColumnValues = std::vector<std::u16string_view>;

    // A shown row while the rows are sorted: its index in displayRows_ and the start of its sort column's value.
    struct ShownRow {
        uint64_t prefix;
        uint32_t row;
    };

    // Sets each row's prefix to four code units of its value in values, those after the part that every value
    // shares, so that most comparisons of the sort read two numbers instead of two texts.
    static void setSortPrefixes(std::vector<ShownRow> &rows, const ColumnValues &values);

    void loadHistory();
    void convertHistory();
    // Enters the row's main column values into the column views.
    void indexColumns(size_t row);
    void clearColumns();
    void filterAndSort();
    // Compares two rows, given by their index in displayRows_, by the sort column.
    bool compareRows(uint32_t a, uint32_t b) const;
    // Every job for an administrator, the process user's own otherwise; no list when the read failed.
    std::optional<std::vector<JobInfo>> readHistory() const;

    std::string printerName_;
    std::shared_ptr<FaxHistory> history_;
    int32_t sortColumn_ = 0;
    bool sortAscending_ = false;
    std::u16string filterCategory_;
    std::u16string filterText_;
    int32_t selectedRow_ = -1;
    std::vector<JobInfo> jobs_;
    // Indexes into jobs_ of the jobs whose status is "sending" or "pending", found by convertHistory.
    std::vector<size_t> unfinishedJobs_;
    FilteredRows filteredRows_;
    std::vector<DisplayRow> displayRows_;
    // The shown rows while they are filtered and sorted, kept with their memory between keystrokes.
    std::vector<ShownRow> shownRows_;
    // Views into displayRows_, rebuilt with it, so filter and sort read one flat array.
    std::array<ColumnValues, mainColumnCount> columnValues_;
};
