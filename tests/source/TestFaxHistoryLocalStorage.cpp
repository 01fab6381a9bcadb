/*
 * Checks how the folders of a printer's history are derived from the values kept with the printer.
 * A test writes these values into a printer store below its own root, builds a
 * FaxHistoryLocalStorage by printer name and compares the paths it reports. The history lies
 * either in the printer's own folder or, for a v4 printer, in a history folder shared by the
 * driver's printers. Where a part of the path is missing or unsuitable, an empty path is expected
 * instead of a guessed one.
 */
#include "common/StringUtility.h"
#include "platform/MachinePaths.h"
#include "platform/PrinterStore.h"
#include "platform/Utf16LeText.h"
#include "source/FaxHistoryLocalStorage.h"
#include "tests/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// One value of a printer, addressed by key and name; makePrinter() stores its text as UTF-16LE
// bytes.
struct TextValue {
    std::string key;
    std::string name;
    std::u16string text;
};

// The printer has to be added before it can be opened and given values. An empty server makes a
// local printer.
void makePrinter(const std::string &name, const std::vector<TextValue> &values, const std::string &server = {}) {
    ASSERT_TRUE(platform::addPrinter(name, server));
    platform::Printer printer;
    ASSERT_TRUE(printer.open(name));
    for (const auto &value : values)
        ASSERT_TRUE(printer.setDataEx(value.key, value.name, platform::utf16LeBytes(value.text)));
}

const TextValue driver{"\\", "Printer Driver", u"VR500 Fax"};
// Used as the folder name when the printer is not v4. A v4 printer may carry it too, but its queue
// name wins.
const TextValue folderName{"\\PrinterDriverData", "common_scope::PrinterDirectoryName", u"Fax0"};

// Ends in a separator, as the paths it is compared with do.
std::string driverFolder() {
    return platform::commonAppDataFolder() + "/VORAN_DRV/VR500 Fax/";
}

class FaxHistoryLocalStorageTest : public ::testing::Test {
protected:
    testsupport::ScopedRoot root;
};

TEST_F(FaxHistoryLocalStorageTest, PrinterWithoutQueueDirectoryKeepsItsHistoryBelowItsFolder) {
    makePrinter("Fax", {driver, folderName});
    FaxHistoryLocalStorage storage(u"Fax");
    EXPECT_FALSE(storage.isV4());
    EXPECT_EQ(toUtf8(storage.getDriverDirPath()), driverFolder());
    EXPECT_EQ(storage.getPrinterName(), u"Fax0");
    EXPECT_EQ(toUtf8(storage.getSaveFolderPath()), driverFolder() + "Fax0/history/");
}

TEST_F(FaxHistoryLocalStorageTest, V4PrinterKeepsItsHistoryBelowTheDriversHistory) {
    // The order of the parts changes with the kind of printer: "history/Queue-7/" here,
    // "Fax0/history/" for the same printer without the queue value.
    makePrinter("Fax", {driver, folderName, {"\\", "PrintQueueV4DriverDirectory", u"Queue-7"}});
    FaxHistoryLocalStorage storage(u"Fax");
    EXPECT_TRUE(storage.isV4());
    EXPECT_EQ(storage.getPrinterName(), u"Queue-7");
    EXPECT_EQ(toUtf8(storage.getSaveFolderPath()), driverFolder() + "history/Queue-7/");
}

TEST_F(FaxHistoryLocalStorageTest, PrintServerConnectionUsesItsQueueName) {
    // Present but empty, which must count the same as not being there.
    const TextValue emptyQueue{"\\", "PrintQueueV4DriverDirectory", u""};
    const TextValue name{"\\", "Name", u"Shared Fax"};
    // Without a queue directory, v4 takes both a server and a "Name" value: the last two cases
    // each lack one of them and fall back to "Fax0/history/".
    const struct {
        std::vector<TextValue> values;
        std::string server;
        bool v4;
        std::string saveFolder;
    } cases[] = {
        {{driver, folderName, name}, "\\\\server", true, "history/Shared Fax/"},
        {{driver, folderName, emptyQueue, name}, "\\\\server", true, "history/Shared Fax/"},
        {{driver, folderName, name}, "", false, "Fax0/history/"},
        {{driver, folderName}, "\\\\server", false, "Fax0/history/"},
    };
    int n = 0;
    for (const auto &c : cases) {
        const std::string printer = "P" + std::to_string(n++);
        makePrinter(printer, c.values, c.server);
        FaxHistoryLocalStorage storage(fromUtf8(printer));
        EXPECT_EQ(storage.isV4(), c.v4) << printer;
        EXPECT_EQ(toUtf8(storage.getSaveFolderPath()), driverFolder() + c.saveFolder) << printer;
    }
}

TEST_F(FaxHistoryLocalStorageTest, UnknownPrinterHasNoFolders) {
    makePrinter("Fax", {driver, folderName});
    // A name not in the store and an empty name both give a usable object whose answers are empty.
    for (const std::u16string name : {u"Other", u""}) {
        FaxHistoryLocalStorage storage(name);
        EXPECT_EQ(storage.getDriverDirPath(), u"");
        EXPECT_EQ(storage.getPrinterName(), u"");
        EXPECT_FALSE(storage.isV4());
        EXPECT_EQ(storage.getSaveFolderPath(), u"");
    }
}

// A missing part, "." or ".." or a separator would put the history somewhere else than below the driver folder.
TEST_F(FaxHistoryLocalStorageTest, NoHistoryFolderWithoutPlainFolderNames) {
    const struct {
        std::u16string driver;
        std::u16string folder;
        // Whether the driver folder is still reported. A bad driver name loses both paths, while a
        // bad printer folder name loses just the save folder.
        bool driverFolder;
    } cases[] = {
        {u"", u"Fax0", false},       {u".", u"Fax0", false},        {u"..", u"Fax0", false},
        {u"a/b", u"Fax0", false},    {u"VR500 Fax", u"", true},     {u"VR500 Fax", u".", true},
        {u"VR500 Fax", u"..", true}, {u"VR500 Fax", u"../x", true},
    };
    int n = 0;
    for (const auto &c : cases) {
        const std::string printer = "P" + std::to_string(n++);
        makePrinter(printer, {{driver.key, driver.name, c.driver}, {folderName.key, folderName.name, c.folder}});
        FaxHistoryLocalStorage storage(fromUtf8(printer));
        EXPECT_EQ(storage.getDriverDirPath().empty(), !c.driverFolder) << printer;
        EXPECT_EQ(storage.getSaveFolderPath(), u"") << printer;
    }
    makePrinter("NoValues", {});
    FaxHistoryLocalStorage storage(u"NoValues");
    EXPECT_EQ(storage.getDriverDirPath(), u"");
    EXPECT_EQ(storage.getSaveFolderPath(), u"");
}

TEST_F(FaxHistoryLocalStorageTest, TextValuesEndAtTheirFirstNul) {
    makePrinter("Fax", {driver});
    platform::Printer printer;
    ASSERT_TRUE(printer.open("Fax"));
    // The length is given because the bytes contain NULs. These ten hold "Dir", a NUL and "x"; the
    // expected path has "Dir" and nothing of what follows.
    ASSERT_TRUE(printer.setDataEx(folderName.key, folderName.name, std::string("D\0i\0r\0\0\0x\0", 10)));
    // Replaces the driver name set above by one without a closing NUL: four bytes, read as "VR".
    ASSERT_TRUE(printer.setDataEx("\\", "Printer Driver", std::string("V\0R\0", 4)));
    FaxHistoryLocalStorage storage(u"Fax");
    EXPECT_EQ(toUtf8(storage.getSaveFolderPath()), platform::commonAppDataFolder() + "/VORAN_DRV/VR/Dir/history/");
}

TEST_F(FaxHistoryLocalStorageTest, SharedFolderIsMadeForTheFaxUsersOrNotUsed) {
    makePrinter("Fax", {driver, folderName});
    FaxHistoryLocalStorage storage(u"Fax");
    ASSERT_FALSE(storage.getDriverDirPath().empty());
    const std::string folder = platform::commonAppDataFolder();
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    // Owner and group have full access and others none. The set-group-ID bit lets new entries
    // inherit the folder's group, so the fax users can share them. The mask removes the file type
    // bits from the mode.
    EXPECT_EQ(st.st_mode & 07777, 02770u);
    EXPECT_EQ(st.st_gid, ::getegid()); // the group the test's access settings name

    // A folder open to others is tightened by its owner.
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    // A new object is built, since the first one already had its folder when the mode was changed.
    EXPECT_FALSE(FaxHistoryLocalStorage(u"Fax").getDriverDirPath().empty());
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 02770u);

    // A file in its place is not the shared folder: no path rather than a wrong one.
    std::filesystem::remove_all(folder);
    testsupport::writeWholeFile(folder, "not a folder");
    FaxHistoryLocalStorage again(u"Fax");
    EXPECT_EQ(again.getDriverDirPath(), u"");
    EXPECT_EQ(again.getSaveFolderPath(), u"");
}

TEST_F(FaxHistoryLocalStorageTest, ThePrinterStaysOpenForTheObjectsLife) {
    makePrinter("Fax", {driver, folderName});
    FaxHistoryLocalStorage storage(u"Fax");
    EXPECT_EQ(storage.getPrinterName(), u"Fax0");
    // Renamed away as removal does: the opened printer is still the one asked about.
    std::filesystem::rename(platform::printerStoreFolder() + "/Fax", platform::printerStoreFolder() + "/Gone");
    // The object still answers from the printer it opened, although the name no longer leads
    // there; a new object has to look the name up and finds nothing.
    EXPECT_EQ(storage.getPrinterName(), u"Fax0");
    FaxHistoryLocalStorage fresh(u"Fax");
    EXPECT_EQ(fresh.getPrinterName(), u"");
}

} // namespace
