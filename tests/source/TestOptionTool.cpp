#include "common/StringUtility.h"
#include "platform/PrinterStore.h"
#include "platform/WindowsCommandLine.h"
#include "source/FaxHistoryOption.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using testsupport::runProcess;

constexpr int refused = 255; // -1 as an exit status

// One argument of a Windows command line, as the viewer passes a document.
std::string quoted(const std::string &document) {
    return toUtf8(platform::quoteArgument(fromUtf8(document)));
}

class OptionToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::chmod(root.path().c_str(), 0755), 0);
        tool = testsupport::copyProgram("vr500zkc", root.path() + "/bin");
        printerTool = testsupport::copyProgram("vr500printer", root.path() + "/bin");
        const auto added = runProcess({printerTool, "add", printer, "--driver", "VR500 Fax", "--folder", "Fax0"});
        ASSERT_EQ(added.exitCode, 0) << added.output;
    }
    std::string document(const std::string &savenum, const std::string &savecontents) const {
        return R"({"savenum":")" + savenum + R"(","savecontents":")" + savecontents + R"(","printername":")" + printer +
               R"("})";
    }
    std::string stored() const {
        platform::Printer opened;
        std::string bytes;
        if (!opened.open(printer) || !opened.getData("FaxHistoryOption", bytes))
            return "<none>";
        return bytes;
    }

    testsupport::ScopedRoot root;
    std::string printer = "Fax \xC3\xA9t\xC3\xA9";
    std::string tool;
    std::string printerTool;
};

// The store keeps no value type: the printer tool shows the stored options document as the text it is.
TEST_F(OptionToolTest, ThePrinterToolPrintsTheStoredOptionsAsText) {
    ASSERT_EQ(runProcess({tool, document("1000", "historyandimage")}).exitCode, 0);
    const auto got = runProcess({printerTool, "get", printer, "PrinterDriverData", "FaxHistoryOption"});
    EXPECT_EQ(got.exitCode, 0);
    EXPECT_EQ(got.output, "{\n   \"savecontents\" : \"historyandimage\",\n   \"savenum\" : \"1000\"\n}\n");
    EXPECT_EQ(got.output, stored());
}

TEST_F(OptionToolTest, StoresTheInlineDocumentsOptions) {
    const auto run = runProcess({tool, document("1000", "historyandimage")});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(stored(), "{\n   \"savecontents\" : \"historyandimage\",\n   \"savenum\" : \"1000\"\n}\n");
    const SaveOption option = FaxHistoryOptionAccess::get(printer);
    EXPECT_EQ(option.savenum, 1000);
    EXPECT_EQ(option.savecontents, "historyandimage");

    ASSERT_EQ(runProcess({tool, document("0", "history")}).exitCode, 0);
    EXPECT_EQ(FaxHistoryOptionAccess::get(printer).savenum, 0);
    EXPECT_EQ(FaxHistoryOptionAccess::get(printer).savecontents, "history");
}

TEST_F(OptionToolTest, ReadsTheDocumentFromAFileAndLeavesTheFile) {
    const std::string file = root.path() + "/options.json";
    testsupport::writeWholeFile(file, document("50", "history"));
    ASSERT_EQ(runProcess({tool, "-f", file}).exitCode, 0);
    EXPECT_EQ(FaxHistoryOptionAccess::get(printer).savenum, 50);
    EXPECT_EQ(testsupport::readWholeFile(file), document("50", "history"));
}

TEST_F(OptionToolTest, StoresValuesAsTheyCome) {
    const std::string numeric = R"({"savenum":1000,"savecontents":"history","printername":")" + printer + R"("})";
    ASSERT_EQ(runProcess({tool, numeric}).exitCode, 0);
    EXPECT_EQ(stored(), "{\n   \"savecontents\" : \"history\",\n   \"savenum\" : \"\"\n}\n");
    EXPECT_EQ(FaxHistoryOptionAccess::get(printer).savenum, 500);

    ASSERT_EQ(runProcess({tool, document("lots", "everything")}).exitCode, 0);
    EXPECT_EQ(stored(), "{\n   \"savecontents\" : \"everything\",\n   \"savenum\" : \"lots\"\n}\n");
}

TEST_F(OptionToolTest, RefusesWithMinusOneAndWritesNothing) {
    const std::string file = root.path() + "/options.json";
    testsupport::writeWholeFile(file, document("50", "history"));
    const std::vector<std::string> commandLines[] = {
        {},
        {R"({"savenum":"50","savecontents":"history","printername":"Other"})"},
        {R"({"savenum":"50","savecontents":"history","printername":""})"},
        {R"({"savenum":"50","savecontents":"history"})"},
        {"not a document"},
        {"-F", file},
        {"-f", root.path() + "/missing.json"},
        {document("50", "history"), "extra"},
    };
    for (const auto &args : commandLines) {
        std::vector<std::string> argv{tool};
        argv.insert(argv.end(), args.begin(), args.end());
        EXPECT_EQ(runProcess(argv).exitCode, refused) << (args.empty() ? "" : args[0]);
        EXPECT_EQ(stored(), "<none>");
    }
}

// Storing needs the store owner's rights: run directly as another user the write fails, and through the elevation
// prompt without an agent to answer it, pkexec refuses and the tool never runs.
TEST_F(OptionToolTest, AnotherUserCannotStoreWithoutElevation) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run the option tool as nobody";
    ASSERT_EQ(runProcess({tool, document("100", "history")}).exitCode, 0);
    const std::string before = stored();

    const auto direct = runProcess(testsupport::asUser("nobody", {tool, document("0", "historyandimage")}));
    EXPECT_EQ(direct.exitCode, refused) << direct.output;
    EXPECT_EQ(stored(), before);

    const std::string probe = testsupport::copyProgram("system_probe", root.path() + "/bin");
    const auto elevated = runProcess(
        testsupport::asUser("nobody", {probe, "--shell-open", tool, quoted(document("0", "historyandimage"))}));
    EXPECT_EQ(elevated.exitCode, 1) << elevated.output;
    EXPECT_NE(elevated.output.find("result=0 exit=127"), std::string::npos) << elevated.output;
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(FaxHistoryOptionAccess::get(printer).savenum, 100);
}

// As root the shell's "open" runs the tool directly and its exit code tells success from failure.
TEST_F(OptionToolTest, RootOpensTheToolDirectly) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "others go through the elevation prompt";
    const std::string probe = testsupport::copyProgram("system_probe", root.path() + "/bin");
    const struct {
        std::string printerName;
        std::string output;
    } cases[] = {{printer, "result=1 exit=0\n"}, {"Other", "result=1 exit=255\n"}};
    for (const auto &c : cases) {
        const std::string parameters =
            R"("{\"savenum\":\"200\",\"savecontents\":\"history\",\"printername\":\")" + c.printerName + R"(\"}")";
        const auto run = runProcess({probe, "--shell-open", tool, parameters}, {"PROBE_OUT="});
        EXPECT_EQ(run.output, c.output);
    }
    EXPECT_EQ(FaxHistoryOptionAccess::get(printer).savenum, 200);
}

} // namespace
