// Questions to the system about the user and the machine, and the start of other programs.
#pragma once

#include <string>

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
// Root, or a member (by any of the process's groups) of an administrators group: "sudo" and "wheel", or the
// comma-separated list in VR500_ADMIN_GROUPS.
bool isAdministrator();
// Wraps a path holding a blank in double quotes (dropping the quotes inside); false only for an empty path.
bool quotePath(const std::u16string &path, std::u16string &quoted);
