#include "common/TraceLog.h"
#include "common/TraceScope.h"
#include "platform/MachinePaths.h"
#include "platform/TraceProvider.h"
#include "tests/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace testsupport;

namespace {

std::vector<std::string> folderEntries(const std::string &folder) {
    std::vector<std::string> names;
    if (DIR *dir = ::opendir(folder.c_str())) {
        while (const dirent *entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    return names;
}

bool hasEntryWith(const std::string &folder, const std::string &part) {
    for (const auto &name : folderEntries(folder)) {
        if (name.find(part) != std::string::npos)
            return true;
    }
    return false;
}

// "message text" of each record, in the order received.
std::vector<std::string> summary(const std::vector<TraceRecordLine> &records) {
    std::vector<std::string> lines;
    for (const auto &record : records)
        lines.push_back(std::to_string(record.message) + " " + record.text);
    return lines;
}

std::vector<std::string> recordsOf(TraceSessionProcess &session) {
    return summary(parseTraceRecords(session.stop()));
}

// Every level from 1 to 6 with every flag from 1 to 3, then one traced call.
void emitTable() {
    for (int level = 1; level <= 6; ++level) {
        for (int flag = 1; flag <= 3; ++flag) {
            char text[16];
            std::snprintf(text, sizeof text, "L%dF%d", level, flag);
            traceLog(level, flag, "table.cpp", level * 10 + flag, "Table::emit", text);
        }
    }
    TRACE_FUNCTION("Table::call");
}

class TraceLogTest : public ::testing::Test {
protected:
    void TearDown() override { unregisterTraceProvider(); }

    bool waitState(int level, uint32_t flags) {
        return waitUntil([&] { return block_.level.load() == level && block_.flags.load() == flags; });
    }
    bool waitDisabled() { return waitState(0, 0); }
    // The session has started and its enable request has reached this process.
    bool waitEnabledBy(TraceSessionProcess &session, int level, uint32_t flags) {
        return session.waitStarted() && waitState(level, flags);
    }

    ScopedRoot root_;
    TraceControlBlock &block_ = traceControlBlock();
};

struct EnableCase {
    int level;
    uint32_t flags;
    std::vector<std::string> received;
};

TEST_F(TraceLogTest, SessionStartedAfterTheProviderReceivesExactlyTheEnabledRecords) {
    const std::vector<std::string> verbose1 = {"12 L1F1", "14 L4F1", "16 L5F1", "16 Called.", "16 End."};
    const EnableCase cases[] = {
        {0, 3, {}},
        {1, 1, {"12 L1F1"}},
        {1, 2, {"13 L1F2"}},
        {3, 3, {"12 L1F1", "13 L1F2"}},
        {4, 1, {"12 L1F1", "14 L4F1"}},
        {4, 3, {"12 L1F1", "13 L1F2", "14 L4F1", "15 L4F2"}},
        {5, 1, verbose1},
        {5, 2, {"13 L1F2", "15 L4F2", "17 L5F2"}},
        {6, 3, {"12 L1F1", "13 L1F2", "14 L4F1", "15 L4F2", "16 L5F1", "17 L5F2", "16 Called.", "16 End."}},
        {255, 1, verbose1},
        {5, 0, {}},
    };
    registerTraceProvider();
    for (const auto &c : cases) {
        SCOPED_TRACE("session level " + std::to_string(c.level) + ", flags " + std::to_string(c.flags));
        TraceSessionProcess session(c.level, c.flags);
        ASSERT_TRUE(waitEnabledBy(session, c.level, c.flags)) << session.output();
        emitTable();
        EXPECT_EQ(recordsOf(session), c.received);
        ASSERT_TRUE(waitDisabled());
    }
}

TEST_F(TraceLogTest, RecordCarriesFileLineFunctionAndText) {
    registerTraceProvider();
    TraceSessionProcess session(1, 1);
    ASSERT_TRUE(waitEnabledBy(session, 1, 1));
    traceLog(1, 1, "source/Job.cpp", 321, "Job::start", "tab\there: line\nnext");
    const auto records = parseTraceRecords(session.stop());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].pid, ::getpid());
    EXPECT_EQ(records[0].message, 12);
    EXPECT_EQ(records[0].file, "source/Job.cpp");
    EXPECT_EQ(records[0].line, 321);
    EXPECT_EQ(records[0].function, "Job::start");
    // Control characters are shown escaped, never passed to the terminal.
    EXPECT_EQ(records[0].text, "tab\there: line\\x0anext");
}

TEST_F(TraceLogTest, ProviderStartedDuringASessionDeliversItsFirstRecords) {
    TraceSessionProcess session(5, 1);
    ASSERT_TRUE(session.waitStarted());
    const pid_t child = spawnProcess({binaryPath("trace_provider"), "early"});
    ASSERT_EQ(waitProcess(child), 0);
    const auto records = parseTraceRecords(session.stop());
    EXPECT_EQ(summary(records), (std::vector<std::string>{"12 early", "16 Called.", "14 info early", "16 End."}));
    for (const auto &record : records) {
        EXPECT_EQ(record.pid, child);
        EXPECT_EQ(record.file, "tests/helpers/trace_provider.cpp");
        EXPECT_EQ(record.function, "trace_provider::main");
    }
}

TEST_F(TraceLogTest, NothingIsSentOnceTheSessionHasEnded) {
    registerTraceProvider();
    TraceSessionProcess first(5, 1);
    ASSERT_TRUE(waitEnabledBy(first, 5, 1));
    TRACE_ERROR_IN("Test::run", "during first");
    EXPECT_EQ(recordsOf(first), std::vector<std::string>{"12 during first"});
    ASSERT_TRUE(waitDisabled());
    TRACE_ERROR_IN("Test::run", "between sessions");

    TraceSessionProcess second(5, 1);
    ASSERT_TRUE(waitEnabledBy(second, 5, 1));
    TRACE_ERROR_IN("Test::run", "during second");
    EXPECT_EQ(recordsOf(second), std::vector<std::string>{"12 during second"});
}

TEST_F(TraceLogTest, LatestSessionTakesTheRecordsAndAnEarlierOneTakesOverWhenItEnds) {
    registerTraceProvider();
    TraceSessionProcess earlier(1, 1);
    ASSERT_TRUE(waitEnabledBy(earlier, 1, 1));
    TRACE_ERROR_IN("Test::run", "one");
    TraceSessionProcess latest(4, 1);
    ASSERT_TRUE(waitEnabledBy(latest, 4, 1));
    TRACE_ERROR_IN("Test::run", "two");
    TRACE_INFO_IN("Test::run", "two");
    EXPECT_EQ(recordsOf(latest), (std::vector<std::string>{"12 two", "14 two"}));
    ASSERT_TRUE(waitState(1, 1));
    TRACE_ERROR_IN("Test::run", "three");
    TRACE_INFO_IN("Test::run", "three");
    EXPECT_EQ(recordsOf(earlier), (std::vector<std::string>{"12 one", "12 three"}));
    EXPECT_TRUE(waitDisabled());
}

TEST_F(TraceLogTest, KilledSessionDisablesTheProviderAndItsEndpointIsCleanedUp) {
    registerTraceProvider();
    TraceSessionProcess session(5, 1);
    ASSERT_TRUE(waitEnabledBy(session, 5, 1));
    ::kill(session.pid(), SIGKILL);
    ASSERT_TRUE(waitDisabled());

    const std::string folder = platform::traceFolder();
    const std::string endpoint = ".session." + std::to_string(session.pid()) + ".";
    ASSERT_TRUE(hasEntryWith(folder, endpoint));
    // The next provider to register finds the dead session's endpoint refusing and removes it.
    ASSERT_EQ(runProcess({binaryPath("trace_provider"), "later"}).exitCode, 0);
    EXPECT_FALSE(hasEntryWith(folder, endpoint));
}

TEST_F(TraceLogTest, UnregisteredProviderSendsNothingAndRegistersAgain) {
    registerTraceProvider();
    TraceSessionProcess session(5, 1);
    ASSERT_TRUE(waitEnabledBy(session, 5, 1));
    TRACE_ERROR_IN("Test::run", "before");
    const uint64_t logger = block_.logger.load();

    unregisterTraceProvider();
    TRACE_ERROR_IN("Test::run", "after");
    sendTraceMessage(logger, 12, "file.cpp", 1, "Test::run", "after, straight to the old logger");
    { TRACE_FUNCTION("Test::call"); }
    EXPECT_FALSE(hasEntryWith(platform::traceFolder(), ".provider."));

    // A running session enables a provider before its registration returns.
    registerTraceProvider();
    EXPECT_EQ(block_.level.load(), 5);
    EXPECT_EQ(block_.flags.load(), 1u);
    TRACE_ERROR_IN("Test::run", "again");
    EXPECT_EQ(recordsOf(session), (std::vector<std::string>{"12 before", "12 again"}));
}

TEST_F(TraceLogTest, WithoutASessionNothingIsLeftInTheTraceFolder) {
    const std::string folder = platform::traceFolder();
    registerTraceProvider();
    EXPECT_TRUE(block_.initialised.load());
    EXPECT_EQ(block_.level.load(), 0);
    EXPECT_EQ(block_.flags.load(), 0u);
    EXPECT_FALSE(traceEnabled(1, 1));
    EXPECT_EQ(folderEntries(folder).size(), 1u); // the registration itself
    emitTable();
    unregisterTraceProvider();
    EXPECT_FALSE(block_.initialised.load());
    EXPECT_TRUE(folderEntries(folder).empty());
}

TEST_F(TraceLogTest, FormattedTextIsCutTo1023Characters) {
    registerTraceProvider();
    TraceSessionProcess session(4, 1);
    ASSERT_TRUE(waitEnabledBy(session, 4, 1));
    const std::string longText(2000, 'x');
    traceLogFormat(4, 1, "format.cpp", 1, "Format::run", "%s", longText.c_str());
    traceLogFormat(4, 1, "format.cpp", 2, "Format::run", " status: 0x%x, substatus: 0x%x", 0x1a, 7);
    EXPECT_EQ(recordsOf(session),
              (std::vector<std::string>{"14 " + std::string(1023, 'x'), "14  status: 0x1a, substatus: 0x7"}));
}

TEST_F(TraceLogTest, MissingStringsDropTheRecordOrTravelAsNULL) {
    registerTraceProvider();
    TraceSessionProcess session(1, 1);
    ASSERT_TRUE(waitEnabledBy(session, 1, 1));
    const char *missing = nullptr;
    traceLog(1, 1, missing, 1, "Test::run", "no file");
    traceLog(1, 1, "file.cpp", 1, missing, "no function");
    traceLog(1, 1, "file.cpp", 1, "Test::run", missing);
    traceLogFormat(1, 1, missing, 1, "Test::run", "no file %d", 1);
    traceLogFormat(1, 1, "file.cpp", 1, missing, "no function %d", 1);
    traceLogFormat(1, 1, "file.cpp", 1, "Test::run", missing);
    sendTraceMessage(block_.logger.load(), 12, missing, 5, missing, missing);
    const auto records = parseTraceRecords(session.stop());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].file, "NULL");
    EXPECT_EQ(records[0].line, 5);
    EXPECT_EQ(records[0].function, "NULL");
    EXPECT_EQ(records[0].text, "NULL");
}

TEST_F(TraceLogTest, RecordsFromManyThreadsAllArriveInOrder) {
    registerTraceProvider();
    TraceSessionProcess session(4, 1);
    ASSERT_TRUE(waitEnabledBy(session, 4, 1));
    constexpr int threads = 4;
    constexpr int perThread = 250;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t] {
            for (int n = 0; n < perThread; ++n)
                TRACE_INFO_FORMAT("Worker::run", "%d %d", t, n);
        });
    }
    for (auto &worker : workers)
        worker.join();
    const auto records = parseTraceRecords(session.stop());
    ASSERT_EQ(records.size(), static_cast<size_t>(threads * perThread));
    std::vector<int> next(threads, 0);
    for (const auto &record : records) {
        const auto space = record.text.find(' ');
        const int t = std::stoi(record.text.substr(0, space));
        EXPECT_EQ(std::stoi(record.text.substr(space + 1)), next[t]++);
    }
}

TEST_F(TraceLogTest, StoppedSessionNeverHoldsUpTheProgram) {
    registerTraceProvider();
    TraceSessionProcess session(4, 1);
    ASSERT_TRUE(waitEnabledBy(session, 4, 1));
    ::kill(session.pid(), SIGSTOP);
    // Far more than a link holds: once it is full the records are dropped, and tracing goes on.
    constexpr int count = 5000;
    for (int n = 0; n < count; ++n)
        TRACE_INFO_FORMAT("Test::run", "%d", n);
    ::kill(session.pid(), SIGCONT);
    const auto records = parseTraceRecords(session.stop());
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front().text, "0");
    int previous = -1;
    for (const auto &record : records) {
        const int n = std::stoi(record.text);
        EXPECT_GT(n, previous);
        EXPECT_LT(n, count);
        previous = n;
    }
}

struct CallbackCase {
    uint32_t request;
    uint32_t result;
    uint8_t level;
    uint32_t flags;
    bool loggerSet;
};

TEST(TraceControlCallback, HandlesEnableDisableAndRefusesOtherRequests) {
    const platform::TraceHandle enabledLogger = platform::makeTraceLogger(9, 5, 3);
    const CallbackCase cases[] = {
        {4, 0, 5, 3, true}, {5, 0, 0, 0, false}, {0, 87, 2, 1, true}, {3, 87, 2, 1, true}, {6, 87, 2, 1, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("request " + std::to_string(c.request));
        TraceControlBlock block;
        block.logger = 77;
        block.level = 2;
        block.flags = 1;
        platform::TraceEnableBuffer buffer{enabledLogger};
        uint32_t bufferSize = sizeof buffer;
        EXPECT_EQ(traceControlCallback(c.request, &block, &bufferSize, &buffer), c.result);
        EXPECT_EQ(bufferSize, 0u);
        EXPECT_EQ(block.level.load(), c.level);
        EXPECT_EQ(block.flags.load(), c.flags);
        const uint64_t expectedLogger = !c.loggerSet ? 0 : c.request == 4 ? enabledLogger : 77;
        EXPECT_EQ(block.logger.load(), expectedLogger);
    }
}

// Runs as nobody; skipped unless the tests run as root.
class TraceAcrossUsersTest : public TraceLogTest {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to run a program as another user";
        ::chmod(root_.path().c_str(), 0755);
        ASSERT_TRUE(platform::ensureSharedFolder(platform::traceFolder()));
    }
    const std::vector<std::string> asNobody = asUser("nobody", {});
};

TEST_F(TraceAcrossUsersTest, RootSessionReceivesAnotherUsersRecords) {
    TraceSessionProcess session(5, 1);
    ASSERT_TRUE(session.waitStarted());
    std::vector<std::string> argv = asNobody;
    argv.push_back(binaryPath("trace_provider"));
    argv.push_back("nobody");
    const auto result = runProcess(argv);
    if (result.exitCode == 126 || result.exitCode == 127)
        GTEST_SKIP() << "nobody cannot run the test programs here: " << result.output;
    ASSERT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(recordsOf(session), (std::vector<std::string>{"12 nobody", "16 Called.", "14 info nobody", "16 End."}));
}

TEST_F(TraceAcrossUsersTest, AnotherUsersSessionNeverEnablesThisProvider) {
    const std::string ownPid = "enabled process " + std::to_string(::getpid()) + "\n";
    std::vector<std::string> nobodyProvider = asNobody;
    nobodyProvider.insert(nobodyProvider.end(), {binaryPath("trace_provider"), "nobody"});

    // A session running before this provider registers.
    TraceSessionProcess earlier(5, 1, asNobody);
    if (!earlier.waitStarted())
        GTEST_SKIP() << "nobody cannot run the test programs here: " << earlier.output();
    registerTraceProvider();
    EXPECT_EQ(block_.level.load(), 0);
    EXPECT_EQ(block_.flags.load(), 0u);
    TRACE_ERROR_IN("Test::run", "root's record");
    // The session works for its own user's programs.
    ASSERT_EQ(runProcess(nobodyProvider).exitCode, 0);
    std::string output = earlier.stop();
    EXPECT_EQ(output.find(ownPid), std::string::npos) << output;
    EXPECT_EQ(summary(parseTraceRecords(output)),
              (std::vector<std::string>{"12 nobody", "16 Called.", "14 info nobody", "16 End."}));

    // A session started after it.
    TraceSessionProcess later(5, 1, asNobody);
    ASSERT_TRUE(later.waitStarted());
    TRACE_ERROR_IN("Test::run", "root's record");
    output = later.stop();
    EXPECT_EQ(output.find(ownPid), std::string::npos) << output;
    EXPECT_TRUE(parseTraceRecords(output).empty()) << output;
    EXPECT_EQ(block_.level.load(), 0);
    EXPECT_EQ(block_.flags.load(), 0u);
}

} // namespace
