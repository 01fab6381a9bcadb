/*
 * Checks the printer store through the platform functions and through the vr500printer tool, which
 * works on the same folders. A printer is added, then opened as a handle, and values are written
 * and read by key and value name; escaping turns a printer's name into a single folder name. The
 * store keeps raw bytes, while the tool writes text as UTF-16LE with a final NUL and chooses a
 * printed form by what the bytes hold. Tests that touch the store take a ScopedRoot first, so they
 * start with an empty one.
 */
#include "platform/MachinePaths.h"
#include "platform/PrinterStore.h"
#include "platform/Utf16LeText.h"
#include "tests/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using testsupport::binaryPath;
using testsupport::runProcess;

std::string printerFolder(const std::string &name) {
    return platform::printerStoreFolder() + "/" + platform::escapeStoreName(name);
}

std::vector<std::string> folderEntries(const std::string &folder) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(PrinterStore, EscapedNamesStayOneFolderName) {
    // Letters, digits, space, "_" and "-" stay as they are; the other bytes here become "%" and
    // two hex digits, one by one, so a two-byte UTF-8 character gives two escapes. An empty name
    // becomes "@", which is why a real "@" has to turn into "%40" to stay distinct.
    const struct {
        std::string name;
        std::string escaped;
    } cases[] = {
        {"", "@"},          {".", "%2E"}, {"..", "%2E%2E"},  {"../etc", "%2E%2E%2Fetc"}, {"Fax A_1-b", "Fax A_1-b"},
        {"100%", "100%25"}, {"@", "%40"}, {"a\\b", "a%5Cb"}, {"\xC3\xA9", "%C3%A9"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::escapeStoreName(c.name), c.escaped) << c.name;
}

TEST(PrinterStore, ValuesRoundTripAsRawBytesUnderTrimmedKeys) {
    testsupport::ScopedRoot root;
    ASSERT_TRUE(platform::addPrinter("Fax 1", ""));
    platform::Printer printer;
    ASSERT_TRUE(printer.open("Fax 1"));
    // The length is given because the text holds a NUL: without it the string would end after "a".
    const std::string bytes("a\0b\xFF", 4);
    ASSERT_TRUE(printer.setDataEx("\\PrinterDriverData\\", "Value", bytes));
    std::string read;
    // getData takes no key and still finds the value, so it reads PrinterDriverData. The
    // backslashes around the key in the write above do not count.
    ASSERT_TRUE(printer.getData("Value", read));
    EXPECT_EQ(read, bytes);
    ASSERT_TRUE(printer.getDataEx("PrinterDriverData", "Value", read));
    EXPECT_EQ(read, bytes);

    ASSERT_TRUE(printer.setDataEx("\\", "Root", "r"));
    // Written under a lone backslash and read under an empty key: both mean the printer's root
    // key.
    ASSERT_TRUE(printer.getDataEx("", "Root", read));
    EXPECT_EQ(read, "r");
    EXPECT_FALSE(printer.getDataEx("\\", "Missing", read));
    EXPECT_FALSE(printer.getDataEx("Other", "Root", read));
}

TEST(PrinterStore, ReplacingAValueLeavesOnlyTheNewValue) {
    testsupport::ScopedRoot root;
    ASSERT_TRUE(platform::addPrinter("P", ""));
    platform::Printer printer;
    ASSERT_TRUE(printer.open("P"));
    ASSERT_TRUE(printer.setData("V", "first, longer value"));
    ASSERT_TRUE(printer.setData("V", "second"));
    std::string read;
    ASSERT_TRUE(printer.getData("V", read));
    EXPECT_EQ(read, "second");
    const std::string keyFolder = printerFolder("P") + "/data/PrinterDriverData";
    // Anything left over from writing the value, such as a temporary file, would show up here as a
    // second entry.
    EXPECT_EQ(folderEntries(keyFolder), std::vector<std::string>{"V"});
    struct stat st {};
    ASSERT_EQ(::stat((keyFolder + "/V").c_str(), &st), 0);
    // Others may read values and list keys, but only the owner may write: 0644 for the file, 0755
    // for its folder.
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    ASSERT_EQ(::stat(keyFolder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u);
}

TEST(PrinterStore, PrintersComeAndGo) {
    testsupport::ScopedRoot root;
    platform::Printer printer;
    EXPECT_FALSE(printer.open(""));
    EXPECT_FALSE(printer.open("P"));
    EXPECT_FALSE(platform::addPrinter("", ""));
    ASSERT_TRUE(platform::addPrinter("P", "\\\\server"));
    EXPECT_FALSE(platform::addPrinter("P", ""));
    // errno is looked at directly after the failed call, before another call can change it.
    EXPECT_EQ(errno, EEXIST);

    ASSERT_TRUE(printer.open("P"));
    std::string server;
    ASSERT_TRUE(printer.getServerName(server));
    EXPECT_EQ(server, "\\\\server");
    ASSERT_TRUE(platform::addPrinter("Local", ""));
    platform::Printer local;
    ASSERT_TRUE(local.open("Local"));
    // A text that is not empty beforehand shows that a printer without a server clears the
    // caller's string and does not just leave it alone.
    server = "x";
    ASSERT_TRUE(local.getServerName(server));
    EXPECT_EQ(server, "");

    ASSERT_TRUE(platform::removePrinter("P"));
    EXPECT_FALSE(platform::removePrinter("P"));
    EXPECT_EQ(errno, ENOENT);
    // The open handle outlives the printer but finds nothing and writes nothing.
    std::string read;
    EXPECT_FALSE(printer.getData("V", read));
    EXPECT_FALSE(printer.setData("V", "x"));
    platform::Printer again;
    EXPECT_FALSE(again.open("P"));
    // If writing through the old handle had made the missing folders again, "P" would be listed
    // here too.
    EXPECT_EQ(folderEntries(platform::printerStoreFolder()), std::vector<std::string>{"Local"});
}

TEST(PrinterStore, NamesThatLookLikePathsStayInsideTheStore) {
    testsupport::ScopedRoot root;
    ASSERT_TRUE(platform::addPrinter("../outside", ""));
    platform::Printer printer;
    ASSERT_TRUE(printer.open("../outside"));
    ASSERT_TRUE(printer.setDataEx("../../k", "../v", "x"));
    // etc holds the test's own access settings.
    EXPECT_EQ(folderEntries(root.path()), (std::vector<std::string>{"etc", "printers"}));
    // Taken as a path from the printers folder, "../outside" would have ended up here.
    EXPECT_FALSE(std::filesystem::exists(root.path() + "/outside"));
}

TEST(PrinterStore, AStoreOthersMayWriteIsRefused) {
    testsupport::ScopedRoot root;
    ASSERT_TRUE(platform::addPrinter("P", ""));
    // Done after the printer has been added, so that the open fails for the folder's mode and not
    // for a missing printer.
    ASSERT_EQ(::chmod(platform::printerStoreFolder().c_str(), 0777), 0);
    platform::Printer printer;
    EXPECT_FALSE(printer.open("P"));
}

TEST(PrinterStore, TextValuesAreUtf16WithAFinalNul) {
    // Two characters and the NUL at two bytes each, low byte first, make 6 bytes.
    EXPECT_EQ(platform::utf16LeBytes(u"A\u00e9"), std::string("A\0\xE9\0\0\0", 6));
    // Reading stops at the first NUL character, does without one if the bytes end first, and drops
    // an odd last byte: the three bytes of "A\0B" give only "A".
    const struct {
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {std::string("A\0B\0\0\0", 6), u"AB"},
        {std::string("A\0B\0", 4), u"AB"},
        {std::string("A\0\0\0C\0", 6), u"A"},
        {std::string("A\0B", 3), u"A"},
        {"", u""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::utf16LeText(c.bytes), c.text);
}

// The set-up tool, run for real.
TEST(PrinterTool, AddSetGetRemove) {
    testsupport::ScopedRoot root;
    const std::string tool = binaryPath("vr500printer");
    ASSERT_EQ(
        runProcess({tool, "add", "Fax", "--driver", "Drv", "--folder", "Dir", "--v4-dir", "Q", "--server", "\\\\srv"})
            .exitCode,
        0);
    // Shows where add puts its options: the driver and the V4 directory under the root key, the
    // folder under PrinterDriverData. The root key is asked for in both spellings.
    const struct {
        std::string key, name, text;
    } values[] = {
        {"\\", "Printer Driver", "Drv"},
        {"\\PrinterDriverData", "common_scope::PrinterDirectoryName", "Dir"},
        {"", "PrintQueueV4DriverDirectory", "Q"},
    };
    for (const auto &v : values) {
        const auto got = runProcess({tool, "get", "Fax", v.key, v.name});
        EXPECT_EQ(got.exitCode, 0) << got.output;
        EXPECT_EQ(got.output, v.text + "\n");
    }
    platform::Printer printer;
    ASSERT_TRUE(printer.open("Fax"));
    std::string bytes;
    // Read past the tool to see the stored form: "Drv" takes 8 bytes, three characters and a NUL
    // at two bytes each.
    ASSERT_TRUE(printer.getDataEx("\\", "Printer Driver", bytes));
    EXPECT_EQ(bytes, platform::utf16LeBytes(u"Drv"));
    std::string server;
    ASSERT_TRUE(printer.getServerName(server));
    EXPECT_EQ(server, "\\\\srv");

    ASSERT_EQ(runProcess({tool, "set", "Fax", "\\", "Name", "Caf\xC3\xA9"}).exitCode, 0);
    EXPECT_EQ(runProcess({tool, "get", "Fax", "\\", "Name"}).output, "Caf\xC3\xA9\n");
    ASSERT_EQ(runProcess({tool, "remove", "Fax"}).exitCode, 0);
    EXPECT_EQ(runProcess({tool, "get", "Fax", "\\", "Name"}).exitCode, 1);
}

TEST(PrinterTool, GetPrintsAValueByWhatItHolds) {
    testsupport::ScopedRoot root;
    const std::string tool = binaryPath("vr500printer");
    ASSERT_EQ(runProcess({tool, "add", "Fax", "--driver", "Drv"}).exitCode, 0);
    // Valid UTF-8 without a NUL is printed just as stored, with no newline added. UTF-16 whose
    // only NUL is the final one is printed as UTF-8 with a newline. What fits neither comes out as
    // hex: "A\0B\0" lacks the final NUL and gives 41004200.
    const struct {
        const char *name;
        std::string bytes;
        std::string printed;
    } cases[] = {
        {"utf8", "{\n   \"savenum\" : \"5\"\n}\n", "{\n   \"savenum\" : \"5\"\n}\n"},
        {"utf8-no-newline", "Caf\xC3\xA9", "Caf\xC3\xA9"},
        {"empty", "", ""},
        {"utf16", platform::utf16LeBytes(u"Caf\u00e9"), "Caf\xC3\xA9\n"},
        {"utf16-empty", std::string(2, '\0'), "\n"},
        {"utf16-unended", std::string("A\0B\0", 4), "41004200\n"},
        {"utf16-inner-nul", std::string("A\0\0\0B\0\0\0", 8), "4100000042000000\n"},
        {"binary", std::string("\x01\x00\xFF", 3), "0100ff\n"},
        {"bad-utf8", "\xFF\xFE", "fffe\n"},
    };
    platform::Printer printer;
    ASSERT_TRUE(printer.open("Fax"));
    for (const auto &c : cases) {
        ASSERT_TRUE(printer.setDataEx("PrinterDriverData", c.name, c.bytes)) << c.name;
        const auto got = runProcess({tool, "get", "Fax", "PrinterDriverData", c.name});
        EXPECT_EQ(got.exitCode, 0) << c.name;
        EXPECT_EQ(got.output, c.printed) << c.name;
    }
    const auto help = runProcess({tool, "--help"});
    EXPECT_EQ(help.exitCode, 0);
    // A backward search from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(help.output.rfind("usage: vr500printer add", 0), 0u) << help.output;
}

TEST(PrinterTool, RefusesWhatItCannotDo) {
    testsupport::ScopedRoot root;
    const std::string tool = binaryPath("vr500printer");
    ASSERT_EQ(runProcess({tool, "add", "Fax", "--driver", "Drv"}).exitCode, 0);
    // Exit code 2 stands for a command line that is malformed and is answered with the usage text;
    // 1 stands for a well-formed request that could not be carried out. The case with the byte FF
    // has a good driver and a bad folder text, so it fails on a later option.
    const struct {
        std::vector<std::string> args;
        int exitCode;
        std::string says;
    } cases[] = {
        {{}, 2, "usage"},
        {{"frobnicate"}, 2, "usage"},
        {{"add", "New"}, 2, "usage"},
        {{"add", "New", "--driver"}, 2, "usage"},
        {{"add", "New", "--driver", "D", "--colour", "red"}, 2, "usage"},
        {{"add", "Fax", "--driver", "Drv"}, 1, "exists already"},
        {{"add", "New", "--driver", "D", "--folder", "\xFF"}, 1, "not valid UTF-8"},
        {{"set", "Missing", "\\", "Name", "x"}, 1, "no printer"},
        {{"set", "Fax", "\\", "Name"}, 2, "usage"},
        {{"get", "Fax", "\\", "Nothing"}, 1, "has no value"},
        {{"remove", "Missing"}, 1, "no printer"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> argv{tool};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto result = runProcess(argv);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.output;
        EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
    }
    // A failed add leaves no printer behind.
    platform::Printer printer;
    EXPECT_FALSE(printer.open("New"));
}

} // namespace

namespace {

TEST(PrinterTool, OnlyTheStoreOwnerCanChangeIt) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the tool as nobody";
    testsupport::ScopedRoot root;
    // Lets nobody pass through the root to the copied tool and the store, so that a refusal below
    // comes from the store itself.
    ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
    const std::string tool = testsupport::copyProgram("vr500printer", root.path() + "/bin");
    ASSERT_EQ(runProcess({tool, "add", "Fax", "--driver", "Drv"}).exitCode, 0);

    // Reading has to work for every account, which also shows that nobody can run the tool and
    // reach the store at all.
    const auto read = runProcess(testsupport::asUser("nobody", {tool, "get", "Fax", "\\", "Printer Driver"}));
    EXPECT_EQ(read.exitCode, 0) << read.output;
    EXPECT_EQ(read.output, "Drv\n");
    // One attempt for each kind of change: an existing value, a new key, a new printer and a
    // removal.
    const std::vector<std::string> writes[] = {
        {"set", "Fax", "\\", "Printer Driver", "Other"},
        {"set", "Fax", "NewKey", "V", "x"},
        {"add", "Second", "--driver", "D"},
        {"remove", "Fax"},
    };
    for (const auto &args : writes) {
        std::vector<std::string> argv{tool};
        argv.insert(argv.end(), args.begin(), args.end());
        const auto result = runProcess(testsupport::asUser("nobody", argv));
        EXPECT_EQ(result.exitCode, 1) << args[0];
        EXPECT_NE(result.output.find("Permission denied"), std::string::npos) << result.output;
    }
    // An error message alone would not prove that nothing was touched, so the old value and the
    // list of printers are checked as well.
    EXPECT_EQ(runProcess({tool, "get", "Fax", "\\", "Printer Driver"}).output, "Drv\n");
    EXPECT_EQ(folderEntries(platform::printerStoreFolder()), std::vector<std::string>{"Fax"});
}

} // namespace
