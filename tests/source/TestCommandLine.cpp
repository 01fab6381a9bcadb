/*
 * Checks how a command document gets from a Windows-style command line into the program, as the
 * one inline argument or as a file named after -f, and what is then read from it. Most tests join
 * arguments into a line, pass it to CommandLine and compare the text, the job fields or the masked
 * copy that comes back; bad input shows as an empty result, not as an error. Some run a real
 * helper process, to cover its own command line and its trace records. The last part escapes texts
 * into arguments and splits them again, which must give back the same text.
 */
#include "common/StringUtility.h"
#include "common/TraceLog.h"
#include "platform/WindowsCommandLine.h"
#include "source/CommandLine.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <ostream>

#include <filesystem>
#include <json/json.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The blanks and quotes in this text make the inline form depend on correct quoting: split at a
// blank, it would be several arguments and be refused.
const std::string document = R"({"version" : "1.0", "command" : "addjob", "printername" : "Fax 1"})";

// Joined with the platform's own quoting, so a path with a blank stays one argument. A list that
// cannot be joined ends the test through value().
std::u16string commandLineOf(const std::vector<std::string> &arguments) {
    std::vector<std::u16string> wide;
    for (const std::string &argument : arguments)
        wide.push_back(fromUtf8(argument));
    return platform::joinCommandLine(wide).value();
}

// "@" in the arguments stands for the path of the document file.
std::u16string commandLineWithFile(std::vector<std::string> arguments, const std::string &path) {
    for (std::string &argument : arguments)
        if (argument == "@")
            argument = path;
    return commandLineOf(arguments);
}

class CommandLineFiles : public testing::Test {
protected:
    // The path holds a blank and several levels, as a document folder of the driver side may.
    std::string documentPath(const std::string &name = "doc.json") {
        // Only the folder is made. The caller creates whatever belongs at the path, be it a file,
        // a link or a pipe.
        const std::string folder = files_.path() + "/job documents";
        std::filesystem::create_directories(folder);
        return folder + "/" + name;
    }

    testsupport::ScopedRoot root_;
    testsupport::TempDir files_;
};

// An empty json means that the shape must be refused.
struct ShapeCase {
    const char *name;
    std::vector<std::string> arguments;
    std::string json;
};

// gtest shows the case by its name, not by its bytes.
void PrintTo(const ShapeCase &c, std::ostream *out) {
    *out << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one from the fixture.
class CommandLineShapes : public CommandLineFiles, public testing::WithParamInterface<ShapeCase> {};

// The file exists in every case, so a refused shape that names it was refused for its arguments
// and not for want of a file.
TEST_P(CommandLineShapes, AcceptOnlyTheInlineAndFileForms) {
    const std::string path = documentPath();
    testsupport::writeWholeFile(path, document);
    EXPECT_EQ(CommandLine::getJson(commandLineWithFile(GetParam().arguments, path)), GetParam().json);
}

// A single argument is the document whatever it says, so "-f" alone comes back as text. Two
// arguments count only if the first is exactly "-f": "-F" and "/f" give the empty document, and so
// does a third argument. The names at the end become part of the test names, so they must be
// unique and hold no blanks.
INSTANTIATE_TEST_SUITE_P(Table, CommandLineShapes,
                         testing::Values(ShapeCase{"ProgramAlone", {"prog"}, ""},
                                         ShapeCase{"Inline", {"prog", document}, document},
                                         ShapeCase{"InlineWithExtra", {"prog", document, "x"}, ""},
                                         ShapeCase{"File", {"prog", "-f", "@"}, document},
                                         ShapeCase{"FileWithExtra", {"prog", "-f", "@", "x"}, ""},
                                         ShapeCase{"UpperCaseOption", {"prog", "-F", "@"}, ""},
                                         ShapeCase{"SlashOption", {"prog", "/f", "@"}, ""},
                                         ShapeCase{"OtherFirstArgument", {"prog", "x", "@"}, ""},
                                         ShapeCase{"MissingFile", {"prog", "-f", "/nonexistent/doc.json"}, ""},
                                         ShapeCase{"OptionAloneIsInline", {"prog", "-f"}, "-f"}),
                         [](const testing::TestParamInfo<ShapeCase> &info) { return info.param.name; });

// The two characters U+65E5 and U+672C become three bytes each, while the ASCII around them stays
// as it is.
TEST(CommandLineInline, IsConvertedToUtf8) {
    const std::u16string line = u"prog " + platform::quoteArgument(u"{\"printername\" : \"\u65E5\u672C\"}");
    EXPECT_EQ(CommandLine::getJson(line), "{\"printername\" : \"\xE6\x97\xA5\xE6\x9C\xAC\"}");
}

// U+D800 without its second half has no UTF-8 form. The whole document is dropped, rather than
// passed on with a replacement character in it.
TEST(CommandLineInline, LoneSurrogateGivesTheEmptyDocument) {
    const std::u16string line = u"prog {" + std::u16string(1, char16_t(0xD800)) + u"}";
    EXPECT_EQ(CommandLine::getJson(line), "");
}

// getJson neither strips nor checks anything; a document that cannot be used is found out only by
// the functions that parse it.
TEST_F(CommandLineFiles, FileBytesAreTakenAsTheyStand) {
    const std::string path = documentPath();
    const std::string withBom = "\xEF\xBB\xBF" + document;
    testsupport::writeWholeFile(path, withBom);
    const std::string json = CommandLine::getJson(commandLineOf({"prog", "-f", path}));
    EXPECT_EQ(json, withBom);
    // A byte-order mark makes the document unparsable for every reader.
    EXPECT_EQ(CommandLine::getPrinter(json), "");
    EXPECT_EQ(CommandLine::getCommand(json), "");
    EXPECT_EQ(CommandLine::maskJson(json), "");
}

TEST_F(CommandLineFiles, OversizeFileGivesTheEmptyDocument) {
    const std::string path = documentPath();
    // The file is created empty first, because truncate changes the size of an existing file and
    // does not make one.
    testsupport::writeWholeFile(path, "");
    // Sparse: no test disk space is used.
    ASSERT_EQ(truncate(path.c_str(), CommandLine::maxDocumentFileBytes + 1), 0);
    EXPECT_EQ(CommandLine::getJson(commandLineOf({"prog", "-f", path})), "");
    // The limit itself is still allowed: one byte more gives nothing, exactly the limit gives
    // every byte. The content is all zero bytes, which does not matter here as getJson does not
    // parse it.
    ASSERT_EQ(truncate(path.c_str(), CommandLine::maxDocumentFileBytes), 0);
    EXPECT_EQ(CommandLine::getJson(commandLineOf({"prog", "-f", path})).size(), CommandLine::maxDocumentFileBytes);
}

// The same result as for a missing or oversize file, so a caller cannot tell these apart by the
// returned text.
TEST_F(CommandLineFiles, EmptyFileGivesTheEmptyDocument) {
    const std::string path = documentPath();
    testsupport::writeWholeFile(path, "");
    EXPECT_EQ(CommandLine::getJson(commandLineOf({"prog", "-f", path})), "");
}

TEST_F(CommandLineFiles, UnreadableFileGivesTheEmptyDocument) {
    // Permission bits do not stop root from reading, so the mode 0 set below would have no effect.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const std::string path = documentPath();
    testsupport::writeWholeFile(path, document);
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    EXPECT_EQ(CommandLine::getJson(commandLineOf({"prog", "-f", path})), "");
}

// The flag tells whether the file must be gone afterwards. It is not the return value, which is
// true in every case of the table.
struct DeleteCase {
    const char *name;
    std::vector<std::string> arguments;
    bool deletes;
};

// gtest shows the case by its name, not by its bytes.
void PrintTo(const DeleteCase &c, std::ostream *out) {
    *out << c.name;
}

class DeleteSettingFile : public CommandLineFiles, public testing::WithParamInterface<DeleteCase> {};

// True comes back for a wrong shape and for a missing file as well, so only a look at the disk
// shows whether something was removed.
TEST_P(DeleteSettingFile, DeletesOnlyTheFileOfTheFileForm) {
    const std::string path = documentPath();
    testsupport::writeWholeFile(path, document);
    EXPECT_TRUE(CommandLine::deleteSettingFile(commandLineWithFile(GetParam().arguments, path)));
    EXPECT_EQ(std::filesystem::exists(path), !GetParam().deletes);
}

// In the Inline case the path is the only argument and so counts as document text; the file it
// happens to name must stay. MissingFile names another path, so the file written by the test stays
// too.
INSTANTIATE_TEST_SUITE_P(Table, DeleteSettingFile,
                         testing::Values(DeleteCase{"File", {"prog", "-f", "@"}, true},
                                         DeleteCase{"UpperCaseOption", {"prog", "-F", "@"}, false},
                                         DeleteCase{"OtherFirstArgument", {"prog", "x", "@"}, false},
                                         DeleteCase{"FileWithExtra", {"prog", "-f", "@", "x"}, false},
                                         DeleteCase{"Inline", {"prog", "@"}, false},
                                         DeleteCase{"ProgramAlone", {"prog"}, false},
                                         DeleteCase{"MissingFile", {"prog", "-f", "/nonexistent/doc.json"}, false}),
                         [](const testing::TestParamInfo<DeleteCase> &info) { return info.param.name; });

// The folder is empty, so a plain remove would succeed on it. It stays only if the kind of the
// entry is checked first.
TEST_F(CommandLineFiles, DeleteSettingFileLeavesAFolderInPlace) {
    const std::string folder = files_.path() + "/folder";
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(CommandLine::deleteSettingFile(commandLineOf({"prog", "-f", folder})));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

TEST_F(CommandLineFiles, DeleteSettingFileRemovesOnlyARegularFile) {
    const std::string target = documentPath("target.json");
    testsupport::writeWholeFile(target, document);
    const std::string link = documentPath("link.json");
    std::filesystem::create_symlink(target, link);
    const std::string fifo = documentPath("fifo.json");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The link and the pipe must both survive a call that still reports true.
    for (const std::string &path : {link, fifo}) {
        EXPECT_TRUE(CommandLine::deleteSettingFile(commandLineOf({"prog", "-f", path})));
        // symlink_status looks at the link itself. A plain exists would follow it and answer for
        // the target instead.
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(path))) << path;
    }
    EXPECT_EQ(testsupport::readWholeFile(target), document);
    // A link to the folder on the way is fine: only the last name must not be one.
    const std::string folderLink = documentPath("via");
    // The link stands in the folder it points to, so via/target.json is the target file reached by
    // another way, and this time it is deleted.
    std::filesystem::create_directory_symlink(std::filesystem::path(target).parent_path(), folderLink);
    EXPECT_TRUE(CommandLine::deleteSettingFile(commandLineOf({"prog", "-f", folderLink + "/target.json"})));
    EXPECT_FALSE(std::filesystem::exists(target));
}

// Here the helper gets its arguments from the system, not from a line joined by the test. It
// prints the document and the file is gone after it, so reading must come before deleting. Both
// the folder and the file name hold a blank, which must not break the path apart.
TEST_F(CommandLineFiles, OwnCommandLineOfARealProcess) {
    const std::string path = documentPath("own doc.json");
    testsupport::writeWholeFile(path, document);
    const std::string helper = testsupport::binaryPath("show_command_document");
    const testsupport::ProcessResult fromFile = testsupport::runProcess({helper, "-f", path});
    EXPECT_EQ(fromFile.exitCode, 0);
    EXPECT_EQ(fromFile.output, document);
    EXPECT_FALSE(std::filesystem::exists(path));

    const testsupport::ProcessResult inlineDocument = testsupport::runProcess({helper, document});
    EXPECT_EQ(inlineDocument.exitCode, 0);
    EXPECT_EQ(inlineDocument.output, document);
}

// The "Arg Json : " records that one run of the document helper traced, with the session at information level.
std::vector<std::string> argJsonRecords(const std::vector<std::string> &arguments) {
    // The session must be up before the helper starts and be stopped only after it has ended, or
    // its records could be missed. The checks are EXPECT because ASSERT cannot be used in a
    // function that returns a value.
    testsupport::TraceSessionProcess session(TRACE_LEVEL_INFORMATION, TRACE_FLAG_1);
    EXPECT_TRUE(session.waitStarted()) << session.output();
    std::vector<std::string> argv{testsupport::binaryPath("show_command_document")};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    // Spawned and waited for separately, because the pid is needed to leave out the records of
    // other processes.
    const pid_t pid = testsupport::spawnProcess(argv);
    EXPECT_EQ(testsupport::waitProcess(pid), 0);
    std::vector<std::string> texts;
    for (const testsupport::TraceRecordLine &record : testsupport::parseTraceRecords(session.stop()))
        if (record.pid == pid && record.function == "CommandLine::argToJson")
            texts.push_back(record.text);
    return texts;
}

// Values are masked with one star for each UTF-8 byte: "Fax 1" gives five, and the two characters
// of the job name, three bytes each, give six. Names and unmasked values such as the track id stay
// readable.
TEST(ArgJsonRecord, ShowsTheDocumentMasked) {
    testsupport::ScopedRoot root;
    const std::vector<std::string> texts = argJsonRecords(
        {R"({"command":"addjob","printername":"Fax 1","jobinfo":{"jobname":"\u65e5\u672c","trackid":"T7"}})"});
    ASSERT_EQ(texts.size(), 1u);
    const std::string &text = texts[0];
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins this way.
    EXPECT_EQ(text.rfind("Arg Json : {", 0), 0u) << text;
    EXPECT_NE(text.find(R"("printername" : "*****")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("jobname" : "******")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("command" : "addjob")"), std::string::npos) << text;
    EXPECT_NE(text.find(R"("trackid" : "T7")"), std::string::npos) << text;
    EXPECT_EQ(text.find("Fax 1"), std::string::npos) << text;
}

// One or two arguments give exactly one record, even when nothing is left to show: "x y" is no
// accepted form, and "[1]" is no object. No arguments or three of them give no record. The helper
// still exits with 0 in all four runs, as argJsonRecords expects.
TEST(ArgJsonRecord, WrittenAloneForAnEmptyDocumentAndNotAtAllForOtherCounts) {
    testsupport::ScopedRoot root;
    EXPECT_EQ(argJsonRecords({"x", "y"}), std::vector<std::string>{"Arg Json : "});
    EXPECT_EQ(argJsonRecords({"[1]"}), std::vector<std::string>{"Arg Json : "});
    EXPECT_TRUE(argJsonRecords({}).empty());
    EXPECT_TRUE(argJsonRecords({"-f", "a", "b"}).empty());
}

// An empty command or printer is the expected answer for a member that is absent, of the wrong
// type or in an unparsable document.
struct FindCase {
    const char *name;
    std::string json;
    std::string command;
    std::string printer;
};

// gtest shows the case by its name, not by its bytes.
void PrintTo(const FindCase &c, std::ostream *out) {
    *out << c.name;
}

class FindMember : public testing::TestWithParam<FindCase> {};

// Both getters run on each document, since a bad member must not spoil the other: with the number
// 12 as printername, the command is still found.
TEST_P(FindMember, GivesTopLevelStringsOnly) {
    EXPECT_EQ(CommandLine::getCommand(GetParam().json), GetParam().command);
    EXPECT_EQ(CommandLine::getPrinter(GetParam().json), GetParam().printer);
}

// In Broken the command stands complete before the text breaks off, yet nothing is returned: the
// document has to parse as a whole. Comments are accepted by the reader, a byte-order mark is not.
// Members count only directly under a root object, so neither a nested jobinfo nor an array around
// the object will do.
INSTANTIATE_TEST_SUITE_P(
    Table, FindMember,
    testing::Values(FindCase{"Both", document, "addjob", "Fax 1"},
                    FindCase{"OtherCommandWord", R"({"command":"deletejob"})", "deletejob", ""},
                    FindCase{"Comments", "// from the driver\n{\"command\" : \"updatejob\" /* again */}", "updatejob",
                             ""},
                    FindCase{"PrinterNumber", R"({"command":"addjob","printername":12})", "addjob", ""},
                    FindCase{"WrongTypes", R"({"command":null,"printername":{"a":"b"}})", "", ""},
                    FindCase{"NotTopLevel", R"({"jobinfo":{"command":"addjob","printername":"p"}})", "", ""},
                    FindCase{"RootArray", R"([{"command":"addjob"}])", "", ""},
                    FindCase{"RootString", R"("addjob")", "", ""}, FindCase{"Empty", "", "", ""},
                    FindCase{"Broken", R"({"command":"addjob",)", "", ""},
                    FindCase{"ByteOrderMark", "\xEF\xBB\xBF" + document, "", ""}),
    [](const testing::TestParamInfo<FindCase> &info) { return info.param.name; });

// Only string members are carried over. Numbers, booleans, null, lists and nested objects are left
// out, not turned into text, and the destinations beside jobinfo are not used.
TEST(GetJobInfo, CarriesStringMembersAndDestinations) {
    const JobInfo job = CommandLine::getJobInfo(R"({
        "command" : "addjob",
        "jobinfo" : {
            "trackid" : "T1", "jobname" : "report.pdf", "pagenumber" : 3, "coverletterprint" : true,
            "extra" : "kept", "nested" : {"a" : "b"}, "list" : ["x"], "none" : null,
            "destinations" : [null, {"destination" : "0123", "linetype" : 4}, "plain", 5, [], {"to_company" : "C"}]
        },
        "destinations" : [{"destination" : "root"}]
    })");
    const FieldMap expectedJob{{"trackid", "T1"}, {"jobname", "report.pdf"}, {"extra", "kept"}};
    EXPECT_EQ(job.jobinfo, expectedJob);
    // Traced through the list: null gives an empty entry, the first object keeps its number but
    // loses the numeric linetype, "plain", 5 and [] give no entry at all, and the last object
    // keeps its company. That makes three entries, in the order of the document.
    const std::vector<FieldMap> expectedDestinations{{}, {{"destination", "0123"}}, {{"to_company", "C"}}};
    EXPECT_EQ(job.destinations, expectedDestinations);
}

// The job itself must survive a useless destinations member. A null in place of the list gives no
// destinations, unlike a null inside the list, which gives an empty one.
TEST(GetJobInfo, DestinationsThatAreNoArrayGiveNone) {
    for (const char *destinations : {R"("0123")", "12", "true", "null", R"({"destination":"0123"})"}) {
        const JobInfo job =
            CommandLine::getJobInfo(std::string(R"({"jobinfo":{"trackid":"T","destinations":)") + destinations + "}}");
        EXPECT_EQ(job.jobinfo.at("trackid"), "T") << destinations;
        EXPECT_TRUE(job.destinations.empty()) << destinations;
    }
}

// Without a filled jobinfo object there is no job, and destinations at the top level do not make
// one. An array is not searched for a job inside it, and the document that lacks its last brace
// gives nothing although its job is complete.
TEST(GetJobInfo, NoJobGivesTheEmptyRecord) {
    const char *documents[] = {
        R"({"destinations":[{"destination":"0123"}]})",
        R"({"jobinfo":null,"destinations":[{"destination":"0123"}]})",
        R"({"jobinfo":{},"destinations":[{"destination":"0123"}]})",
        R"({"jobinfo":[]})",
        R"({"jobinfo":"T1"})",
        R"({"jobinfo":[{"trackid":"T1"}]})",
        R"([{"jobinfo":{"trackid":"T1"}}])",
        R"({"jobinfo":{"trackid":"T1"})",
        "",
    };
    for (const char *json : documents) {
        const JobInfo job = CommandLine::getJobInfo(json);
        EXPECT_TRUE(job.jobinfo.empty()) << json;
        EXPECT_TRUE(job.destinations.empty()) << json;
    }
}

// Brackets 5000 deep are balanced, so only the depth is at fault. jsoncpp answers this with an
// exception and not with a failed parse, and the functions must still return their empty results.
// getJson hands the text on unchanged, as it does not parse.
TEST(CommandDocument, NestingBeyondTheReadersLimitIsUnparsable) {
    const std::string json =
        "{\"command\":\"addjob\",\"jobinfo\":{\"x\":" + std::string(5000, '[') + std::string(5000, ']') + "}}";
    EXPECT_EQ(CommandLine::getCommand(json), "");
    EXPECT_TRUE(CommandLine::getJobInfo(json).jobinfo.empty());
    EXPECT_EQ(CommandLine::maskJson(json), "");
    EXPECT_EQ(CommandLine::getJson(u"prog " + platform::quoteArgument(fromUtf8(json))), json);
}

// A failed parse is recorded, but the calling test goes on with whatever value is there, so later
// mismatches may only follow from it.
Json::Value parsed(const std::string &json) {
    Json::Value root;
    EXPECT_TRUE(Json::Reader().parse(json, root)) << json;
    return root;
}

TEST(MaskJson, MasksPersonalValuesByTheirUtf8Bytes) {
    const Json::Value masked = parsed(CommandLine::maskJson(R"({
        "command" : "addjob", "printername" : "P1",
        "jobinfo" : {
            "jobname" : "abc", "userid" : "\u65e5\u672c", "windowslogonusername" : "", "ipaddress" : "10.0.0.1",
            "trackid" : "T1",
            "destinations" : [{"destination" : "1234", "to_contact" : "Bo", "to_company" : "Co", "linetype" : "g3"}]
        }
    })"));
    EXPECT_EQ(masked["command"].asString(), "addjob");
    EXPECT_EQ(masked["printername"].asString(), "**");
    const Json::Value &job = masked["jobinfo"];
    EXPECT_EQ(job["jobname"].asString(), "***");
    EXPECT_EQ(job["userid"].asString(), "******");
    EXPECT_EQ(job["windowslogonusername"].asString(), "");
    EXPECT_EQ(job["ipaddress"].asString(), "********");
    EXPECT_EQ(job["trackid"].asString(), "T1");
    const Json::Value &destination = job["destinations"][0];
    EXPECT_EQ(destination["destination"].asString(), "****");
    EXPECT_EQ(destination["to_contact"].asString(), "**");
    EXPECT_EQ(destination["to_company"].asString(), "**");
    EXPECT_EQ(destination["linetype"].asString(), "g3");
}

// A string is masked for the name directly above it. The strings in the userid list have no name
// of their own and stay, while an object under printername is searched further and only its inner
// printername is masked. Lists within lists are searched as well, and names are compared with
// their case, so "Jobname" is kept.
TEST(MaskJson, MasksOnlyStringsStandingUnderAMaskedName) {
    const Json::Value masked = parsed(CommandLine::maskJson(R"({
        "userid" : ["ab", "cd"], "jobname" : 12, "destination" : null, "to_contact" : true,
        "printername" : {"printername" : "xyz", "other" : "kept"}, "list" : [["deep", {"jobname" : "ab"}]],
        "Jobname" : "case"
    })"));
    EXPECT_EQ(masked["userid"], parsed(R"(["ab", "cd"])"));
    EXPECT_EQ(masked["jobname"].asInt(), 12);
    EXPECT_TRUE(masked["destination"].isNull());
    EXPECT_TRUE(masked["to_contact"].asBool());
    EXPECT_EQ(masked["printername"], parsed(R"({"printername" : "***", "other" : "kept"})"));
    EXPECT_EQ(masked["list"], parsed(R"([["deep", {"jobname" : "**"}]])"));
    EXPECT_EQ(masked["Jobname"].asString(), "case");
}

// The text is written anew from the parsed value, so the input's layout is lost: members come out
// sorted by name, command before printername, indented by three blanks and with a newline at the
// end.
TEST(MaskJson, IsTheStyledRewrite) {
    EXPECT_EQ(CommandLine::maskJson(R"({"printername":"P1","command":"addjob"})"),
              "{\n   \"command\" : \"addjob\",\n   \"printername\" : \"**\"\n}\n");
}

// [1,2], "text" and null parse well and are still refused, because the root must be an object.
TEST(MaskJson, NoObjectGivesEmpty) {
    for (const char *json : {"", "[1,2]", "\"text\"", "null", "{\"a\":", "\xEF\xBB\xBF{}"})
        EXPECT_EQ(CommandLine::maskJson(json), "") << json;
}

} // namespace

namespace {

// A program name goes first, so the text under test lands at index 1, and a result of two entries
// means it stayed in one piece.
std::vector<std::u16string> splitAfterProgram(const std::u16string &argument) {
    std::vector<std::u16string> arguments;
    EXPECT_TRUE(platform::splitCommandLine(u"program " + argument, arguments));
    return arguments;
}

struct EscapedArgCase {
    const char *name;
    std::string text;
};

// gtest shows the case by its name, not by its bytes.
void PrintTo(const EscapedArgCase &c, std::ostream *out) {
    *out << c.name;
}

class EscapedArgRoundTrip : public testing::TestWithParam<EscapedArgCase> {};

TEST_P(EscapedArgRoundTrip, SplitsBackToTheSameText) {
    const std::string &text = GetParam().text;
    const std::u16string argument = CommandLine::getEscapedArg(text);
    // Checked with ASSERT because front and back need a character to look at; two is the least,
    // for the pair of quotes around an empty text.
    ASSERT_GE(argument.size(), 2u);
    EXPECT_EQ(argument.front(), u'"');
    EXPECT_EQ(argument.back(), u'"');
    const std::vector<std::u16string> arguments = splitAfterProgram(argument);
    ASSERT_EQ(arguments.size(), 2u) << toUtf8(argument);
    EXPECT_EQ(toUtf8(arguments[1]), text) << toUtf8(argument);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EscapedArgRoundTrip,
    testing::Values(EscapedArgCase{"Empty", ""}, EscapedArgCase{"Plain", "abc"}, EscapedArgCase{"OneQuote", "\""},
                    EscapedArgCase{"QuotesAround", "\"a b\""}, EscapedArgCase{"BackslashEnd", "C:\\folder\\"},
                    EscapedArgCase{"TwoBackslashesEnd", "a\\\\"}, EscapedArgCase{"OnlyBackslashes", "\\\\\\"},
                    EscapedArgCase{"BackslashStart", "\\a"}, EscapedArgCase{"BackslashesBeforeQuote", "a\\\\\"b"},
                    EscapedArgCase{"BackslashQuoteEnd", "a\\\""}, EscapedArgCase{"QuoteBackslashEnd", "a\"\\"},
                    EscapedArgCase{"SpacesAndTabs", " a\tb  c\t"}, EscapedArgCase{"DoubledQuotes", "a\"\"b"},
                    EscapedArgCase{"NonAscii", "Faxé 東京 \xF0\x9F\x93\xA0\\"},
                    EscapedArgCase{"Document", "{\n   \"jobinfo\" : {\"trackid\" : \"a\\\\\"}\n}\n"}),
    [](const testing::TestParamInfo<EscapedArgCase> &info) { return std::string(info.param.name); });

// The list is also the work queue: from begin to end stand the texts of the last length, and each
// is extended by each of the five characters. Six rounds give 1 + 5 + 25 + 125 + 625 + 3125 +
// 15625 = 19531 texts, the empty one included.
TEST(EscapedArg, EveryShortTextOfQuotesBackslashesAndBlanksSplitsBack) {
    // Every text of up to six characters from these: runs of backslashes before quotes, blanks and the end.
    const std::string alphabet = "a\\\" \t";
    std::vector<std::string> texts{""};
    for (size_t begin = 0, length = 0; length < 6; ++length) {
        // Taken before the inner loops, as the list grows while they run; read afresh, the end
        // would keep moving away.
        const size_t end = texts.size();
        for (size_t i = begin; i < end; ++i)
            for (const char c : alphabet)
                texts.push_back(texts[i] + c);
        begin = end;
    }
    for (const std::string &text : texts) {
        const std::vector<std::u16string> arguments = splitAfterProgram(CommandLine::getEscapedArg(text));
        // ASSERT stops at the first text that fails, instead of reporting thousands of them.
        ASSERT_EQ(arguments.size(), 2u) << text;
        ASSERT_EQ(toUtf8(arguments[1]), text);
    }
}

// Backslashes are changed only in front of a quote, where n of them become 2n + 1: none become one
// in a"b, and two become five in a\\"b. Those in the path stand before other characters and stay
// single.
TEST(EscapedArg, KeepsTheDocumentedForms) {
    EXPECT_EQ(CommandLine::getEscapedArg("abc"), u"\"abc\"");
    EXPECT_EQ(CommandLine::getEscapedArg(""), u"\"\"");
    EXPECT_EQ(CommandLine::getEscapedArg("a\"b"), u"\"a\\\"b\"");
    EXPECT_EQ(CommandLine::getEscapedArg("a\\\\\"b"), u"\"a\\\\\\\\\\\"b\"");
    EXPECT_EQ(CommandLine::getEscapedArg("C:\\P\\x.tif"), u"\"C:\\P\\x.tif\"");
}

// A run at the end becomes 2n, without the extra one, since the quote after it must still close
// the argument: one backslash is written as two.
TEST(EscapedArg, TrailingBackslashesAreDoubledBeforeTheClosingQuote) {
    // Written as the steps say, "a\" would come out as "a\", whose closing quote reads as a literal one.
    EXPECT_EQ(CommandLine::getEscapedArg("a\\"), u"\"a\\\\\"");
}

} // namespace
