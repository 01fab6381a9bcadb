/*
 * Pins down how a printer's fax-history setting moves between stored JSON text and a SaveOption.
 * Some tests put raw text into the printer store and read it through get; others hand a document
 * to set and compare the exact bytes that reach the store, while toJson is tested without a
 * printer. The fixture registers and opens a printer named "Fax" for each of its tests, so the
 * store handle and the name passed to the access functions mean the same printer.
 */
#include "platform/PrinterStore.h"
#include "source/FaxHistoryOption.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Byte-exact form that set writes: two members in alphabetical order, three-space indent, spaces
// around the colon and a final newline. The number is kept as a JSON string.
constexpr const char *defaultsText = "{\n   \"savecontents\" : \"history\",\n   \"savenum\" : \"500\"\n}\n";

class FaxHistoryOptionTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes GoogleTest skip the test body, so no test runs on an unopened
    // printer.
    void SetUp() override {
        ASSERT_TRUE(platform::addPrinter("Fax", ""));
        ASSERT_TRUE(printer.open("Fax"));
    }
    std::string stored() {
        std::string bytes;
        EXPECT_TRUE(printer.getData("FaxHistoryOption", bytes));
        return bytes;
    }

    // Declared before the printer handle, so it is destroyed after it: the handle closes while the
    // root still exists.
    testsupport::ScopedRoot root;
    platform::Printer printer;
};

TEST_F(FaxHistoryOptionTest, StoredTextsReadAsTheirOptions) {
    const struct {
        std::string text;
        int32_t savenum;
        std::string savecontents;
    } cases[] = {
        {defaultsText, 500, "history"},
        {R"({"savecontents":"historyandimage","savenum":"0"})", 0, "historyandimage"},
        {R"({"savecontents":"History","savenum":"100"})", 100, "history"},
        {R"({"savecontents":"historyandimage ","savenum":"100"})", 100, "history"},
        {R"({"savecontents":1,"savenum":"50"})", 50, "history"},
        {R"({"savecontents":"historyandimage","savenum":200})", 500, "historyandimage"},
        {R"({"savenum":""})", 500, "history"},
        {R"({"savenum":"-5"})", -5, "history"},
        {R"({"savenum":"99999999999"})", 500, "history"},
        {R"({"savenum":"2147483647"})", 2147483647, "history"},
        {R"({"savenum":"-2147483648"})", -2147483647 - 1, "history"},
        {R"({"savenum":"2147483648"})", 500, "history"},
        {R"({"savenum":"50 and more"})", 50, "history"},
        {R"({"savenum":" +7"})", 7, "history"},
        {R"({"savenum":"x50"})", 500, "history"},
        {R"({"savenum":null})", 500, "history"},
        {"// kept by the tool\n{\"savecontents\":\"historyandimage\",\"savenum\":\"1000\"}", 1000, "historyandimage"},
        {"/* c */ {\"savenum\":\"10000\"}", 10000, "history"},
        {R"(["historyandimage","0"])", 500, "history"},
        {R"("historyandimage")", 500, "history"},
        {"null", 500, "history"},
        {"savenum=0", 500, "history"},
        {R"({"savenum":"0")", 500, "history"},
        {"", 500, "history"},
    };
    for (const auto &c : cases) {
        // Writes through the store handle and not through set, so texts that set would never
        // produce reach get.
        ASSERT_TRUE(printer.setData("FaxHistoryOption", c.text));
        const SaveOption option = FaxHistoryOptionAccess::get("Fax");
        EXPECT_EQ(option.savenum, c.savenum) << c.text;
        EXPECT_EQ(option.savecontents, c.savecontents) << c.text;
    }
}

TEST_F(FaxHistoryOptionTest, NoPrinterOrNoValueGivesTheDefaults) {
    // "Fax" exists but holds no value yet, the next two names match no printer, and "\xFF" is not
    // valid UTF-8.
    for (const std::string name : {"Fax", "Missing", "", "\xFF"}) {
        const SaveOption option = FaxHistoryOptionAccess::get(name);
        EXPECT_EQ(option.savenum, 500) << name;
        EXPECT_EQ(option.savecontents, "history") << name;
    }
}

TEST_F(FaxHistoryOptionTest, SetStoresTheStyledDocument) {
    // The members arrive in another order than they are stored, and printername only selects the
    // printer; it is not part of the stored text.
    ASSERT_TRUE(FaxHistoryOptionAccess::set(R"({"savenum":"500","savecontents":"history","printername":"Fax"})"));
    EXPECT_EQ(stored(), defaultsText);
    EXPECT_EQ(stored().size(), 56u);
    SaveOption option = FaxHistoryOptionAccess::get("Fax");
    EXPECT_EQ(option.savenum, 500);

    ASSERT_TRUE(FaxHistoryOptionAccess::set(
        "/* from the viewer */ {\"printername\":\"Fax\",\"savecontents\":\"historyandimage\",\"savenum\":\"10000\","
        "\"extra\":true}"));
    EXPECT_EQ(stored(), "{\n   \"savecontents\" : \"historyandimage\",\n   \"savenum\" : \"10000\"\n}\n");
    // Ten bytes more than the default text: "historyandimage" is 8 longer than "history" and
    // "10000" is 2 longer than "500".
    EXPECT_EQ(stored().size(), 66u);
    option = FaxHistoryOptionAccess::get("Fax");
    EXPECT_EQ(option.savenum, 10000);
    EXPECT_EQ(option.savecontents, "historyandimage");
}

// Validation belongs to reading: set stores any string as it came, and turns a missing or
// non-string member into an empty one.
TEST_F(FaxHistoryOptionTest, SetStoresValuesUncheckedAndNonStringsAsEmpty) {
    const struct {
        std::string document;
        std::string text;
    } cases[] = {
        {R"({"savenum":1000,"savecontents":"history","printername":"Fax"})",
         "{\n   \"savecontents\" : \"history\",\n   \"savenum\" : \"\"\n}\n"},
        {R"({"savenum":"many","savecontents":"all","printername":"Fax"})",
         "{\n   \"savecontents\" : \"all\",\n   \"savenum\" : \"many\"\n}\n"},
        {R"({"printername":"Fax"})", "{\n   \"savecontents\" : \"\",\n   \"savenum\" : \"\"\n}\n"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(FaxHistoryOptionAccess::set(c.document)) << c.document;
        EXPECT_EQ(stored(), c.text);
    }
}

TEST_F(FaxHistoryOptionTest, SetRefusesAMissingOrUnknownPrinter) {
    // The stored number is 500 and the refused documents that carry a number say "0", so a write
    // made before the refusal would show in the final comparison.
    ASSERT_TRUE(printer.setData("FaxHistoryOption", defaultsText));
    const std::string documents[] = {
        R"({"savenum":"0","savecontents":"history","printername":"Other"})",
        R"({"savenum":"0","savecontents":"history","printername":""})",
        R"({"savenum":"0","savecontents":"history","printername":5})",
        R"({"savenum":"0","savecontents":"history"})",
        R"({"savenum":"0","savecontents":"history","printername":"Fax")",
        "",
    };
    for (const auto &document : documents)
        EXPECT_FALSE(FaxHistoryOptionAccess::set(document)) << document;
    EXPECT_EQ(stored(), defaultsText);
}

} // namespace

TEST(FaxHistoryOptionToJson, WritesTheOptionToolDocumentStyled) {
    SaveOption option;
    option.savecontents = "historyandimage";
    for (const int32_t number : {0, 500, 10000}) {
        option.savenum = number;
        // Quotes in the printer name must come out escaped, and the integer must come out as a
        // JSON string, the form get accepts.
        EXPECT_EQ(FaxHistoryOptionAccess::toJson("Fax \"1\"", option),
                  "{\n   \"printername\" : \"Fax \\\"1\\\"\",\n   \"savecontents\" : \"historyandimage\",\n   "
                  "\"savenum\" : \"" +
                      std::to_string(number) + "\"\n}\n");
    }
}
