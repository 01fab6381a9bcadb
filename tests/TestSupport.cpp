/*
 * Starts and ends real child processes, gives tests temporary folders and a root of their own, and
 * reads back what programs wrote. The process helpers meet in spawnWithFd, which sets up the
 * environment and standard streams, and waitProcess, which turns a wait status into one number.
 * Output passes through files, so it can be read while a child still runs. Objects that own a
 * child end and reap it in their destructor, before their temporary folder goes.
 */
#include "tests/TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <regex>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// POSIX leaves it to the program to declare this variable.
extern char **environ;

namespace testsupport {

TempDir::TempDir() {
    const char *base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vr500test.XXXXXX";
    // mkdtemp writes the chosen name over the XXXXXX, so it needs a writable buffer with a
    // terminating null.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = buffer.data();
}

TempDir::~TempDir() {
    // With an error code a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ScopedRoot::ScopedRoot() {
    // The old value is copied because setenv may invalidate the pointer. The flag tells an unset
    // variable from an empty one, so the destructor can restore either state.
    if (const char *old = std::getenv("VR500_ROOT")) {
        hadPrevious_ = true;
        previous_ = old;
    }
    ::setenv("VR500_ROOT", dir_.path().c_str(), 1);
}

ScopedRoot::~ScopedRoot() {
    if (hadPrevious_)
        ::setenv("VR500_ROOT", previous_.c_str(), 1);
    else
        ::unsetenv("VR500_ROOT");
}

std::string binaryPath(const std::string &name) {
    return std::string(VR500_BINARY_DIR) + "/bin/" + name;
}
std::string sourcePath(const std::string &relative) {
    return std::string(VR500_SOURCE_DIR) + "/" + relative;
}

namespace {

// Inherited entries whose key also occurs in extra are dropped, so no key reaches the child with
// both values. With A=1 inherited and A=2 in extra, the child sees only A=2.
std::vector<std::string> mergedEnvironment(const std::vector<std::string> &extra) {
    std::vector<std::string> merged;
    for (char **entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        const std::string key = text.substr(0, text.find('='));
        bool overridden = false;
        for (const auto &e : extra)
            overridden = overridden || e.substr(0, e.find('=')) == key;
        if (!overridden)
            merged.push_back(text);
    }
    merged.insert(merged.end(), extra.begin(), extra.end());
    return merged;
}

// The pointers refer into texts, which must stay alive and unchanged while they are used. The
// closing null marks the end of the list for posix_spawn.
std::vector<char *> pointers(std::vector<std::string> &texts) {
    std::vector<char *> result;
    for (auto &t : texts)
        result.push_back(t.data());
    result.push_back(nullptr);
    return result;
}

// The parent's descriptors are left alone; the redirections happen in the child. A negative outFd
// sends both output streams to /dev/null, and the caller keeps ownership of outFd.
pid_t spawnWithFd(const std::vector<std::string> &argv, int outFd, const std::vector<std::string> &extraEnv) {
    std::vector<std::string> args = argv;
    std::vector<std::string> env = mergedEnvironment(extraEnv);
    auto argp = pointers(args);
    auto envp = pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outFd >= 0) {
        // The duplicates at 1 and 2 survive the exec, while the original descriptor, opened with
        // O_CLOEXEC by the callers, is closed by it.
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
        posix_spawn_file_actions_adddup2(&actions, outFd, 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = -1;
    // The result is the error number itself, not -1 with errno. The program is taken as a path,
    // without a search in PATH.
    const int rc = ::posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        throw std::runtime_error("posix_spawn " + argv[0] + ": " + std::strerror(rc));
    return pid;
}

} // namespace

// Reaps the child, so it works once per pid; a later call finds no such child and returns -1. An
// interrupted wait is repeated. A child killed by SIGKILL, signal 9, gives 137.
int waitProcess(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

StartedProgram::StartedProgram(const std::vector<std::string> &argv, const std::string &outputFile,
                               const std::vector<std::string> &extraEnv)
    : pid_(spawnProcess(argv, outputFile, extraEnv)) {}

StartedProgram::~StartedProgram() {
    // running() reaps a child that has already ended, so the signal is not sent to a pid that the
    // system may have given to another process.
    if (running()) {
        ::kill(pid_, SIGTERM);
        waitProcess(pid_);
    }
}

bool StartedProgram::running() {
    // Once the child is reaped its pid is no longer ours to wait for, so the answer comes from the
    // stored code.
    if (exitCode_ >= 0)
        return false;
    int status = 0;
    // WNOHANG makes waitpid return 0 at once while the child is still running.
    if (::waitpid(pid_, &status, WNOHANG) != pid_)
        return true;
    exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
}

bool StartedProgram::ends(int limitMs) {
    return waitUntil([this] { return !running(); }, limitMs);
}

// A file takes the output instead of a pipe, so a child that prints a lot cannot block on a full
// pipe while this process waits for its end.
ProcessResult runProcess(const std::vector<std::string> &argv, const std::vector<std::string> &extraEnv) {
    TempDir dir;
    const std::string outPath = dir.path() + "/output";
    const int fd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot create output file");
    const pid_t pid = spawnWithFd(argv, fd, extraEnv);
    ::close(fd);
    ProcessResult result;
    result.exitCode = waitProcess(pid);
    result.output = readWholeFile(outPath);
    return result;
}

pid_t spawnProcess(const std::vector<std::string> &argv, const std::string &outputFile,
                   const std::vector<std::string> &extraEnv) {
    int fd = -1;
    if (!outputFile.empty()) {
        // O_APPEND keeps what the file already holds and puts each write at its end.
        fd = ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            throw std::runtime_error("cannot open " + outputFile);
    }
    const pid_t pid = spawnWithFd(argv, fd, extraEnv);
    if (fd >= 0)
        ::close(fd);
    return pid;
}

// Only builds the command; nothing runs here. With empty argv the result ends in "--", which lets
// it serve as a launcher to which a command is appended.
std::vector<std::string> asUser(const std::string &user, const std::vector<std::string> &argv,
                                const std::string &groups) {
    const struct passwd *entry = ::getpwnam(user.c_str());
    if (!entry)
        throw std::runtime_error("no user " + user);
    std::vector<std::string> command{"/usr/bin/setpriv", "--reuid", std::to_string(entry->pw_uid), "--regid",
                                     std::to_string(entry->pw_gid)};
    if (groups.empty())
        command.push_back("--clear-groups");
    else
        command.insert(command.end(), {"--groups", groups});
    // Ends setpriv's own options, so those of argv are left to the program.
    command.push_back("--");
    command.insert(command.end(), argv.begin(), argv.end());
    return command;
}

std::string copyProgram(const std::string &name, const std::string &folder) {
    const std::string target = folder + "/" + name;
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(binaryPath(name), target, std::filesystem::copy_options::overwrite_existing);
    // Sets the mode explicitly, so it does not depend on the built file's mode or the umask.
    std::filesystem::permissions(target, std::filesystem::perms(0755));
    return target;
}

// A file that cannot be opened gives an empty string, not an error. Callers that poll for output
// rely on this while the file does not exist yet.
std::string readWholeFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeWholeFile(const std::string &path, const std::string &bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// outputPath_ is built from dir_, so dir_ must stay declared before it. The constructor does not
// wait for the session; waitStarted does.
TraceSessionProcess::TraceSessionProcess(int level, unsigned flags, const std::vector<std::string> &launcher)
    : outputPath_(dir_.path() + "/session.out") {
    std::vector<std::string> argv = launcher;
    argv.insert(argv.end(),
                {binaryPath("vr500trace"), "--level", std::to_string(level), "--flags", std::to_string(flags)});
    pid_ = spawnProcess(argv, outputPath_);
}

TraceSessionProcess::~TraceSessionProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitProcess(pid_);
    }
}

bool TraceSessionProcess::waitStarted() {
    return waitUntil([this] { return output().find("vr500trace: session started") != std::string::npos; });
}

std::string TraceSessionProcess::output() const {
    return readWholeFile(outputPath_);
}

// Waiting for the end before reading makes the returned output complete. Clearing pid_ keeps a
// second stop() and the destructor from signalling a reaped process; the output stays readable.
std::string TraceSessionProcess::stop() {
    if (pid_ > 0) {
        ::kill(pid_, SIGINT);
        waitProcess(pid_);
        pid_ = -1;
    }
    return output();
}

std::vector<TraceRecordLine> parseTraceRecords(const std::string &output) {
    static const std::regex pattern(R"(pid (\d+) tid \d+ seq \d+ msg (\d+) (.*?)\((-?\d+)\) (\S+): (.*))");
    std::vector<TraceRecordLine> records;
    std::istringstream lines(output);
    std::string line;
    std::smatch match;
    while (std::getline(lines, line)) {
        if (!std::regex_search(line, match, pattern))
            continue;
        records.push_back({static_cast<pid_t>(std::stoi(match[1])), std::stoi(match[2]), match[3], std::stoi(match[4]),
                           match[5], match[6]});
    }
    return records;
}

bool someoneWaitsForLockOn(const std::string &path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    // A waiting request is listed as "N: -> TYPE ... MAJOR:MINOR:INODE START END".
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        if (line.find("->") == std::string::npos)
            continue;
        std::istringstream fields(line);
        std::string field;
        while (fields >> field) {
            const auto last = field.rfind(':');
            // Two colons single out the MAJOR:MINOR:INODE field; the leading "N:" has only one.
            // From 08:01:1234 the part after the last colon, 1234, is compared with the file's
            // inode.
            if (std::count(field.begin(), field.end(), ':') == 2 && field.substr(last + 1) == std::to_string(st.st_ino))
                return true;
        }
    }
    return false;
}

// The constant true lets a pause stand inside a condition.
bool sleepFor(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return true;
}

} // namespace testsupport
