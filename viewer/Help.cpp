/*
 * Finds a help file for the interface language and hands its path and topic to a window function
 * that the program registers. showHelp drives the chain: getHelpFilePath searches the printer's
 * shared folder, then the user's own, and deployHelp unpacks from the archive when both searches
 * give nothing. showHelp then opens the resulting path with a check of its own before showing it.
 * Failures travel up as an empty path or false, and setHelpWindow has to run before showHelp can
 * succeed.
 */
#include "viewer/Help.h"

#include "catalog/MessageCatalog.h"
#include "common/FileAccess.h"
#include "common/ModulePath.h"
#include "common/StringUtility.h"
#include "common/TraceScope.h"
#include "platform/OwnFolder.h"
#include "platform/OwnedFile.h"
#include "source/FaxHistoryLocalStorage.h"
#include "viewer/ZipAccess.h"

#include <memory>
#include <utility>

namespace {

// A function-local static is built on first use, so the window can be set whatever the order of
// static initialisation. It starts empty, which showHelp tests.
Help::HelpWindow &helpWindow() {
    static Help::HelpWindow window;
    return window;
}

std::u16string fileNameOf(const std::u16string &path) {
    const auto slash = path.rfind(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

} // namespace

void Help::setHelpWindow(HelpWindow window) {
    helpWindow() = std::move(window);
}

Help::Help() {
    TRACE_FUNCTION("Help::Help");
}

Help::~Help() {
    TRACE_FUNCTION("Help::~Help");
}

bool Help::showHelp(QWidget *owner, const std::u16string &printerName, const std::u16string &topic) {
    TRACE_FUNCTION("Help::showHelp");
    try {
        getCurrentMessageTable();
        const std::u16string path = getHelpFilePath(printerName, getUILanguageName());
        if (path.empty())
            return false;
        if (!helpWindow()) {
            TRACE_INFO_IN("Help::showHelp", "No help window in this program.");
            return false;
        }
        // The window reads the file that was checked, even when another is put under its name meanwhile.
        const platform::FileDescriptor file = platform::openTrustedFile(toUtf8(path), trustOf(path));
        if (!file.valid()) {
            TRACE_INFO_IN("Help::showHelp", "The help file is gone or no longer trusted.");
            return false;
        }
        // The path is taken from the open descriptor, so the call is made while file is in scope.
        // The topic is appended as it stands: a leading "/" has to come from the caller.
        helpWindow()(owner, fromUtf8(platform::descriptorPath(file)) + u"::" + topic);
        return true;
    } catch (...) {
        // Exceptions end here, including those thrown by the window function; the caller sees just
        // false.
        TRACE_UNKNOWN_EXCEPTION("Help::showHelp");
        return false;
    }
}

std::u16string Help::getHelpFilePath(const std::u16string &printerName, const std::u16string &languageName) {
    TRACE_FUNCTION("Help::getHelpFilePath");
    // An empty language name would be found in every file name, so it is refused before any
    // search.
    if (printerName.empty() || languageName.empty())
        return {};
    const std::u16string shared = getHelpDir(printerName);
    // A printer that cannot be opened ends the search: the user's own folder is not tried either.
    if (shared.empty())
        return {};
    std::u16string path = findInFolder(shared, languageName);
    if (!path.empty())
        return path;
    // Unpacked help lives in the user's own folder: the shared folder is open to every user.
    const std::u16string own = getUserHelpDir();
    if (own.empty()) {
        TRACE_INFO_IN("Help::getHelpFilePath", "No help folder of the user's own.");
        return {};
    }
    path = findInFolder(own, languageName);
    // A file that findInFolder accepts in the user's folder is reused instead of being unpacked
    // again.
    return path.empty() ? deployHelp(own, languageName) : path;
}

std::u16string Help::deployHelp(const std::u16string &folder, const std::u16string &languageName) {
    TRACE_FUNCTION("Help::deployHelp");
    const std::u16string archive = getArchivePath();
    if (archive.empty())
        return {};
    if (!isDirectory(folder))
        createDirectories(folder);
    return extractFile(languageName, archive, folder);
}

std::u16string Help::getHelpDir(const std::u16string &printerName) {
    TRACE_FUNCTION("Help::getHelpDir");
    FaxHistoryLocalStorage storage(printerName);
    const std::u16string driverDir = storage.getDriverDirPath();
    if (driverDir.empty())
        return {};
    // The parts are joined without a separator, so driverDir has to end in "/".
    return driverDir + (storage.isV4() ? u"history/help/" : u"_common/dlz/help/");
}

// Entry names arrive lower-cased and in name order, and the match is case-sensitive. With "en",
// "en.chm" is tried before "help_en.chm"; an entry that fails to read or write is passed over for
// the next. Folder has to end in "/" because the name is appended directly.
std::u16string Help::extractFile(const std::u16string &languageName, const std::u16string &archivePath,
                                 const std::u16string &folder) {
    TRACE_FUNCTION("Help::extractFile");
    const std::shared_ptr<ZipAccess> zip = ZipAccess::create(archivePath);
    if (!zip) {
        TRACE_INFO_IN("Help::extractFile", "The help archive cannot be opened.");
        return {};
    }
    for (const std::u16string &name : zip->getEntryNames()) {
        if (name.find(languageName) == std::u16string::npos)
            continue;
        std::string bytes;
        if (!zip->readEntry(name, bytes)) {
            TRACE_INFO_IN("Help::extractFile", "An entry of the language cannot be read.");
            continue;
        }
        if (writeFile(folder + name, bytes))
            return folder + name;
        TRACE_INFO_IN("Help::extractFile", "An entry of the language cannot be written.");
    }
    return {};
}

std::u16string Help::getArchivePath() {
    TRACE_FUNCTION("Help::getArchivePath");
    return getSiblingFilePath(platform::programModule(), u"hlp", u"hlz", true);
}

std::u16string Help::getUserHelpDir() {
    TRACE_FUNCTION("Help::getUserHelpDir");
    return fromUtf8(platform::ownFolder("help"));
}

// Only the file's own name is matched: a folder named after a language would make every file below it match. A file
// of the installer's folder counts only when nobody but root or the user can have placed or changed it.
std::u16string Help::findInFolder(const std::u16string &folder, const std::u16string &languageName) {
    TRACE_FUNCTION("Help::findInFolder");
    const platform::FileTrust trust = trustOf(folder);
    for (const std::u16string &path : getFileList(folder)) {
        if (fileNameOf(path).find(languageName) == std::u16string::npos)
            continue;
        // A rejected file does not end the search; the next match is tried, and an empty result
        // sends getHelpFilePath on to its next source.
        if (platform::isTrustedFile(toUtf8(path), trust))
            return path;
        TRACE_INFO_IN("Help::findInFolder", "A help file that is linked, another user's or writable by others is "
                                            "passed over.");
    }
    return {};
}

// The user's own help folder holds what this program unpacked there; anything else is the installer's.
platform::FileTrust Help::trustOf(const std::u16string &path) {
    TRACE_FUNCTION("Help::trustOf");
    const std::u16string own = getUserHelpDir();
    // Without the test for empty, a missing own folder would be a prefix of every path and make
    // them all count as own. The closing "/" of the folder matters too: "/u/help/" does not match
    // "/u/helpers/a".
    return !own.empty() && path.compare(0, own.size(), own) == 0 ? platform::FileTrust::own
                                                                 : platform::FileTrust::installed;
}
