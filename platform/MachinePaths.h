// Where the machine-wide places of Windows live here (spooler data, ProgramData, the Global\ object namespace,
// per-user object folder, notifier and access settings, trace sessions). VR500_ROOT relocates all of them.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>

namespace platform {

std::string rootFolder(); // VR500_ROOT, or empty for the installed defaults
std::string printerStoreFolder();
std::string commonAppDataFolder();
// The folder the object folder, the per-user folders and the trace folder sit in: VR500_ROOT, or /dev/shm/vr500.
std::string runtimeFolder();
std::string kernelObjectFolder();
std::string userSessionFolder(uid_t uid);
std::string notifierSettingsFile();
std::string accessSettingsFile();
std::string traceFolder();

// A folder every user may create entries in (mode 1777, like /tmp): created with that mode when missing, and
// accepted only when it is a real folder (no link) with the sticky bit and world write bits set.
bool ensureSharedFolder(const std::string &path);
// A folder of one user (mode 0700, owned by uid): created when missing, and accepted only when it is a real folder
// owned by uid with no access for anyone else.
bool ensureUserFolder(const std::string &path, uid_t uid);
// The user's own folder below the runtime folder (userSessionFolder), made as ensureUserFolder makes it; in the
// installed layout the runtime folder is a shared folder (ensureSharedFolder) every user may make it in.
bool ensureUserSessionFolder(uid_t uid);
// A folder only its owner may change (mode 0755, like the spooler's data): created with its parents when missing,
// and accepted only when it is a real folder (no link) that neither group nor others may write.
bool ensureOwnerFolder(const std::string &path);
// Makes a missing folder at path (and its missing parents) under a temporary name, lets prepare set its mode (and
// group) on its descriptor and renames it into place, so that no other process ever sees it unprepared. True also
// when another process made it meanwhile.
bool makePreparedFolder(const std::string &path, const std::function<bool(int fd)> &prepare);

} // namespace platform
