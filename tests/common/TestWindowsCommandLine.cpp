#include "common/StringUtility.h"
#include "platform/WindowsCommandLine.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

using Arguments = std::vector<std::u16string>;

Arguments splitOf(std::u16string_view line) {
    Arguments arguments{u"untouched"};
    EXPECT_TRUE(platform::splitCommandLine(line, arguments));
    return arguments;
}

struct SplitCase {
    const char *name;
    std::u16string line;
    Arguments arguments;
};

// gtest shows the case by its name, not by its bytes.
void PrintTo(const SplitCase &c, std::ostream *out) {
    *out << c.name;
}

class SplitCommandLine : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLine, FollowsTheWindowsRules) {
    EXPECT_EQ(splitOf(GetParam().line), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SplitCommandLine,
    testing::Values(
        SplitCase{"ProgramAlone", u"prog", {u"prog"}},
        SplitCase{"BlanksAndTabs", u"prog  a\t\tb ", {u"prog", u"a", u"b"}},
        SplitCase{"QuotedProgram", u"\"C:\\Program Files\\p.exe\" x", {u"C:\\Program Files\\p.exe", u"x"}},
        SplitCase{"ProgramBackslashBeforeQuote", u"\"C:\\dir\\\" x", {u"C:\\dir\\", u"x"}},
        SplitCase{"ProgramQuoteUnclosed", u"\"a b", {u"a b"}},
        SplitCase{"ProgramEndsAtClosingQuote", u"\"a b\"c d", {u"a b", u"c", u"d"}},
        SplitCase{"ProgramQuoteInsideKept", u"a\"b c", {u"a\"b", u"c"}},
        SplitCase{"ProgramBackslashesKept", u"a\\\\\"b", {u"a\\\\\"b"}},
        SplitCase{"LeadingBlankGivesEmptyProgram", u" a", {u"", u"a"}},
        SplitCase{"QuotedBlank", u"p \"a b\" c", {u"p", u"a b", u"c"}},
        SplitCase{"QuoteInsideWord", u"p a\"b c\"d", {u"p", u"ab cd"}},
        SplitCase{"EmptyArgument", u"p \"\" b", {u"p", u"", u"b"}},
        SplitCase{"EmptyArgumentAtEnd", u"p \"\"", {u"p", u""}},
        SplitCase{"PlainBackslashes", u"p a\\\\b\\ c\\", {u"p", u"a\\\\b\\", u"c\\"}},
        SplitCase{"OneBackslashQuote", u"p a\\\"b", {u"p", u"a\"b"}},
        SplitCase{"TwoBackslashesQuote", u"p \"a\\\\\" b", {u"p", u"a\\", u"b"}},
        SplitCase{"ThreeBackslashesQuote", u"p a\\\\\\\"b", {u"p", u"a\\\"b"}},
        SplitCase{"FourBackslashesQuote", u"p \"a\\\\\\\\\" b", {u"p", u"a\\\\", u"b"}},
        SplitCase{"EscapedQuoteInQuotes", u"p \"a\\\" b\"", {u"p", u"a\" b"}},
        SplitCase{"DoubledQuoteInQuotesEndsThem", u"p \"a\"\"b c\"", {u"p", u"a\"b", u"c"}},
        SplitCase{"TripleQuoteOutside", u"p \"\"\"a b", {u"p", u"\"a", u"b"}},
        SplitCase{"FourQuotesOutside", u"p \"\"\"\"a b", {u"p", u"\"a b"}},
        SplitCase{"UnclosedQuoteRunsToEnd", u"p \"a  b", {u"p", u"a  b"}},
        SplitCase{"OtherWhitespaceIsText", u"p a\nb\vc", {u"p", u"a\nb\vc"}},
        SplitCase{"EndsAtNul", u"p a\0b"s, {u"p", u"a"}},
        SplitCase{"JsonDocument", u"p \"{\\\"command\\\" : \\\"addjob\\\"}\"", {u"p", u"{\"command\" : \"addjob\"}"}},
        SplitCase{"NonAscii", u"p \u65E5\u672C \U0001F600", {u"p", u"\u65E5\u672C", u"\U0001F600"}}),
    [](const testing::TestParamInfo<SplitCase> &info) { return info.param.name; });

TEST(SplitCommandLine, EmptyLineGivesThisProgram) {
    const Arguments arguments = splitOf(u"");
    ASSERT_EQ(arguments.size(), 1u);
    EXPECT_NE(arguments[0].find(u"test_common"), std::u16string::npos) << toUtf8(arguments[0]);
}

struct RoundTripCase {
    const char *name;
    Arguments arguments;
};

// gtest shows the case by its name, not by its bytes.
void PrintTo(const RoundTripCase &c, std::ostream *out) {
    *out << c.name;
}

class QuoteRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(QuoteRoundTrip, SplitsBackIntoTheSameList) {
    const std::optional<std::u16string> line = platform::joinCommandLine(GetParam().arguments);
    ASSERT_TRUE(line);
    EXPECT_EQ(splitOf(*line), GetParam().arguments) << toUtf8(*line);
}

INSTANTIATE_TEST_SUITE_P(
    Table, QuoteRoundTrip,
    testing::Values(RoundTripCase{"ProgramAlone", {u"prog"}},
                    RoundTripCase{"PathWithBlank", {u"/usr/bin/prog", u"-f", u"/tmp/a b/doc.json"}},
                    RoundTripCase{"EmptyArgument", {u"C:\\Program Files\\x.exe", u""}},
                    RoundTripCase{"EmptyProgram", {u"", u"a"}}, RoundTripCase{"QuoteInProgram", {u"a\"b", u"c"}},
                    RoundTripCase{"Backslashes", {u"p", u"\\", u"\\\\", u"a\\", u"a b\\", u"a b\\\\"}},
                    RoundTripCase{"Quotes", {u"p", u"\"", u"\"\"", u"\\\"", u"a\\\"b", u"\\\\\"\\"}},
                    RoundTripCase{"Whitespace", {u"p", u"\t", u" ", u"a\tb", u"a\nb", u"a\vb"}},
                    RoundTripCase{"JsonDocument", {u"p", u"{\"printername\" : \"Fax 1\", \"jobinfo\" : {}}"}},
                    RoundTripCase{"NonAscii", {u"p", u"\u65E5\u672C \U0001F600", u"-F", u"/f"}}),
    [](const testing::TestParamInfo<RoundTripCase> &info) { return std::string(info.param.name); });

TEST(QuoteArgument, QuotesOnlyWhenNeeded) {
    EXPECT_EQ(platform::quoteArgument(u"plain\\path"), u"plain\\path");
    EXPECT_EQ(platform::quoteArgument(u""), u"\"\"");
    EXPECT_EQ(platform::quoteArgument(u"a b\\"), u"\"a b\\\\\"");
    EXPECT_EQ(platform::quoteArgument(u"a\\\"b"), u"\"a\\\\\\\"b\"");
}

TEST(JoinCommandLine, RefusesWhatTheProgramTokenCannotCarry) {
    EXPECT_FALSE(platform::joinCommandLine({}));
    EXPECT_FALSE(platform::joinCommandLine({u"\"prog"}));
    EXPECT_FALSE(platform::joinCommandLine({u"a\" b", u"x"}));
    EXPECT_EQ(platform::joinCommandLine({u"a b", u"x"}), u"\"a b\" x");
}

TEST(ProcessCommandLine, ChildSeesItsArgumentsAsOneLine) {
    const std::vector<std::string> argv{testsupport::binaryPath("show_command_line"),
                                        "-f",
                                        "/tmp/a dir/doc.json",
                                        "",
                                        "{\"k\" : \"v\\\\\"}",
                                        "\xE6\x97\xA5\xE6\x9C\xAC",
                                        "tail\\"};
    const testsupport::ProcessResult result = testsupport::runProcess(argv);
    ASSERT_EQ(result.exitCode, 0) << result.output;
    Arguments expected;
    for (const std::string &argument : argv)
        expected.push_back(fromUtf8(argument));
    EXPECT_EQ(splitOf(fromUtf8(result.output)), expected) << result.output;
}

TEST(ProcessCommandLine, ArgumentThatIsNotUtf8GivesNothing) {
    const testsupport::ProcessResult result =
        testsupport::runProcess({testsupport::binaryPath("show_command_line"), "a\xFF"});
    EXPECT_EQ(result.exitCode, 2) << result.output;
}

} // namespace
