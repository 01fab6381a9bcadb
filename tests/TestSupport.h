// Shared pieces of the test programs: temporary folders, a private VR500_ROOT, real child processes.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return path_; }

private:
    std::string path_;
};

// A temporary folder set as VR500_ROOT for the life of the object.
class ScopedRoot {
public:
    ScopedRoot();
    ~ScopedRoot();
    const std::string &path() const { return dir_.path(); }

private:
    TempDir dir_;
    std::string previous_;
    bool hadPrevious_ = false;
};

// Path of a program built into the tree's bin folder (programs, tools and test helpers).
std::string binaryPath(const std::string &name);
std::string sourcePath(const std::string &relative);

struct ProcessResult {
    int exitCode = -1;  // exit status, or 128 + signal
    std::string output; // stdout and stderr together
};

// Starts argv[0] (a path) with posix_spawn and waits for it; output is collected.
ProcessResult runProcess(const std::vector<std::string> &argv, const std::vector<std::string> &extraEnv = {});
// Starts without waiting; stdout and stderr go to the given file (or are dropped when it is empty).
pid_t spawnProcess(const std::vector<std::string> &argv, const std::string &outputFile = {},
                   const std::vector<std::string> &extraEnv = {});
// Waits for a child started by spawnProcess; returns its exit code (128 + signal when killed).
int waitProcess(pid_t pid);

// A program started by spawnProcess, ended with SIGTERM if it still runs when the test is done with it.
class StartedProgram {
public:
    StartedProgram(const std::vector<std::string> &argv, const std::string &outputFile,
                   const std::vector<std::string> &extraEnv);
    ~StartedProgram();
    StartedProgram(const StartedProgram &) = delete;
    StartedProgram &operator=(const StartedProgram &) = delete;

    bool running();
    // True when it ended within the limit.
    bool ends(int limitMs);
    // Its exit code (128 + signal when killed) once it has ended, -1 before.
    int exitCode() const { return exitCode_; }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_;
    int exitCode_ = -1;
};

// For tests that run something as another user (root only): argv behind setpriv with that user's uid and gid and
// no other groups (or the comma-separated supplementary groups given).
std::vector<std::string> asUser(const std::string &user, const std::vector<std::string> &argv,
                                const std::string &groups = {});
// Copies a built program into folder with mode 0755, where another user can run it; returns the copy's path.
std::string copyProgram(const std::string &name, const std::string &folder);

std::string readWholeFile(const std::string &path);
void writeWholeFile(const std::string &path, const std::string &bytes);

// A vr500trace session as a real process, for tests that look at the records programs trace. launcher is put in
// front of the tool's command (asUser("nobody", {}), for instance).
class TraceSessionProcess {
public:
    TraceSessionProcess(int level, unsigned flags, const std::vector<std::string> &launcher = {});
    ~TraceSessionProcess(); // a session still running is killed
    TraceSessionProcess(const TraceSessionProcess &) = delete;
    TraceSessionProcess &operator=(const TraceSessionProcess &) = delete;
    // True once the session has reached the providers running now; later ones it enables as they register.
    bool waitStarted();
    std::string output() const; // everything it printed so far
    std::string stop();         // SIGINT, wait for its end; everything it printed
    pid_t pid() const { return pid_; }

private:
    TempDir dir_;
    std::string outputPath_;
    pid_t pid_ = -1;
};

// One record line that vr500trace printed.
struct TraceRecordLine {
    pid_t pid = 0;
    int message = 0;
    std::string file;
    int line = 0;
    std::string function;
    std::string text;
};
std::vector<TraceRecordLine> parseTraceRecords(const std::string &output);

// Polls condition every 10 ms until it holds or the limit passes; returns its last answer.
template <typename Condition> bool waitUntil(Condition condition, int limitMs = 10000);

bool sleepFor(int ms);

// True while some process waits for a file lock (fcntl, flock or OFD) on the file at path (from /proc/locks).
bool someoneWaitsForLockOn(const std::string &path);

} // namespace testsupport

template <typename Condition> bool testsupport::waitUntil(Condition condition, int limitMs) {
    for (int waited = 0; waited < limitMs; waited += 10) {
        if (condition())
            return true;
        sleepFor(10);
    }
    return condition();
}
