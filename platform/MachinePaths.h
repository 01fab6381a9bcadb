// Where the machine-wide places of Windows live here (spooler data, ProgramData, the Global\ object namespace,
// per-user object folder, notifier settings, trace sessions). VR500_ROOT relocates all of them.
#pragma once

#include <string>
#include <sys/types.h>

namespace platform {

std::string rootFolder(); // VR500_ROOT, or empty for the installed defaults
std::string printerStoreFolder();
std::string commonAppDataFolder();
std::string kernelObjectFolder();
std::string userSessionFolder(uid_t uid);
std::string notifierSettingsFile();
std::string traceFolder();

// A folder every user may create entries in (mode 1777, like /tmp): created with that mode when missing, and
// accepted only when it is a real folder (no link) with the sticky bit and world write bits set.
bool ensureSharedFolder(const std::string &path);
// A folder of one user (mode 0700, owned by uid): created when missing, and accepted only when it is a real folder
// owned by uid with no access for anyone else.
bool ensureUserFolder(const std::string &path, uid_t uid);
// A folder only its owner may change (mode 0755, like the spooler's data): created with its parents when missing,
// and accepted only when it is a real folder (no link) that neither group nor others may write.
bool ensureOwnerFolder(const std::string &path);

} // namespace platform
