/*
 * Keeps a printer's fax jobs and their destinations in an SQLite file, with the sent images in a
 * folder beside it. create() admits the folders and the file before the database is opened and
 * hands out no object whose schema failed. Work of several statements runs between begin() and a
 * commit or rollback, and when stored rows are deleted their images follow only after the commit.
 * The options are read again before a job is stored and before old ones are pruned. An export
 * reads the rows first, then writes the CSV file and copies the images.
 */
#include "source/FaxHistoryStorage.h"

#include "catalog/MessageCatalog.h"
#include "common/AccessRule.h"
#include "common/FaxHistoryConstants.h"
#include "common/FileAccess.h"
#include "common/StringUtility.h"
#include "common/TraceScope.h"
#include "platform/MachinePaths.h"
#include "platform/NoFollowFolder.h"
#include "platform/RegularFileBelow.h"
#include "platform/SharedAccess.h"
#include "platform/SharedFile.h"
#include "source/FaxHistoryLocalStorage.h"
#include "source/FaxHistoryOption.h"

#include <charconv>
#include <set>
#include <string_view>
#include <system_error>
#include <unordered_map>

namespace {

constexpr std::string_view jobHistoryTable = "jobHistory";
constexpr std::string_view destinationTable = "Destination";
constexpr std::string_view databaseFileName = "FAXHistory.qdb";
constexpr std::string_view imageFolderName = "image/";

// Run at every opening, so each statement must do nothing when its object exists; for the same
// reason a column added here does not reach a table already made. deleteOld() deletes job rows
// only and leaves their destinations to the cascade, which SQLite carries out only on a connection
// with foreign keys switched on. The index spares the cascade and the export's join a scan of all
// destinations.
constexpr std::string_view schema[] = {
    "CREATE TABLE IF NOT EXISTS jobHistory (trackid TEXT PRIMARY KEY,sendtime TEXT NOT NULL,jobname TEXT,userid "
    "TEXT,windowslogonusername TEXT,ipaddress TEXT,coverletterprint TEXT,sendimagefilename TEXT,pagenumber "
    "TEXT,documentnumber TEXT,status TEXT,statusdetail TEXT);",
    "CREATE TABLE IF NOT EXISTS Destination (id INTEGER PRIMARY KEY,trackid TEXT REFERENCES jobHistory ON DELETE "
    "CASCADE,windowslogonusername TEXT,destination TEXT,linetype TEXT,to_contact TEXT,to_company TEXT);",
    "CREATE INDEX IF NOT EXISTS trackidIndex ON Destination(trackid);",
};

// Must list the same columns as the schema, in lower case: a column missing here makes
// namesColumnsOnce() refuse the whole record.
const std::set<std::string_view> jobHistoryColumns = {
    fhc::trackid,   fhc::sendtime,         fhc::jobname,           fhc::userid,     fhc::windowslogonusername,
    fhc::ipaddress, fhc::coverletterprint, fhc::sendimagefilename, fhc::pagenumber, fhc::documentnumber,
    fhc::status,    fhc::statusdetail,
};
const std::set<std::string_view> destinationColumns = {
    "id", fhc::trackid, fhc::windowslogonusername, fhc::destination, fhc::linetype, fhc::toContact, fhc::toCompany,
};

// Inside an SQL string only the single quote has a meaning, and doubling it makes it plain text:
// O'Neil becomes O''Neil.
std::string escapeSqlValue(const std::string &text) {
    TRACE_FUNCTION("escapeSqlValue");
    std::string escaped;
    escaped.reserve(text.size() + 2);
    for (char c : text) {
        escaped += c;
        if (c == '\'')
            escaped += '\'';
    }
    return escaped;
}

std::string quoted(const std::string &value) {
    std::string text(1, '\'');
    text += escapeSqlValue(value);
    text += '\'';
    return text;
}

// SQLite compares column names with ASCII case ignored.
std::string asciiLower(std::string_view text) {
    std::string lower(text);
    for (char &c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// Null for an unknown table, which makes the caller refuse the record.
const std::set<std::string_view> *columnsOf(std::string_view table) {
    if (table == jobHistoryTable)
        return &jobHistoryColumns;
    if (table == destinationTable)
        return &destinationColumns;
    return nullptr;
}

// Every name must be a column of the table, and none twice in another case.
bool namesColumnsOnce(std::string_view table, const FieldMap &record) {
    // Column names are put into the SQL text unquoted, so this test is what keeps other text out
    // of the statement. "Status" beside "status" is refused as well: both become "status" and the
    // second insert into the set fails.
    const auto *columns = columnsOf(table);
    if (!columns)
        return false;
    std::set<std::string> seen;
    for (const auto &[name, value] : record) {
        std::string lower = asciiLower(name);
        if (!columns->count(lower) || !seen.insert(std::move(lower)).second)
            return false;
    }
    return true;
}

// A condition applies to both tables, so its column must be in both.
bool isSharedColumn(const std::string &column) {
    // Only the track id and the Windows logon name pass, the two columns that the tables have in
    // common.
    const std::string lower = asciiLower(column);
    return jobHistoryColumns.count(lower) && destinationColumns.count(lower);
}

// Among equal send times the job stored last stays: a new row's rowid is above every other, and the vacuum keeps
// the rowids of a table whose primary key has an index.
std::string pruneCondition(int32_t keep) {
    // With keep 2 and rows 1, 2 and 3 sent at "10", "12" and "12", the inner query picks rows 3
    // and 2, so row 1 matches the condition. Send times are compared as text, so they must all be
    // written in one format. A keep of 0 picks no row and the condition then matches every job.
    return " WHERE rowid NOT IN (SELECT rowid FROM " + std::string(jobHistoryTable) + " ORDER BY " +
           std::string(fhc::sendtime) + " DESC, rowid DESC LIMIT " + std::to_string(keep) + ")";
}

const char *sharedFileRefusal(platform::SharedFileResult result) {
    switch (result) {
    case platform::SharedFileResult::linked:
        return "a link on its path below the common application-data folder";
    case platform::SharedFileResult::notPlainFile:
        return "no regular file of one name";
    case platform::SharedFileResult::notShareable:
        return "not shared with the fax users' group and not this user's to tighten";
    default:
        return "it cannot be opened";
    }
}

// The whole text has to be a number: "12" gives 12, while "" and "12 " fail instead of yielding a
// partial count.
bool parseCount(const std::string &text, long long &count) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

std::unique_ptr<FaxHistoryStorage> FaxHistoryStorage::create(const std::string &printerName) {
    TRACE_FUNCTION("FaxHistoryStorage::create");
    try {
        // The constructor only notes the name. An object whose initialize() failed is destroyed
        // here, so callers never hold one without a usable database.
        std::unique_ptr<FaxHistoryStorage> storage(new FaxHistoryStorage(printerName));
        if (!storage->initialize())
            return nullptr;
        return storage;
    } catch (...) {
        TRACE_UNKNOWN_EXCEPTION("FaxHistoryStorage::create");
        return nullptr;
    }
}

FaxHistoryStorage::FaxHistoryStorage(const std::string &printerName) : printerName(printerName) {
    TRACE_FUNCTION("FaxHistoryStorage::FaxHistoryStorage");
}

FaxHistoryStorage::~FaxHistoryStorage() {
    TRACE_FUNCTION("FaxHistoryStorage::~FaxHistoryStorage");
}

bool FaxHistoryStorage::initialize() {
    TRACE_FUNCTION("FaxHistoryStorage::initialize");
    try {
        saveFolder = getSaveFolderPath(printerName);
        // No folder, not the current or the root folder, when a part of the path cannot be read.
        if (saveFolder.empty())
            return false;
        const std::u16string folder = fromUtf8(saveFolder);
        // Only a missing folder is made here. The result is not checked, because admitFolders()
        // decides next whether the path can be used.
        if (!isDirectory(folder)) {
            const AccessRules rules = everyoneFullAccess();
            createDirectories(folder, &rules);
        }
        // Read once for the folders and the file alike.
        const platform::SharedAccess access = platform::SharedAccess::machine();
        if (!admitFolders(access))
            return false;
        // Another user's notifier writes the same file, and SQLite gives its journal the database's mode.
        std::string file = saveFolder;
        file += databaseFileName;
        if (const auto result = platform::ensureSharedFile(file, access); result != platform::SharedFileResult::ready) {
            TRACE_ERROR_FORMAT("FaxHistoryStorage::initialize", "The history database is refused (%s): %s",
                               sharedFileRefusal(result), file.c_str());
            return false;
        }
        database = std::make_unique<SQLite3Wrapper>();
        // A failure from here on leaves the database member set, but create() then throws the
        // whole object away.
        if (!database->open(file))
            return false;
        if (createTable())
            return true;
        TRACE_ERROR_IN("FaxHistoryStorage::initialize",
                       "The history database is corrupt or its schema cannot be made.");
        return false;
    } catch (...) {
        TRACE_UNKNOWN_EXCEPTION("FaxHistoryStorage::initialize");
        return false;
    }
}

// Every folder from below the common application-data folder down to the image folder is the fax users' own:
// made with their group where missing, tightened where this process may, refused otherwise.
bool FaxHistoryStorage::admitFolders(const platform::SharedAccess &access) {
    TRACE_FUNCTION("FaxHistoryStorage::admitFolders");
    // The folder getSaveFolderPath has just made sure of.
    const std::string appData = platform::commonAppDataFolder() + "/";
    // A size below 2 means the application-data folder is unknown and only the added slash is
    // left. That slash also keeps "/a" from matching a history folder below "/ab".
    if (appData.size() < 2 || saveFolder.compare(0, appData.size(), appData) != 0) {
        TRACE_ERROR_IN("FaxHistoryStorage::admitFolders", "The history folder is not below the common application-data "
                                                          "folder.");
        return false;
    }
    // With "/a/" and "/a/x/history/P/" this gives "x/history/P/image/", so the image folder is
    // admitted together with its parents.
    const std::string below = saveFolder.substr(appData.size()) + std::string(imageFolderName);
    std::string refused;
    if (platform::NoFollowFolder::open(appData).usersFolder(below, access, refused).valid())
        return true;
    TRACE_ERROR_FORMAT("FaxHistoryStorage::admitFolders",
                       "A history folder is refused (a link, no folder, or not shared with the fax users' group "
                       "\"%s\" and not this user's to tighten): %s%s",
                       access.groupName().c_str(), appData.c_str(), refused.c_str());
    return false;
}

bool FaxHistoryStorage::createTable() {
    TRACE_FUNCTION("FaxHistoryStorage::createTable");
    // One transaction around the statements, so that another process sees the whole schema or none
    // of it.
    if (!database || !database->begin())
        return false;
    for (const auto statement : schema) {
        if (!database->exec(std::string(statement))) {
            database->rollback();
            return false;
        }
    }
    // A refused commit leaves no schema behind; a storage without it would refuse every job later.
    return database->commit();
}

bool FaxHistoryStorage::addJob(const JobInfo &job) {
    TRACE_FUNCTION("FaxHistoryStorage::addJob");
    // Works on a copy, since the image name may be blanked below while the caller goes on using
    // its own job.
    FieldMap fields = job.jobinfo;
    const std::vector<FieldMap> destinations = job.destinations;
    updateOption();
    // Nothing is to be kept, so the image goes and the job counts as handled. Rows stored earlier
    // stay until deleteOld() runs.
    if (savenum == 0) {
        deleteImageFile(fields);
        return true;
    }
    // Only the record is kept: the image is deleted and its name blanked, so that the row does not
    // point to a missing file.
    if (savecontents != fhc::savecontentsHistoryAndImage) {
        deleteImageFile(fields);
        fields[std::string(fhc::sendimagefilename)] = "";
    }
    // Both entries are used again for the destination rows, so they must stay in the map until the
    // loop is done.
    const auto trackid = fields.find(std::string(fhc::trackid));
    const auto user = fields.find(std::string(fhc::windowslogonusername));
    if (trackid == fields.end() || user == fields.end()) {
        TRACE_ERROR_IN("FaxHistoryStorage::addJob", "The job has no trackid or no windowslogonusername.");
        return false;
    }
    if (!database || !database->begin()) {
        TRACE_ERROR_IN("FaxHistoryStorage::addJob", "The history's write lock could not be had.");
        return false;
    }
    // The job row has to come before its destinations, because they refer to it and SQLite refuses
    // a reference to a missing row when foreign keys are enforced.
    if (!insertRow(std::string(jobHistoryTable), fields)) {
        TRACE_ERROR_IN("FaxHistoryStorage::addJob", "The job was refused (a stored track id, a missing sendtime, an "
                                                    "unknown member, or a failed write).");
        database->rollback();
        return false;
    }
    for (const auto &destination : destinations) {
        // The job's own keys, whatever the destination says, so no row joins another job or user.
        FieldMap row = destination;
        row[trackid->first] = trackid->second;
        row[user->first] = user->second;
        if (!insertRow(std::string(destinationTable), row)) {
            TRACE_ERROR_IN("FaxHistoryStorage::addJob", "A destination of the job was refused.");
            database->rollback();
            return false;
        }
    }
    const bool committed = database->commit();
    if (!committed)
        TRACE_ERROR_IN("FaxHistoryStorage::addJob", "The job could not be committed (a full disk or a failed write).");
    // Needs a transaction of its own and so must follow the commit. Its result is ignored, because
    // false may only mean that there was nothing to prune.
    deleteOld();
    return committed;
}

// True means that the statement ran, not that a job was changed: an UPDATE that matches no row
// succeeds too. As a single statement it needs no explicit transaction.
bool FaxHistoryStorage::updateJob(const std::string &trackid, const FieldMap &changes) {
    TRACE_FUNCTION("FaxHistoryStorage::updateJob");
    const auto query = makeUpdateQuery(trackid, changes);
    return query && database && database->exec(*query);
}

std::optional<std::vector<JobInfo>> FaxHistoryStorage::getHistory(const std::string &column, const std::string &value) {
    TRACE_FUNCTION("FaxHistoryStorage::getHistory");
    std::string condition;
    // If either the column or the value is empty there is no condition and every job is returned,
    // so a caller filtering by user has to rule out an empty value itself.
    if (!column.empty() && !value.empty()) {
        if (!isSharedColumn(column)) {
            TRACE_ERROR_IN("FaxHistoryStorage::getHistory", "The column is not one of both tables.");
            return std::nullopt;
        }
        condition = " WHERE " + column + "=" + quoted(value);
    }
    // Both tables are read in one transaction; otherwise a job stored or deleted between the two
    // queries could turn up without its destinations.
    if (!database || !database->begin()) {
        TRACE_ERROR_IN("FaxHistoryStorage::getHistory", "The history's write lock could not be had.");
        return std::nullopt;
    }
    SQLite3Wrapper::RowList jobs;
    SQLite3Wrapper::KeyedRows destinations;
    if (!database->getTable("SELECT * FROM " + std::string(jobHistoryTable) + condition + ";", jobs) ||
        !database->getHashMap("SELECT * FROM " + std::string(destinationTable) + condition + ";",
                              std::string(fhc::trackid), destinations)) {
        TRACE_ERROR_IN("FaxHistoryStorage::getHistory", "The history could not be read.");
        database->rollback();
        return std::nullopt;
    }
    // Nothing was written, so the commit only ends the transaction and its result does not matter.
    database->commit();

    std::vector<JobInfo> history;
    history.reserve(jobs.size());
    const std::string trackidColumn(fhc::trackid);
    // The job each key's destinations went to. Two job rows can share a key as text (one track id stored as text,
    // one as a blob); the later one gets a copy.
    std::unordered_map<std::string_view, std::size_t> holders;
    holders.reserve(jobs.size());
    for (auto &row : jobs) {
        JobInfo info;
        if (const auto trackid = row.find(trackidColumn); trackid != row.end()) {
            const auto [first, last] = destinations.equal_range(trackid->second);
            if (first != last) {
                // The stored view points at the key inside destinations. It stays valid because
                // only the mapped rows are moved out, never the keys.
                const auto [holder, firstTime] = holders.try_emplace(first->first, history.size());
                if (!firstTime)
                    info.destinations = history[holder->second].destinations;
                // If jobs 0 and 1 share a key with two destinations, job 0 moves both rows out and
                // is noted as holder 0. Job 1 finds that note and copies the list from history[0],
                // as the rows in the map have been emptied by then.
                for (auto it = first; firstTime && it != last; ++it)
                    info.destinations.push_back(std::move(it->second));
            }
        }
        // Moved last, because the track id used above lives inside the row.
        info.jobinfo = std::move(row);
        history.push_back(std::move(info));
    }
    return history;
}

// Returns true only when rows were deleted and committed; false covers a failure as well as a
// history that is already short enough. With 12 jobs and 10 to keep, two go; with 10 jobs nothing
// happens.
bool FaxHistoryStorage::deleteOld() {
    TRACE_FUNCTION("FaxHistoryStorage::deleteOld");
    if (!database || !database->begin())
        return false;
    std::string countText;
    if (!database->getScalar("SELECT COUNT(*) FROM " + std::string(jobHistoryTable) + ";", countText)) {
        database->rollback();
        return false;
    }
    // Read while the transaction is open, so count and limit are compared at the same moment.
    updateOption();
    long long count = 0;
    // A negative number to keep would be no limit at all: nothing to prune.
    if (!parseCount(countText, count) || savenum < 0 || count <= savenum) {
        database->rollback();
        return false;
    }
    // One condition serves both statements, and nobody can write between them, so the rows
    // remembered in leaving are the rows deleted. Their image names could not be looked up
    // afterwards.
    const std::string condition = pruneCondition(savenum);
    SQLite3Wrapper::RowList leaving;
    if (!database->getTable("SELECT * FROM " + std::string(jobHistoryTable) + condition + ";", leaving) ||
        !database->exec("DELETE FROM " + std::string(jobHistoryTable) + condition + ";")) {
        database->rollback();
        return false;
    }
    // Images go only once their rows are gone for good.
    if (!database->commit())
        return false;
    // SQLite refuses a vacuum inside a transaction, so it follows the commit. It only rebuilds the
    // file, and a failure changes nothing about the pruning.
    database->exec("vacuum;");
    for (const auto &job : leaving)
        deleteImageFile(job);
    return true;
}

bool FaxHistoryStorage::updateOption() {
    TRACE_FUNCTION("FaxHistoryStorage::updateOption");
    const SaveOption option = FaxHistoryOptionAccess::get(printerName);
    savenum = option.savenum;
    savecontents = option.savecontents;
    return true;
}

// Opens the printer for this lookup only. initialize() keeps the result, so a folder that changes
// later is not noticed by an existing storage object.
std::string FaxHistoryStorage::getSaveFolderPath(const std::string &printerName) {
    TRACE_FUNCTION("FaxHistoryStorage::getSaveFolderPath");
    FaxHistoryLocalStorage localStorage(fromUtf8(printerName));
    return toUtf8(localStorage.getSaveFolderPath());
}

// True also stands for nothing to delete: no image name, a name that isImageName() refuses, or no
// regular file there. False comes only from a deletion that failed.
bool FaxHistoryStorage::deleteImageFile(const FieldMap &job) {
    TRACE_FUNCTION("FaxHistoryStorage::deleteImageFile");
    const auto name = job.find(std::string(fhc::sendimagefilename));
    if (name == job.end() || name->second.empty() || saveFolder.empty() || !isImageName(name->second))
        return true;
    // The history folder is open to every user: only a regular file reached without a link is ours to delete.
    const std::string relative = std::string(imageFolderName) + name->second;
    if (!platform::isRegularFileBelow(saveFolder, relative))
        return true;
    // Checked again and deleted on one folder descriptor: a link swapped in after this check is never followed.
    return deleteImageBelow(name->second);
}

// This member has no column, so namesColumnsOnce() would refuse a record that still carried it.
FieldMap FaxHistoryStorage::trimQueryData(const FieldMap &record) {
    TRACE_FUNCTION("FaxHistoryStorage::trimQueryData");
    FieldMap trimmed = record;
    trimmed.erase(std::string(fhc::notification));
    return trimmed;
}

std::optional<std::string> FaxHistoryStorage::makeInsertQuery(const std::string &table, const FieldMap &record) {
    TRACE_FUNCTION("FaxHistoryStorage::makeInsertQuery");
    const FieldMap trimmed = trimQueryData(record);
    if (!namesColumnsOnce(table, trimmed))
        return std::nullopt;
    std::string names;
    std::string values;
    // Names and values grow in the same pass, which keeps them paired: trackid "7" and status "x"
    // end up at the same position in both lists.
    for (const auto &[name, value] : trimmed) {
        if (!names.empty()) {
            names += ",";
            values += ",";
        }
        names += name;
        values += quoted(value);
    }
    return "INSERT INTO " + table + " (" + names + ") VALUES (" + values + ");";
}

std::optional<std::string> FaxHistoryStorage::makeUpdateQuery(const std::string &trackid, const FieldMap &changes) {
    TRACE_FUNCTION("FaxHistoryStorage::makeUpdateQuery");
    const FieldMap trimmed = trimQueryData(changes);
    // Without a change there would be nothing after SET, which is no valid SQL.
    if (trimmed.empty() || !namesColumnsOnce(jobHistoryTable, trimmed))
        return std::nullopt;
    std::string assignments;
    for (const auto &[name, value] : trimmed) {
        if (!assignments.empty())
            assignments += ",";
        assignments += name + " = " + quoted(value);
    }
    return "UPDATE " + std::string(jobHistoryTable) + " SET " + assignments + " WHERE " + std::string(fhc::trackid) +
           " = " + quoted(trackid) + ";";
}

// Runs inside the transaction its caller began and leaves the rollback to that caller, which has
// also made sure that the database is there.
bool FaxHistoryStorage::insertRow(const std::string &table, const FieldMap &record) {
    TRACE_FUNCTION("FaxHistoryStorage::insertRow");
    const auto query = makeInsertQuery(table, record);
    return query && database->exec(*query);
}

bool FaxHistoryStorage::isImageName(const std::string &name) {
    TRACE_FUNCTION("FaxHistoryStorage::isImageName");
    // Names that begin at a root, hold a drive colon or climb out with ".." name no image.
    if (name.empty() || name.front() == '/' || name.front() == '\\' || name.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    // Looks at each part between separators of either kind. "a/../b" is refused at its second part
    // and "a/.." at its last, while "a..b" passes because only a whole part counts. The bound
    // includes the end of the text, so an empty last part, as in "a/", is looked at once and the
    // loop then stops.
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        if (std::string_view(name.data() + start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

namespace {

constexpr std::string_view imageExtension = ".tif";
// The leading slash suits joining it to the chosen folder's path; backup() cuts it off where a
// relative name is needed.
constexpr std::string_view exportFolderName = "/FaxHistory/";
constexpr std::string_view exportFileName = "History.csv";

// The order here is the order of the CSV columns, and each key also names the message used as the
// column's heading.
constexpr std::string_view exportColumnKeys[] = {
    fhc::sendtime,    fhc::documentnumber,   fhc::jobname,
    fhc::destination, fhc::linetype,         fhc::pagenumber,
    fhc::status,      fhc::statusdetail,     fhc::windowslogonusername,
    fhc::ipaddress,   fhc::coverletterprint, fhc::sendimagefilename,
};
// The values of these columns are message keys themselves and are exported as text in the current
// language.
const std::set<std::string_view> translatedExportKeys = {fhc::linetype, fhc::status, fhc::statusdetail,
                                                         fhc::coverletterprint};

std::string reasonOf(int error) {
    return std::generic_category().message(error);
}

void traceRefusal(const char *function, const std::string &what, int error) {
    const std::string text = what + ": " + reasonOf(error);
    TRACE_INFO_IN(function, text.c_str());
}

bool isImageFile(const std::u16string &entry) {
    // The length is tested first, since the subtraction would wrap around for a shorter name. The
    // comparison is exact, so ".TIF" is not taken for an image.
    return entry.size() >= imageExtension.size() &&
           toUtf8(entry.substr(entry.size() - imageExtension.size())) == imageExtension;
}

// The image files below the folder, each as its path below it; links are never followed.
std::vector<std::string> imageFilesBelow(const std::string &imageFolder) {
    const std::u16string folder = fromUtf8(imageFolder);
    std::vector<std::string> images;
    for (const std::u16string &entry : getFileList(folder)) {
        // The folder is cut off the front: below "/h/image/" the entry "/h/image/a/b.tif" becomes
        // "a/b.tif", the form in which image names are joined to a folder elsewhere.
        if (isImageFile(entry) && entry.size() > folder.size())
            images.push_back(toUtf8(entry.substr(folder.size())));
    }
    return images;
}

// Holds the path locks of a copy's source and target, taken in the order of their names as copyFile does.
class CopyLocks {
public:
    CopyLocks(const std::string &source, const std::string &target)
        : first(createGlobalMutex(fromUtf8(std::min(source, target)))),
          second(createGlobalMutex(fromUtf8(std::max(source, target)))) {
        held = first.wait() && second.wait();
    }
    ~CopyLocks() {
        first.release();
        second.release();
    }
    CopyLocks(const CopyLocks &) = delete;
    CopyLocks &operator=(const CopyLocks &) = delete;
    // False when either lock was not gained; the second is not even waited for when the first
    // fails.
    bool held = false;

private:
    platform::NamedLock first;
    platform::NamedLock second;
};

// Keeps the slash at the end: "image/a/b.tif" splits into "image/a/" here and "b.tif" in nameOf().
// A name without a slash has an empty parent.
std::string parentOf(const std::string &relative) {
    const auto slash = relative.rfind('/');
    return slash == std::string::npos ? std::string() : relative.substr(0, slash + 1);
}

std::string nameOf(const std::string &relative) {
    const auto slash = relative.rfind('/');
    return slash == std::string::npos ? relative : relative.substr(slash + 1);
}

// Only double quotes change: a spreadsheet reads every other character inside the quotes as it stands.
std::string escapeCsvField(const std::string &value) {
    // The text 5" x 7" becomes 5"" x 7"", which a CSV reader turns back into single quotes.
    TRACE_FUNCTION("escapeCsvField");
    std::string escaped;
    escaped.reserve(value.size());
    for (const char c : value) {
        escaped += c;
        if (c == '"')
            escaped += '"';
    }
    return escaped;
}

} // namespace

bool FaxHistoryStorage::deleteAll() {
    TRACE_FUNCTION("FaxHistoryStorage::deleteAll");
    try {
        if (!database || !database->begin())
            return false;
        // Destinations are deleted by their own statement and before the jobs, so this neither
        // depends on the cascade nor leaves behind rows that belong to no job.
        if (!database->exec("DELETE FROM " + std::string(destinationTable) + ";") ||
            !database->exec("DELETE FROM " + std::string(jobHistoryTable) + ";")) {
            database->rollback();
            return false;
        }
        // A refused commit keeps every row, so the images stay too.
        if (!database->commit()) {
            TRACE_INFO_IN("FaxHistoryStorage::deleteAll", "COMMIT refused: nothing was deleted.");
            return false;
        }
        // Deleted rows can stay readable in the free pages of an SQLite file until a vacuum
        // rebuilds it.
        database->exec("vacuum;");
        deleteUnnamedImages();
        return true;
    } catch (...) {
        TRACE_UNKNOWN_EXCEPTION("FaxHistoryStorage::deleteAll");
        return false;
    }
}

// Compares the image folder with the names still stored instead of taking names from the deleted
// rows. Images that no row ever named go too, while the image of a job stored since the commit is
// kept. deleteAll() has already checked that the database exists.
void FaxHistoryStorage::deleteUnnamedImages() {
    TRACE_FUNCTION("FaxHistoryStorage::deleteUnnamedImages");
    // The write lock keeps a notifier from storing a job between the look at the names and the deletions.
    if (saveFolder.empty() || !database->begin())
        return;
    SQLite3Wrapper::RowList rows;
    if (!database->getTable(
            "SELECT " + std::string(fhc::sendimagefilename) + " FROM " + std::string(jobHistoryTable) + ";", rows)) {
        database->rollback();
        TRACE_INFO_IN("FaxHistoryStorage::deleteUnnamedImages", "Stored image names unreadable: no image deleted.");
        return;
    }
    std::set<std::string> named;
    // A row without an image name adds an empty string, which matches no file.
    for (const auto &row : rows)
        named.insert(row.count(std::string(fhc::sendimagefilename)) ? row.at(std::string(fhc::sendimagefilename))
                                                                    : std::string());
    const std::string imageFolder = saveFolder + std::string(imageFolderName);
    for (const std::string &relative : imageFilesBelow(imageFolder)) {
        if (named.count(relative) == 0)
            deleteImageBelow(relative);
    }
    // Nothing was written; the rollback just gives the lock back, after the last file is gone.
    database->rollback();
}

bool FaxHistoryStorage::deleteImageBelow(const std::string &relative) {
    TRACE_FUNCTION("FaxHistoryStorage::deleteImageBelow");
    const std::string path = saveFolder + std::string(imageFolderName) + relative;
    // copyImages() locks the same full path for its source, so an image is not deleted in the
    // middle of being copied.
    platform::NamedLock lock = createGlobalMutex(fromUtf8(path));
    if (!lock.wait())
        return false;
    // The image folder is open to every user: only a regular file reached without a link is deleted.
    const bool removed = platform::removeRegularFileBelow(saveFolder, std::string(imageFolderName) + relative);
    // Traced before the lock is released, because the release could change errno.
    if (!removed)
        traceRefusal("FaxHistoryStorage::deleteImageBelow", "Image not deleted (" + relative + ")", errno);
    lock.release();
    return removed;
}

bool FaxHistoryStorage::backup(const std::string &folder) {
    TRACE_FUNCTION("FaxHistoryStorage::backup");
    try {
        SQLite3Wrapper::RowList rows;
        // Rows are read and turned into text before the target is touched, so a history that
        // cannot be read leaves an earlier export as it was.
        if (!readExportRows(rows))
            return false;
        const std::string text = makeCsv(rows);
        const std::string exportFolder = folder + std::string(exportFolderName);
        platform::NoFollowFolder chosen = platform::NoFollowFolder::open(folder);
        if (!chosen.valid()) {
            traceRefusal("FaxHistoryStorage::backup", "Export folder refused", errno);
            return false;
        }
        // Others may write the chosen folder (/tmp): no link is followed below it.
        const platform::NoFollowFolder target = chosen.folder(std::string(exportFolderName.substr(1)), true);
        if (!target.valid()) {
            traceRefusal("FaxHistoryStorage::backup", "FaxHistory folder refused", errno);
            return false;
        }
        // Named after the full path, so two exports into one folder replace the file one after the
        // other. Without the lock nothing is written.
        platform::NamedLock lock = createGlobalMutex(fromUtf8(exportFolder + std::string(exportFileName)));
        const bool locked = lock.wait();
        const bool written = locked && target.replaceFile(std::string(exportFileName), text);
        if (locked)
            lock.release();
        if (!written) {
            traceRefusal("FaxHistoryStorage::backup", "History.csv not written", errno);
            return false;
        }
        // The CSV file alone decides the result: an image that cannot be copied is traced but does
        // not make the export fail.
        copyImages(target, exportFolder);
        return true;
    } catch (...) {
        TRACE_UNKNOWN_EXCEPTION("FaxHistoryStorage::backup");
        return false;
    }
}

bool FaxHistoryStorage::readExportRows(std::vector<FieldMap> &rows) {
    TRACE_FUNCTION("FaxHistoryStorage::readExportRows");
    if (!database || !database->begin())
        return false;
    const std::string job(jobHistoryTable);
    const std::string destination(destinationTable);
    // A job with three destinations gives three rows that repeat its own fields; the outer join
    // keeps a job without destinations as one row.
    if (!database->getTable("SELECT * FROM " + job + " LEFT OUTER JOIN " + destination + " ON " + job +
                                ".trackid = " + destination + ".trackid;",
                            rows)) {
        database->rollback();
        return false;
    }
    database->commit();
    return true;
}

std::string FaxHistoryStorage::makeCsv(const std::vector<FieldMap> &rows) {
    TRACE_FUNCTION("FaxHistoryStorage::makeCsv");
    const MessageTable &table = getCurrentMessageTable();
    // The UTF-8 byte order mark, by which a spreadsheet recognises the encoding.
    std::string text = "\xEF\xBB\xBF";
    for (const std::string_view key : exportColumnKeys)
        text += "\"" + toUtf8(getMessage(table, fromUtf8(key))) + "\",";
    // Each field ends with a comma, and the last one is overwritten: "a","b", turns into "a","b"
    // followed by CR and LF. This needs at least one column, or it would hit the byte order mark.
    text.back() = '\r';
    text += '\n';
    for (const FieldMap &row : rows) {
        for (const std::string_view key : exportColumnKeys) {
            const auto found = row.find(std::string(key));
            std::string value = found == row.end() ? std::string() : found->second;
            // An empty value stays empty and is not looked up as a message key.
            if (translatedExportKeys.count(key))
                value = value.empty() ? std::string() : toUtf8(getMessage(table, fromUtf8(value)));
            // Every field is quoted, so commas and line breaks in a job name stay inside their
            // column.
            text += "\"" + escapeCsvField(value) + "\",";
        }
        text.back() = '\r';
        text += '\n';
    }
    return text;
}

// Copies each image found below the history's image folder, whether or not an exported row names
// it. A failure costs only that one image and the loop goes on.
void FaxHistoryStorage::copyImages(const platform::NoFollowFolder &target, const std::string &exportFolder) {
    TRACE_FUNCTION("FaxHistoryStorage::copyImages");
    const platform::NoFollowFolder history = platform::NoFollowFolder::open(saveFolder);
    if (saveFolder.empty() || !history.valid())
        return;
    const std::string imageFolder = saveFolder + std::string(imageFolderName);
    for (const std::string &relative : imageFilesBelow(imageFolder)) {
        const std::string copy = std::string(imageFolderName) + relative;
        // Held until the end of this pass, the early continue included, so source and copy stay
        // locked while the data is read and written.
        CopyLocks locks(imageFolder + relative, exportFolder + copy);
        platform::FileDescriptor source;
        // Opened relative to the admitted history folder and not by its full path, so the
        // listing's result is checked again at the moment of reading.
        if (!locks.held || !history.openRegularFile(copy, source)) {
            traceRefusal("FaxHistoryStorage::copyImages", "Image not read (" + relative + ")", errno);
            continue;
        }
        // Subfolders are repeated in the export: "a/b.tif" ends up as "image/a/b.tif" below the
        // export folder.
        const platform::NoFollowFolder place = target.folder(parentOf(copy), true);
        if (!place.valid() || !place.replaceFile(nameOf(copy), source))
            traceRefusal("FaxHistoryStorage::copyImages", "Image not copied (" + relative + ")", errno);
    }
}
