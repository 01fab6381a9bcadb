/*
 * Builds the folder paths of a printer's history out of names read from the printer's data. The
 * printer is opened by init() on first use and stays open until the destructor, so later lookups
 * share one handle. A missing value travels upwards as an empty string, and the path methods turn
 * it into an empty path instead of a shortened one.
 */
#include "source/FaxHistoryLocalStorage.h"

#include "common/StringUtility.h"
#include "common/SystemInfo.h"
#include "common/TraceScope.h"
#include "platform/Utf16LeText.h"

namespace {

// One folder name: an empty part, "." or ".." or a separator would put the folder somewhere else.
bool isFolderName(const std::u16string &name) {
    return !name.empty() && name != u"." && name != u".." && name.find(u'/') == std::u16string::npos;
}

} // namespace

FaxHistoryLocalStorage::FaxHistoryLocalStorage(const std::u16string &printerName) : printerName_(printerName) {
    TRACE_FUNCTION("FaxHistoryLocalStorage::FaxHistoryLocalStorage");
}

FaxHistoryLocalStorage::~FaxHistoryLocalStorage() {
    TRACE_FUNCTION("FaxHistoryLocalStorage::~FaxHistoryLocalStorage");
    printer_.close();
}

std::u16string FaxHistoryLocalStorage::getDriverDirPath() {
    TRACE_FUNCTION("FaxHistoryLocalStorage::getDriverDirPath");
    if (!init())
        return {};
    const std::u16string appData = SystemInfo().getCommonAppDataPath();
    const std::u16string driver = getDriverName();
    if (appData.empty() || !isFolderName(driver))
        return {};
    return appData + u"/VORAN_DRV/" + driver + u"/";
}

std::u16string FaxHistoryLocalStorage::getSaveFolderPath() {
    TRACE_FUNCTION("FaxHistoryLocalStorage::getSaveFolderPath");
    // The layout depends on the driver kind. With driver folder "F/" and printer folder "P", a v4
    // queue gives "F/history/P/" and another one "F/P/history/".
    const bool v4 = isV4();
    const std::u16string driverFolder = getDriverDirPath();
    const std::u16string folderName = getPrinterName();
    if (driverFolder.empty() || !isFolderName(folderName))
        return {};
    if (v4)
        return driverFolder + u"history/" + folderName + u"/";
    return driverFolder + folderName + u"/history/";
}

bool FaxHistoryLocalStorage::isV4() {
    TRACE_FUNCTION("FaxHistoryLocalStorage::isV4");
    // A connection to a print server counts as v4 too when its "Name" value can be read, because
    // the lookup falls back to that name.
    return init() && !getPrintQueueV4DriverDirectory().empty();
}

std::u16string FaxHistoryLocalStorage::getPrinterName() {
    TRACE_FUNCTION("FaxHistoryLocalStorage::getPrinterName");
    if (!init())
        return {};
    // The same lookup as in isV4(), so the folder name and the layout chosen in
    // getSaveFolderPath() belong together.
    const std::u16string queueDirectory = getPrintQueueV4DriverDirectory();
    if (!queueDirectory.empty())
        return queueDirectory;
    std::string buffer;
    if (!getDriverDataEx("\\PrinterDriverData", "common_scope::PrinterDirectoryName", buffer))
        return {};
    return platform::utf16LeText(buffer);
}

bool FaxHistoryLocalStorage::init() {
    TRACE_FUNCTION("FaxHistoryLocalStorage::init");
    // A failed open is not remembered: the next call tries again.
    if (printer_.isOpen())
        return true;
    const std::string name = toUtf8(printerName_);
    return !name.empty() && printer_.open(name);
}

std::u16string FaxHistoryLocalStorage::getDriverName() {
    TRACE_FUNCTION("FaxHistoryLocalStorage::getDriverName");
    std::string buffer;
    if (!getDriverDataEx("\\", "Printer Driver", buffer))
        return {};
    return platform::utf16LeText(buffer);
}

std::u16string FaxHistoryLocalStorage::getPrintQueueV4DriverDirectory() {
    TRACE_FUNCTION("FaxHistoryLocalStorage::getPrintQueueV4DriverDirectory");
    std::string buffer;
    if (getDriverDataEx("\\", "PrintQueueV4DriverDirectory", buffer)) {
        // A value that is present but decodes to no text is treated like a missing one and leads
        // on to the server lookup.
        std::u16string directory = platform::utf16LeText(buffer);
        if (!directory.empty())
            return directory;
    }
    // A connection to a print server names its folder after the server's queue.
    std::u16string serverName;
    // A queue without a server name ends up with an empty result, which isV4() reads as "not v4".
    if (getPrinterInfo(serverName) && !serverName.empty()) {
        buffer.clear();
        if (getDriverDataEx("\\", "Name", buffer))
            return platform::utf16LeText(buffer);
    }
    return {};
}

bool FaxHistoryLocalStorage::getDriverDataEx(std::string_view key, std::string_view valueName, std::string &buffer) {
    TRACE_FUNCTION("FaxHistoryLocalStorage::getDriverDataEx");
    std::string bytes;
    // An empty value counts as missing, and buffer keeps its old content on failure.
    if (!printer_.getDataEx(key, valueName, bytes) || bytes.empty())
        return false;
    buffer = std::move(bytes);
    return true;
}

bool FaxHistoryLocalStorage::getPrinterInfo(std::u16string &serverName) {
    TRACE_FUNCTION("FaxHistoryLocalStorage::getPrinterInfo");
    std::string name;
    if (!printer_.getServerName(name))
        return false;
    serverName = fromUtf8(name);
    return true;
}
