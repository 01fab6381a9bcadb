// Stands in for CreateProcessW with WaitForSingleObject on the new process, and for ShellExecuteExW's "open" of a
// program that requires administrator rights, which raises the elevation prompt (here pkexec).
#pragma once

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

enum class WaitOutcome { Ended, TimedOut, Failed };

// Waits without a limit.
inline constexpr uint32_t waitForever = 0xFFFFFFFFu;

// Starts argv[0] (a path, never searched for) with the arguments argv, without a shell, with the caller's
// environment, folder, standard input and outputs and no other descriptor. A child nobody waits for is reaped
// in the background when it ends; it is never stopped.
bool startProgram(const std::vector<std::string> &argv, pid_t &pid);
// Starts as startProgram and waits up to timeoutMs for the end. exitCode is set only for WaitOutcome::Ended: the
// exit status, or 128 + the signal that ended it. A child that outlives the wait keeps running and is reaped later.
bool startProgramAndWait(const std::vector<std::string> &argv, uint32_t timeoutMs, pid_t &pid, WaitOutcome &outcome,
                         int &exitCode);

// Starts a launcher (argv[0]) that first asks something and then becomes the program itself by exec, as pkexec
// does after its prompt, and waits for the end: up to launcherTimeoutMs while the launcher asks, then timeoutMs from
// the moment it became the program (its process name, which exec changes, no longer names the launcher).
// outcome and exitCode as for startProgramAndWait.
bool startLaunchedProgramAndWait(const std::vector<std::string> &argv, uint32_t launcherTimeoutMs, uint32_t timeoutMs,
                                 pid_t &pid, WaitOutcome &outcome, int &exitCode);

// Whether a program that needs root's rights (to change the printer store) must ask for them through the elevation
// prompt: for everyone but root.
bool needsElevation();
// argv run through the elevation prompt (pkexec, with the program's absolute path); empty when it cannot be.
std::vector<std::string> elevatedCommand(const std::vector<std::string> &argv);
// Exit statuses by which pkexec says the elevation was refused (prompt dismissed, not authorised, no agent).
bool isElevationRefusal(int exitCode);

} // namespace platform
