#include "viewer/FaxHistoryViewData.h"

#include "common/FaxHistoryConstants.h"
#include "common/FileAccess.h"
#include "common/StringUtility.h"
#include "common/SystemInfo.h"
#include "common/TraceScope.h"
#include "platform/CodePageText.h"
#include "platform/RegularFileBelow.h"
#include "source/CommandLine.h"
#include "source/FaxHistoryLocalStorage.h"
#include "source/FaxHistoryStorage.h"
#include "viewer/FaxHistoryModule.h"

#include <algorithm>
#include <json/json.h>

namespace {

constexpr uint32_t notifierWaitMs = 10000;
constexpr std::string_view updateDocumentVersion = "1.0";
constexpr std::u16string_view previewOption = u" readonly";
constexpr std::string_view imageFolderName = "image/";

const std::string *member(const FieldMap &fields, const std::string &name) {
    const auto found = fields.find(name);
    return found == fields.end() ? nullptr : &found->second;
}

const std::string *member(const FieldMap &fields, std::string_view name) {
    return member(fields, std::string(name));
}

// The row's value of a key as a view; a view without data when the row lacks the key.
std::u16string_view viewOf(const DisplayRow &row, std::u16string_view key) {
    const auto found = row.find(key);
    return found == row.end() ? std::u16string_view() : std::u16string_view(found->second);
}

bool isUnfinishedStatus(const std::string &status) {
    return status == fhc::statusSending || status == fhc::statusPending;
}

bool isUnfinishedJobOf(const FieldMap &fields, const std::string &user) {
    const std::string *status = member(fields, fhc::status);
    const std::string *owner = member(fields, fhc::windowslogonusername);
    return status && (*status == fhc::statusSending || *status == fhc::statusPending) && member(fields, fhc::trackid) &&
           owner && *owner == user;
}

std::string updateJobDocument(const std::string &printerName, const FieldMap &fields) {
    Json::Value jobinfo(Json::objectValue);
    jobinfo[std::string(fhc::trackid)] = *member(fields, fhc::trackid);
    jobinfo[std::string(fhc::windowslogonusername)] = *member(fields, fhc::windowslogonusername);
    Json::Value document(Json::objectValue);
    document[std::string(fhc::command)] = std::string(fhc::updatejob);
    document[std::string(fhc::jobinfo)] = jobinfo;
    document[std::string(fhc::printername)] = printerName;
    document[std::string(fhc::version)] = std::string(updateDocumentVersion);
    return Json::StyledWriter().write(document);
}

// Stored values are mostly ASCII, which widens unit by unit into the text's own memory in one pass; anything else
// takes the full conversion.
void widenInto(const std::string &value, std::u16string &text) {
    text.resize(value.size());
    char16_t *out = text.data();
    for (const char c : value) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            text = FaxHistoryViewData::shownText(value);
            return;
        }
        *out++ = static_cast<char16_t>(c);
    }
}

// A key of the rows: a main column, or the track id that finds the row's job again.
struct RowKey {
    const std::u16string *wide;
    std::string narrow;
    bool mainColumn;
};

const std::u16string rowTrackidKey(fhc::trackidW);

// The row keys in ascending order, as DisplayRow::append takes them (for these ASCII keys the byte order and the
// UTF-16 order agree), built once.
const std::vector<RowKey> &rowKeys() {
    static const std::vector<RowKey> keys = [] {
        std::vector<RowKey> list;
        for (const std::u16string &key : FaxHistoryViewData::mainColumnKeys())
            list.push_back({&key, toUtf8(key), true});
        list.push_back({&rowTrackidKey, std::string(fhc::trackid), false});
        std::sort(list.begin(), list.end(), [](const RowKey &a, const RowKey &b) { return a.narrow < b.narrow; });
        return list;
    }();
    return keys;
}

// A look-up per key: the look-ups do not wait for one another, so the job's fields are fetched from memory side by
// side, where a walk in key order fetches them one after another. A main column the job lacks comes from its first
// destination. unfinished tells whether the job's own status is "sending" or "pending".
void fillRow(const JobInfo &job, DisplayRow &row, bool &unfinished) {
    const FieldMap *first = job.destinations.empty() ? nullptr : &job.destinations.front();
    for (const RowKey &key : rowKeys()) {
        const std::string *value = member(job.jobinfo, key.narrow);
        if (value && key.narrow == fhc::status)
            unfinished = isUnfinishedStatus(*value);
        if (!value && key.mainColumn && first)
            value = member(*first, key.narrow);
        if (value) {
            if (std::u16string *text = row.append(*key.wide))
                widenInto(*value, *text);
        }
    }
}

} // namespace

FaxHistoryViewData::FaxHistoryViewData(const std::string &printerName, std::shared_ptr<FaxHistory> history)
    : printerName_(printerName), history_(std::move(history)), filterCategory_(fhc::sendtimeW) {
    TRACE_FUNCTION("FaxHistoryViewData::FaxHistoryViewData");
}

FaxHistoryViewData::~FaxHistoryViewData() {
    TRACE_FUNCTION("FaxHistoryViewData::~FaxHistoryViewData");
}

const FaxHistoryViewData::FilteredRows &FaxHistoryViewData::getHistory() {
    TRACE_FUNCTION("FaxHistoryViewData::getHistory");
    try {
        loadHistory();
        updateHistory();
    } catch (...) {
        TRACE_UNKNOWN_EXCEPTION("FaxHistoryViewData::getHistory");
    }
    return filteredRows_;
}

bool FaxHistoryViewData::updateHistory() {
    TRACE_FUNCTION("FaxHistoryViewData::updateHistory");
    try {
        if (unfinishedJobs_.empty())
            return true;
        const std::string user = toUtf8(getProcessUserName());
        // Without a name no job can be told to be this user's.
        if (user.empty())
            return true;
        // Only the jobs whose status the last conversion found unfinished need a look.
        for (const size_t index : unfinishedJobs_) {
            const JobInfo &job = jobs_.at(index);
            if (!isUnfinishedJobOf(job.jobinfo, user))
                continue;
            const std::u16string arguments = CommandLine::getEscapedArg(updateJobDocument(printerName_, job.jobinfo));
            uint32_t processId = 0;
            uint32_t waitResult = 0;
            startProcessAndWait(FaxHistoryModule::getFaxStatusPath(), arguments, notifierWaitMs, processId, waitResult,
                                true);
        }
    } catch (...) {
        TRACE_UNKNOWN_EXCEPTION("FaxHistoryViewData::updateHistory");
    }
    return true;
}

bool FaxHistoryViewData::deleteAllHistory() {
    TRACE_FUNCTION("FaxHistoryViewData::deleteAllHistory");
    try {
        if (history_ && history_->deleteHistory()) {
            filteredRows_.clear();
            clearColumns();
            displayRows_.clear();
            unfinishedJobs_.clear();
            jobs_.clear();
            return true;
        }
        // Nothing or not all was deleted: the list shows what is really stored, or what it showed when the history
        // cannot be read either.
        loadHistory();
    } catch (...) {
        TRACE_UNKNOWN_EXCEPTION("FaxHistoryViewData::deleteAllHistory");
    }
    return false;
}

bool FaxHistoryViewData::deleteOldHistory() {
    TRACE_FUNCTION("FaxHistoryViewData::deleteOldHistory");
    try {
        if (history_)
            history_->deleteOldHistory();
    } catch (...) {
        TRACE_UNKNOWN_EXCEPTION("FaxHistoryViewData::deleteOldHistory");
    }
    return true;
}

bool FaxHistoryViewData::backupHistory(const std::string &folder) {
    TRACE_FUNCTION("FaxHistoryViewData::backupHistory");
    try {
        return history_ && history_->backupHistory(folder);
    } catch (...) {
        TRACE_UNKNOWN_EXCEPTION("FaxHistoryViewData::backupHistory");
        return false;
    }
}

int32_t FaxHistoryViewData::getHistoryCount() const {
    TRACE_FUNCTION("FaxHistoryViewData::getHistoryCount");
    return static_cast<int32_t>(jobs_.size());
}

int32_t FaxHistoryViewData::getFilteredHistoryCount() const {
    TRACE_FUNCTION("FaxHistoryViewData::getFilteredHistoryCount");
    return static_cast<int32_t>(filteredRows_.size());
}

const FaxHistoryViewData::FilteredRows &FaxHistoryViewData::filteredRows() const {
    return filteredRows_;
}

std::string FaxHistoryViewData::getPrinterNameA() const {
    TRACE_FUNCTION("FaxHistoryViewData::getPrinterNameA");
    return printerName_;
}

std::u16string FaxHistoryViewData::getPrinterNameW() const {
    TRACE_FUNCTION("FaxHistoryViewData::getPrinterNameW");
    return fromUtf8(printerName_);
}

JobInfo FaxHistoryViewData::getCurrentJobInfo() const {
    TRACE_FUNCTION("FaxHistoryViewData::getCurrentJobInfo");
    if (selectedRow_ < 0 || selectedRow_ >= getFilteredHistoryCount())
        return {};
    // Rows stand in the order of their jobs; a row's text may not convert back to the stored bytes, so the job is
    // found by its stored track id.
    const DisplayRow &row = filteredRows_[static_cast<size_t>(selectedRow_)];
    const auto index = static_cast<size_t>(&row - displayRows_.data());
    if (index >= jobs_.size() || row.find(fhc::trackidW) == row.end())
        return {};
    const std::string *stored = member(jobs_[index].jobinfo, fhc::trackid);
    if (!stored)
        return {};
    const std::string wanted = *stored;
    for (const JobInfo &job : jobs_) {
        const std::string *value = member(job.jobinfo, fhc::trackid);
        if (value && *value == wanted)
            return job;
    }
    return {};
}

// Every change of the rows filters and sorts them itself, so an unchanged filter leaves the shown rows as they are
// (the main window sets both again after each refresh).
void FaxHistoryViewData::setFilterText(const std::u16string &text) {
    TRACE_FUNCTION("FaxHistoryViewData::setFilterText");
    if (text == filterText_)
        return;
    filterText_ = text;
    filterAndSort();
}

void FaxHistoryViewData::setFilterCategory(const std::u16string &key) {
    TRACE_FUNCTION("FaxHistoryViewData::setFilterCategory");
    if (key == filterCategory_)
        return;
    filterCategory_ = key;
    filterAndSort();
}

void FaxHistoryViewData::setSortColumn(int32_t column) {
    TRACE_FUNCTION("FaxHistoryViewData::setSortColumn");
    if (column == sortColumn_) {
        sortAscending_ = !sortAscending_;
    } else {
        sortColumn_ = column;
        sortAscending_ = true;
    }
    filterAndSort();
}

int32_t FaxHistoryViewData::getSortColumn() const {
    TRACE_FUNCTION("FaxHistoryViewData::getSortColumn");
    return sortColumn_;
}

bool FaxHistoryViewData::isSortAscending() const {
    TRACE_FUNCTION("FaxHistoryViewData::isSortAscending");
    return sortAscending_;
}

void FaxHistoryViewData::setSelectedRow(int32_t row) {
    TRACE_FUNCTION("FaxHistoryViewData::setSelectedRow");
    selectedRow_ = row;
}

void FaxHistoryViewData::showPreview() {
    TRACE_FUNCTION("FaxHistoryViewData::showPreview");
    try {
        const JobInfo job = getCurrentJobInfo();
        const std::string *name = member(job.jobinfo, fhc::sendimagefilename);
        if (!name)
            return;
        // The name comes from a document any user can write: only an image inside the image folder is opened.
        if (!FaxHistoryStorage::isImageName(*name)) {
            TRACE_INFO_IN("FaxHistoryViewData::showPreview", "Image name refused: not a name below the image folder.");
            return;
        }
        FaxHistoryLocalStorage localStorage(getPrinterNameW());
        const std::u16string folder = localStorage.getSaveFolderPath();
        const std::string relative = std::string(imageFolderName) + *name;
        if (folder.empty() || !platform::isRegularFileBelow(toUtf8(folder), relative)) {
            TRACE_INFO_IN("FaxHistoryViewData::showPreview", "Image refused: no regular file reached without a link.");
            return;
        }
        const std::u16string path = folder + fromUtf8(relative);
        if (!existFile(path))
            return;
        uint32_t processId = 0;
        startProcess(FaxHistoryModule::getFaxPreviewPath(),
                     CommandLine::getEscapedArg(toUtf8(path)) + std::u16string(previewOption), processId, true);
    } catch (...) {
        TRACE_UNKNOWN_EXCEPTION("FaxHistoryViewData::showPreview");
    }
}

std::u16string FaxHistoryViewData::shownText(std::string_view stored) {
    return platform::fromUtf8Replacing(stored);
}

const std::vector<std::u16string> &FaxHistoryViewData::mainColumnKeys() {
    TRACE_FUNCTION("FaxHistoryViewData::mainColumnKeys");
    static const std::vector<std::u16string> keys{
        std::u16string(fhc::sendtimeW), std::u16string(fhc::destinationW),   std::u16string(fhc::jobnameW),
        std::u16string(fhc::linetypeW), std::u16string(fhc::pagenumberW),    std::u16string(fhc::statusW),
        std::u16string(fhc::useridW),   std::u16string(fhc::documentnumberW)};
    return keys;
}

const std::vector<std::string> &FaxHistoryViewData::destinationColumnKeys() {
    TRACE_FUNCTION("FaxHistoryViewData::destinationColumnKeys");
    static const std::vector<std::string> keys{std::string(fhc::destination), std::string(fhc::linetype),
                                               std::string(fhc::toContact), std::string(fhc::toCompany)};
    return keys;
}

const std::vector<std::string> &FaxHistoryViewData::detailRowKeys() {
    TRACE_FUNCTION("FaxHistoryViewData::detailRowKeys");
    static const std::vector<std::string> keys{std::string(fhc::sendtime),
                                               std::string(fhc::jobname),
                                               std::string(fhc::pagenumber),
                                               std::string(fhc::coverletterprint),
                                               std::string(fhc::status),
                                               std::string(fhc::statusdetail),
                                               std::string(),
                                               std::string(fhc::documentnumber),
                                               std::string(fhc::userid),
                                               std::string(fhc::windowslogonusername),
                                               std::string(fhc::ipaddress)};
    return keys;
}

const std::vector<std::u16string> &FaxHistoryViewData::saveNumberChoices() {
    TRACE_FUNCTION("FaxHistoryViewData::saveNumberChoices");
    static const std::vector<std::u16string> choices{
        std::u16string(fhc::savenum0W),    std::u16string(fhc::savenum50W),  std::u16string(fhc::savenum100W),
        std::u16string(fhc::savenum200W),  std::u16string(fhc::savenum500W), std::u16string(fhc::savenum1000W),
        std::u16string(fhc::savenum10000W)};
    return choices;
}

void FaxHistoryViewData::loadHistory() {
    TRACE_FUNCTION("FaxHistoryViewData::loadHistory");
    if (!history_)
        return;
    std::optional<std::vector<JobInfo>> read = readHistory();
    // A history that cannot be read now (busy beyond the wait, damaged) is not an empty one: the rows stay.
    if (!read) {
        TRACE_ERROR_IN("FaxHistoryViewData::loadHistory", "The history cannot be read; the rows shown stay.");
        return;
    }
    filteredRows_.clear();
    clearColumns();
    jobs_ = std::move(*read);
    convertHistory();
    filterAndSort();
}

void FaxHistoryViewData::convertHistory() {
    TRACE_FUNCTION("FaxHistoryViewData::convertHistory");
    filteredRows_.clear();
    clearColumns();
    unfinishedJobs_.clear();
    // The rows of the last load are filled again in place: a refresh of a history of the same size allocates
    // nothing for them. No row moves after this, so the column views stay valid.
    displayRows_.resize(jobs_.size());
    for (ColumnValues &values : columnValues_)
        values.resize(jobs_.size());
    for (size_t i = 0; i < jobs_.size(); ++i) {
        bool unfinished = false;
        DisplayRow &row = displayRows_[i];
        row.clear();
        fillRow(jobs_[i], row, unfinished);
        if (unfinished)
            unfinishedJobs_.push_back(i);
        indexColumns(i);
    }
}

// The sort's comparator for rows whose prefixes tie, called once for every such comparison: like other small glue
// it traces nothing.
inline bool FaxHistoryViewData::compareRows(uint32_t a, uint32_t b) const {
    // char16_t compares as an unsigned 16-bit number, and a proper prefix is smaller.
    const ColumnValues &values = columnValues_[static_cast<size_t>(sortColumn_)];
    return sortAscending_ ? values[a] < values[b] : values[b] < values[a];
}

void FaxHistoryViewData::filterAndSort() {
    TRACE_FUNCTION("FaxHistoryViewData::filterAndSort");
    const std::vector<std::u16string> &keys = mainColumnKeys();
    const auto filterColumn = static_cast<size_t>(std::find(keys.begin(), keys.end(), filterCategory_) - keys.begin());
    std::vector<ShownRow> &shown = shownRows_;
    shown.clear();
    for (uint32_t i = 0; i < displayRows_.size(); ++i) {
        if (!filterText_.empty()) {
            const std::u16string_view value =
                filterColumn < keys.size() ? columnValues_[filterColumn][i] : viewOf(displayRows_[i], filterCategory_);
            if (value.data() == nullptr || value.find(filterText_) == std::u16string_view::npos)
                continue;
        }
        shown.push_back({0, i});
    }
    if (sortColumn_ >= 0 && static_cast<size_t>(sortColumn_) < keys.size()) {
        setSortPrefixes(shown, columnValues_[static_cast<size_t>(sortColumn_)]);
        // Prefixes in the order of their units; only rows with equal prefixes need their whole values compared.
        std::sort(shown.begin(), shown.end(), [this](const ShownRow &a, const ShownRow &b) {
            if (a.prefix != b.prefix)
                return sortAscending_ ? a.prefix < b.prefix : b.prefix < a.prefix;
            return compareRows(a.row, b.row);
        });
    }
    filteredRows_.clear();
    filteredRows_.reserve(shown.size());
    for (const ShownRow &row : shown)
        filteredRows_.push_back(std::cref(displayRows_[row.row]));
}

void FaxHistoryViewData::setSortPrefixes(std::vector<ShownRow> &rows, const ColumnValues &values) {
    if (rows.empty())
        return;
    // Units every value shares decide nothing.
    const std::u16string_view first = values[rows.front().row];
    size_t shared = first.size();
    for (const ShownRow &row : rows) {
        const std::u16string_view value = values[row.row];
        const size_t length = std::min(shared, value.size());
        shared = static_cast<size_t>(std::mismatch(first.begin(), first.begin() + length, value.begin()).first -
                                     first.begin());
        if (shared == 0)
            break;
    }
    // A missing unit counts as 0, below every unit but a NUL, which then ties and is settled by the whole values.
    for (ShownRow &row : rows) {
        const std::u16string_view value = values[row.row];
        uint64_t prefix = 0;
        for (size_t unit = shared; unit < shared + 4; ++unit)
            prefix = prefix << 16 | (unit < value.size() ? value[unit] : 0u);
        row.prefix = prefix;
    }
}

void FaxHistoryViewData::clearColumns() {
    TRACE_FUNCTION("FaxHistoryViewData::clearColumns");
    for (ColumnValues &values : columnValues_)
        values.clear();
}

void FaxHistoryViewData::indexColumns(size_t row) {
    const std::vector<std::u16string> &keys = mainColumnKeys();
    for (const DisplayRow::value_type &entry : displayRows_[row]) {
        // The row's keys are views of the key list's own texts.
        for (size_t column = 0; column < mainColumnCount; ++column) {
            if (entry.first.data() == keys[column].data()) {
                columnValues_[column][row] = entry.second;
                break;
            }
        }
    }
}

std::optional<std::vector<JobInfo>> FaxHistoryViewData::readHistory() const {
    TRACE_FUNCTION("FaxHistoryViewData::readHistory");
    // Only an administrator reads every job: no user name stands for all of them.
    if (isAdministrator())
        return history_->getAllHistory();
    return history_->getHistory(toUtf8(getProcessUserName()));
}
