/*
 * Checks what platform::SharedLibrary tells the failure report when a library or symbol is
 * missing. The report is a plain function, so record() keeps what it receives in a global list,
 * which the fixture empties before each test.
 */
#include "platform/SharedLibrary.h"

#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Told {
    std::string operation;
    std::string fileName;
    std::string reason;
};
std::vector<Told> told;

void record(const char *operation, const std::string &fileName, const std::string &reason) {
    told.push_back({operation, fileName, reason});
}

class SharedLibraryReport : public ::testing::Test {
protected:
    void SetUp() override {
        told.clear();
        platform::setLibraryFailureReport(&record);
    }
    // Takes the hook out again, so that later tests in the same program do not add to the list.
    void TearDown() override { platform::setLibraryFailureReport(nullptr); }
};

} // namespace

TEST_F(SharedLibraryReport, ALibraryThatCannotBeLoadedIsToldOnceWithTheLinkersReason) {
    const platform::SharedLibrary library("libvr500-not-installed.so.1");
    EXPECT_FALSE(library.loaded());
    EXPECT_EQ(library.symbol("anything"), nullptr);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].operation, "SharedLibrary::SharedLibrary");
    EXPECT_EQ(told[0].fileName, "libvr500-not-installed.so.1");
    EXPECT_EQ(told[0].reason, library.error());
    // This wording comes from the dynamic linker, so the test relies on glibc's untranslated
    // message.
    EXPECT_NE(told[0].reason.find("cannot open shared object file"), std::string::npos) << told[0].reason;
}

TEST_F(SharedLibraryReport, OnlyTheFirstMissingSymbolIsTold) {
    const std::string path = testsupport::binaryPath("libsymbolless_library.so");
    const platform::SharedLibrary library(path);
    ASSERT_TRUE(library.loaded()) << library.error();
    // A symbol that is found must not use up the single report, which the next lookup needs.
    EXPECT_NE(library.symbol("vr500SymbollessLibrary"), nullptr);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(library.symbol("EVP_Digest"), nullptr);
    // The second miss still returns null, but the list stays at one entry and its reason names the
    // first symbol.
    EXPECT_EQ(library.symbol("EVP_sha256"), nullptr);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].operation, "SharedLibrary::symbol");
    EXPECT_EQ(told[0].fileName, path);
    EXPECT_NE(told[0].reason.find("undefined symbol: EVP_Digest"), std::string::npos) << told[0].reason;
}

TEST_F(SharedLibraryReport, ALibraryThatServesTellsNothing) {
    const platform::SharedLibrary library("libc.so.6");
    EXPECT_NE(library.symbol("strlen"), nullptr);
    EXPECT_TRUE(told.empty());
}
