// The history database of one printer: its SQLite file and the sent images beside it.
#pragma once

#include "source/FieldMap.h"
#include "source/JobInfo.h"
#include "source/SQLite3Wrapper.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class NoFollowFolder;
class SharedAccess;
} // namespace platform

class FaxHistoryStorage {
public:
    // No object when the folder, the database or the schema cannot be had.
    static std::unique_ptr<FaxHistoryStorage> create(const std::string &printerName);
    virtual ~FaxHistoryStorage();
    FaxHistoryStorage(const FaxHistoryStorage &) = delete;
    FaxHistoryStorage &operator=(const FaxHistoryStorage &) = delete;

    bool initialize();
    bool createTable();
    // True when the job is stored with all its destinations, or when the options say to keep nothing.
    bool addJob(const JobInfo &job);
    // True when the update statement ran, also when no row has the track id.
    bool updateJob(const std::string &trackid, const FieldMap &changes);
    // Every job when column or value is empty; otherwise the jobs whose column holds value. No list when the
    // history cannot be read or the column is not one of both tables.
    std::optional<std::vector<JobInfo>> getHistory(const std::string &column, const std::string &value);
    // True when jobs beyond the number to keep were deleted.
    bool deleteOld();
    bool updateOption();
    // The printer's history folder ending in "/"; empty text when a part of it cannot be read.
    static std::string getSaveFolderPath(const std::string &printerName);
    bool deleteImageFile(const FieldMap &job);
    // Deletes every job and then the ".tif" images no stored job names; false when the deletion was not committed.
    bool deleteAll();
    // Writes every job joined with its destinations to folder + "/FaxHistory/History.csv" and copies the kept
    // images below folder + "/FaxHistory/image/"; true once the CSV file is written.
    bool backup(const std::string &folder);
    // A stored image name the store accepts: not empty, not rooted, no drive colon, no ".." component.
    static bool isImageName(const std::string &name);

    static FieldMap trimQueryData(const FieldMap &record);
    // No statement when a member is not a column of the table.
    static std::optional<std::string> makeInsertQuery(const std::string &table, const FieldMap &record);
    static std::optional<std::string> makeUpdateQuery(const std::string &trackid, const FieldMap &changes);

private:
    explicit FaxHistoryStorage(const std::string &printerName);
    bool admitFolders(const platform::SharedAccess &access);
    bool insertRow(const std::string &table, const FieldMap &record);
    void deleteUnnamedImages();
    bool deleteImageBelow(const std::string &relative);
    bool readExportRows(std::vector<FieldMap> &rows);
    static std::string makeCsv(const std::vector<FieldMap> &rows);
    void copyImages(const platform::NoFollowFolder &target, const std::string &exportFolder);

    std::string printerName;
    int32_t savenum = 500;
    std::string savecontents = "history";
    std::string saveFolder;
    std::unique_ptr<SQLite3Wrapper> database;
};
