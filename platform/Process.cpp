/*
 * Starts child programs and waits for them with a time limit. The three start functions share
 * spawn; the waiting ones then poll a pidfd, which becomes readable when the child ends, and
 * collect its status with reap. Each child must be reaped exactly once, so a child whose wait did
 * not end in reap is passed to reapInBackground. The remaining functions build a pkexec command
 * line and interpret its exit status.
 */
#include "platform/Process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace platform {

namespace {

constexpr const char *pkexecPath = "/usr/bin/pkexec";

// Exit status 3 gives 3, and a child killed by signal 9 gives 137.
int exitCodeOf(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// A child that ended unwaited for would stay a zombie for the rest of the caller's life.
void reapInBackground(pid_t pid) {
    try {
        // The thread takes pid by value and is detached, so it depends on nothing of the caller's
        // that may be gone by then.
        std::thread([pid] {
            int status = 0;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (...) {
        // Without a thread the child is reaped when the caller ends.
    }
}

bool spawn(const std::vector<std::string> &argv, pid_t &pid) {
    if (argv.empty() || argv[0].empty())
        return false;
    std::vector<char *> args;
    // The pointers borrow the strings of argv, which therefore must stay unchanged until
    // posix_spawn returns. The cast is needed because its signature takes char * without const.
    for (const std::string &arg : argv)
        args.push_back(const_cast<char *>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    // Nothing of the caller's beyond the standard streams, and signals as a fresh program expects them.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    // Blocked and ignored signals are inherited through exec, so both are reset. The descriptors
    // from 3 up are closed in the child alone. If a step fails, nothing is started, but the two
    // objects are still destroyed below.
    const bool prepared = posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0 &&
                          posix_spawnattr_setsigmask(&attributes, &none) == 0 &&
                          posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
                          posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    pid_t child = -1;
    // posix_spawn takes args[0] as a path, whereas posix_spawnp would search PATH. It returns an
    // error number, so 0 means success.
    const bool started = prepared && ::posix_spawn(&child, args[0], &actions, &attributes, args.data(), environ) == 0;
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (started)
        pid = child;
    return started;
}

bool waitUntilEnded(int pidfd, uint32_t timeoutMs, bool &failed) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int slice = -1;
        // Without a limit the slice stays -1, poll blocks until the child ends, and the deadline
        // plays no part.
        if (timeoutMs != waitForever) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            // poll takes an int: a longer wait is made of several.
            slice = static_cast<int>(std::clamp<long long>(left.count(), 0, INT_MAX));
        }
        pollfd entry{pidfd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, slice);
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR) {
            failed = true;
            return false;
        }
        // An empty poll is not yet a timeout. A wait of 3000000000 ms first polls for 2147483647
        // ms and then for the rest, and a remainder below 1 ms is cut to 0 and polled again until
        // the deadline has passed.
        if (ready == 0 && std::chrono::steady_clock::now() >= deadline)
            return false;
    }
}

WaitOutcome reap(pid_t pid, int &exitCode) {
    int status = 0;
    pid_t reaped = -1;
    do {
        reaped = ::waitpid(pid, &status, 0);
    } while (reaped < 0 && errno == EINTR);
    if (reaped != pid)
        return WaitOutcome::Failed;
    exitCode = exitCodeOf(status);
    return WaitOutcome::Ended;
}

WaitOutcome waitFor(pid_t pid, uint32_t timeoutMs, int &exitCode) {
    // waitpid has no time limit, but a pidfd can be polled. A child that has already ended stays a
    // zombie until reaped, so its pid is still its own here.
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0)
        return WaitOutcome::Failed;
    bool failed = false;
    const bool ended = waitUntilEnded(pidfd, timeoutMs, failed);
    ::close(pidfd);
    if (!ended)
        return failed ? WaitOutcome::Failed : WaitOutcome::TimedOut;
    return reap(pid, exitCode);
}

// The name the kernel gives a process: its program's file name, cut to 15 bytes.
std::string processNameOf(const std::string &program) {
    return std::filesystem::path(program).filename().string().substr(0, 15);
}

std::string processName(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(file, name);
    return name;
}

// The launcher's process is not reaped before this returns, so its pid names no other process meanwhile.
WaitOutcome waitForLaunched(pid_t pid, const std::string &launcherName, uint32_t launcherTimeoutMs, uint32_t timeoutMs,
                            int &exitCode) {
    constexpr int checkMs = 20;
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0)
        return WaitOutcome::Failed;
    using Clock = std::chrono::steady_clock;
    bool launched = false;
    auto deadline = Clock::now() + std::chrono::milliseconds(launcherTimeoutMs);
    for (;;) {
        // A pidfd reports the end but not an exec, so the wait is cut into 20 ms slices with a
        // look at the process name after each. An end still wakes poll at once.
        pollfd entry{pidfd, POLLIN, 0};
        const int ready = ::poll(&entry, 1, checkMs);
        if (ready > 0) {
            ::close(pidfd);
            return reap(pid, exitCode);
        }
        if (ready < 0 && errno != EINTR) {
            ::close(pidfd);
            return WaitOutcome::Failed;
        }
        // Checked until the first change of name, so the deadline is moved once. With limits of 60
        // s and 10 s and a prompt answered after 45 s, the wait runs out about 55 s after the
        // start.
        if (!launched && processName(pid) != launcherName) {
            launched = true;
            deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        }
        if (Clock::now() >= deadline) {
            ::close(pidfd);
            return WaitOutcome::TimedOut;
        }
    }
}

} // namespace

bool startProgram(const std::vector<std::string> &argv, pid_t &pid) {
    if (!spawn(argv, pid))
        return false;
    reapInBackground(pid);
    return true;
}

bool startProgramAndWait(const std::vector<std::string> &argv, uint32_t timeoutMs, pid_t &pid, WaitOutcome &outcome,
                         int &exitCode) {
    if (!spawn(argv, pid))
        return false;
    outcome = waitFor(pid, timeoutMs, exitCode);
    // After Ended the pid is already released and may belong to another child, so a second waitpid
    // on it must not happen.
    if (outcome != WaitOutcome::Ended)
        reapInBackground(pid);
    return true;
}

bool startLaunchedProgramAndWait(const std::vector<std::string> &argv, uint32_t launcherTimeoutMs, uint32_t timeoutMs,
                                 pid_t &pid, WaitOutcome &outcome, int &exitCode) {
    if (!spawn(argv, pid))
        return false;
    // The launcher is recognised by the name taken from argv[0], so argv[0] must be the launcher
    // and not the program it becomes.
    outcome = waitForLaunched(pid, processNameOf(argv[0]), launcherTimeoutMs, timeoutMs, exitCode);
    if (outcome != WaitOutcome::Ended)
        reapInBackground(pid);
    return true;
}

bool needsElevation() {
    // The effective user counts, so a set-uid root program needs no prompt.
    return ::geteuid() != 0;
}

std::vector<std::string> elevatedCommand(const std::vector<std::string> &argv) {
    if (argv.empty())
        return {};
    // pkexec runs only absolute paths without searching for them.
    std::error_code error;
    // A relative path is resolved against the current folder, with no search of PATH: "tool" in
    // /opt becomes "/opt/tool". The other arguments follow unchanged.
    const std::string program = std::filesystem::absolute(argv[0], error).string();
    if (error)
        return {};
    std::vector<std::string> command{pkexecPath, program};
    command.insert(command.end(), argv.begin() + 1, argv.end());
    return command;
}

bool isElevationRefusal(int exitCode) {
    // Meaningful for a command made by elevatedCommand; other programs may use these statuses for
    // reasons of their own.
    return exitCode == 126 || exitCode == 127;
}

} // namespace platform
