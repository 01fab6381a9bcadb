#include "common/SystemInfo.h"

#include "common/StringUtility.h"
#include "platform/AccessSettings.h"
#include "platform/MachinePaths.h"
#include "platform/Process.h"
#include "platform/SharedAccess.h"
#include "platform/UserAccount.h"
#include "platform/WindowsCommandLine.h"

#include <vector>

namespace {

constexpr uint32_t shellWaitMs = 10000;
// The elevation prompt runs inside the started process (on Windows it comes before the start): the person gets
// this long to answer it, and the program its own 10000 ms after that.
constexpr uint32_t elevationPromptWaitMs = 5 * 60 * 1000;

// The command line as the started program receives it, split into its arguments by the same rules.
bool argumentsOf(const std::u16string &programPath, const std::u16string &arguments, std::vector<std::string> &argv) {
    std::u16string commandLine;
    if (!quotePath(programPath, commandLine))
        return false;
    if (!arguments.empty())
        commandLine += u" " + arguments;
    std::vector<std::u16string> parts;
    if (!platform::splitCommandLine(commandLine, parts) || parts.empty())
        return false;
    for (const std::u16string &part : parts) {
        std::string narrow = toUtf8(part);
        if (narrow.empty() && !part.empty())
            return false;
        argv.push_back(std::move(narrow));
    }
    return true;
}

uint32_t waitResultOf(platform::WaitOutcome outcome) {
    switch (outcome) {
    case platform::WaitOutcome::Ended:
        return WAIT_OBJECT_0;
    case platform::WaitOutcome::TimedOut:
        return WAIT_TIMEOUT;
    default:
        return WAIT_FAILED;
    }
}

} // namespace

std::u16string SystemInfo::getCommonAppDataPath() {
    try {
        std::string path = platform::commonAppDataFolder();
        // The installer may have placed it elsewhere and linked it.
        if (!platform::SharedAccess::machine().ensureFolder(path, false, true))
            return {};
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        return fromUtf8(path);
    } catch (...) {
        return {};
    }
}

std::u16string SystemInfo::getUserName(bool plain) {
    return plain ? getCurrentUserName() : getThreadUserName();
}

// The process has one identity for every thread: its effective user.
std::u16string SystemInfo::getCurrentUserName() {
    return getProcessUserName();
}

std::u16string SystemInfo::getThreadUserName() {
    return getCurrentUserName();
}

bool SystemInfo::isImpersonating() {
    return false;
}

std::u16string getProcessUserName() {
    try {
        return fromUtf8(platform::effectiveUserName());
    } catch (...) {
        return {};
    }
}

bool isAdministrator() {
    try {
        return platform::effectiveUserIsRoot() || platform::inAnyGroup(platform::AccessSettings::machine().adminGroups);
    } catch (...) {
        return false;
    }
}

bool quotePath(const std::u16string &path, std::u16string &quoted) {
    if (path.empty())
        return false;
    if (path.front() == u'"' && path.back() == u'"') {
        quoted = path;
        return true;
    }
    if (path.find(u' ') == std::u16string::npos) {
        quoted = path;
        return true;
    }
    std::u16string inner;
    for (const char16_t c : path) {
        if (c != u'"')
            inner += c;
    }
    quoted = u"\"" + inner + u"\"";
    return true;
}

bool startProcess(const std::u16string &programPath, const std::u16string &arguments, uint32_t &processId, bool) {
    try {
        std::vector<std::string> argv;
        pid_t pid = -1;
        if (!argumentsOf(programPath, arguments, argv) || !platform::startProgram(argv, pid))
            return false;
        processId = static_cast<uint32_t>(pid);
        return true;
    } catch (...) {
        return false;
    }
}

bool startProcessAndWait(const std::u16string &programPath, const std::u16string &arguments, uint32_t timeoutMs,
                         uint32_t &processId, uint32_t &waitResult, bool) {
    waitResult = 0;
    try {
        std::vector<std::string> argv;
        pid_t pid = -1;
        platform::WaitOutcome outcome = platform::WaitOutcome::Failed;
        int exitCode = 0;
        if (!argumentsOf(programPath, arguments, argv) ||
            !platform::startProgramAndWait(argv, timeoutMs, pid, outcome, exitCode))
            return false;
        processId = static_cast<uint32_t>(pid);
        waitResult = waitResultOf(outcome);
        return waitResult == WAIT_OBJECT_0;
    } catch (...) {
        return false;
    }
}

bool shellExecuteAndWait(const std::u16string &programPath, const std::u16string &parameters,
                         std::optional<int> *exitCode) {
    try {
        std::vector<std::string> argv;
        if (!argumentsOf(programPath, parameters, argv))
            return false;
        const bool elevated = platform::needsElevation();
        if (elevated)
            argv = platform::elevatedCommand(argv);
        pid_t pid = -1;
        platform::WaitOutcome outcome = platform::WaitOutcome::Failed;
        int code = 0;
        if (argv.empty())
            return false;
        const bool started = elevated ? platform::startLaunchedProgramAndWait(argv, elevationPromptWaitMs, shellWaitMs,
                                                                              pid, outcome, code)
                                      : platform::startProgramAndWait(argv, shellWaitMs, pid, outcome, code);
        if (!started)
            return false;
        if (outcome != platform::WaitOutcome::Ended)
            return true;
        if (exitCode)
            *exitCode = code;
        // A refused elevation prompt means the program never ran, as when the shell refuses.
        return !(elevated && platform::isElevationRefusal(code));
    } catch (...) {
        return false;
    }
}
