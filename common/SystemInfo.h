// Questions to the system about the user and the machine, and the start of other programs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Results of a wait for a started program.
inline constexpr uint32_t WAIT_OBJECT_0 = 0x00000000u;
inline constexpr uint32_t WAIT_TIMEOUT = 0x00000102u;
inline constexpr uint32_t WAIT_FAILED = 0xFFFFFFFFu;

class SystemInfo {
public:
    virtual ~SystemInfo() = default;

    // The shared application-data folder, created when missing, without a trailing separator; empty on failure.
    std::u16string getCommonAppDataPath();
    // getCurrentUserName when plain, else getThreadUserName.
    std::u16string getUserName(bool plain);
    std::u16string getCurrentUserName();
    std::u16string getThreadUserName();
    // Threads here run with the process's identity only.
    bool isImpersonating();
};

// The account name of the process's (effective) user; empty when the user database does not know it.
std::u16string getProcessUserName();
// Root, or a member (by any of the process's groups) of an administrators group: "admin_groups" of the machine's
// access settings ("sudo" and "wheel" by default), never the caller's environment.
bool isAdministrator();
// Wraps a path holding a blank in double quotes (dropping the quotes inside); false only for an empty path.
bool quotePath(const std::u16string &path, std::u16string &quoted);

// Programs are started from a command line: the quoted program path, a blank and the arguments as the caller quoted
// them, split by the Windows rules into the program's arguments; no shell is involved. hide has no effect here: a
// started program shows a window only when it opens one itself.
bool startProcess(const std::u16string &programPath, const std::u16string &arguments, uint32_t &processId, bool hide);
// True only when the program ended within the time-out; waitResult is WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED
// (0 when the start failed). A program that outlives the wait keeps running.
bool startProcessAndWait(const std::u16string &programPath, const std::u16string &arguments, uint32_t timeoutMs,
                         uint32_t &processId, uint32_t &waitResult, bool hide);
// Opens a program that needs administrator rights: directly for root, else through the elevation prompt; waits up
// to 10000 ms for the program, counted from its start (after the prompt was answered, which may take up to five
// minutes). True when it was started and the elevation was not refused, whether or not it ended in time.
// exitCode, when given, receives its exit status when it ended within the wait.
bool shellExecuteAndWait(const std::u16string &programPath, const std::u16string &parameters,
                         std::optional<int> *exitCode = nullptr);
