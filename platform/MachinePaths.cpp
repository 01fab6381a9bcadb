/*
 * Derives paths from VR500_ROOT or the installed defaults, and creates and checks the folders
 * behind them. The path functions only build strings. The ensure functions inspect a folder with
 * lstat, create it when missing through makePreparedFolder, and then judge what is really there,
 * so losing a race to another process is harmless. An existing folder with the wrong type, owner
 * or mode is refused, not repaired.
 */
#include "platform/MachinePaths.h"

#include "platform/FileDescriptor.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// With VR500_ROOT=/tmp/t, "printers" becomes /tmp/t/printers; without it the installed path is
// used as given. The relative part must not begin with a slash.
std::string underRoot(const char *relative, const char *installed) {
    const std::string root = rootFolder();
    return root.empty() ? std::string(installed) : root + "/" + relative;
}

constexpr std::string_view installedRuntimeFolder = "/dev/shm/vr500";

bool makeFolder(const std::string &path, mode_t mode);

// Creates every missing parent with mode 0755, except the installed runtime folder, which the trace and per-user
// folders sit in: it must be open to every user like /tmp.
bool makeParents(const std::string &path) {
    const auto slash = path.find_last_of('/');
    // A bare name or an entry directly below / has no parent to make, which also ends the
    // recursion.
    if (slash == std::string::npos || slash == 0)
        return true;
    const std::string parent = path.substr(0, slash);
    struct stat st {};
    if (::stat(parent.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    if (!makeParents(parent))
        return false;
    if (rootFolder().empty() && parent == installedRuntimeFolder)
        return makeFolder(parent, 01777);
    // EEXIST means that another process made the parent after the stat above.
    return ::mkdir(parent.c_str(), 0755) == 0 || errno == EEXIST;
}

// The umask must not narrow the mode.
bool makeFolder(const std::string &path, mode_t mode) {
    return makePreparedFolder(path, [mode](int fd) { return ::fchmod(fd, mode) == 0; });
}

// lstat of the folder, made with mode first when missing.
bool statOrCreate(const std::string &path, mode_t mode, struct stat &st) {
    // lstat does not follow a link at the end of the path, so the callers' S_ISDIR test refuses
    // one.
    if (::lstat(path.c_str(), &st) == 0)
        return true;
    return errno == ENOENT && makeFolder(path, mode) && ::lstat(path.c_str(), &st) == 0;
}

} // namespace

bool makePreparedFolder(const std::string &path, const std::function<bool(int fd)> &prepare) {
    if (!makeParents(path))
        return false;
    // The temporary folder is a sibling, so the rename stays within one file system. mkdtemp fills
    // in the X's in place and makes the folder with no access for group or others.
    std::string temporary = path + ".XXXXXX";
    if (!::mkdtemp(temporary.data()))
        return false;
    const FileDescriptor fd(::open(temporary.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // RENAME_NOREPLACE matters: a plain rename would silently replace an empty folder already at
    // path.
    if (fd.valid() && prepare(fd.get()) &&
        ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // Taken before rmdir, which may overwrite errno.
    const bool madeByAnother = errno == EEXIST;
    ::rmdir(temporary.c_str());
    return madeByAnother;
}

std::string rootFolder() {
    const char *root = std::getenv("VR500_ROOT");
    if (!root || !*root)
        return {};
    std::string value(root);
    // "/tmp/t//" becomes "/tmp/t", while a lone "/" is kept.
    while (value.size() > 1 && value.back() == '/')
        value.pop_back();
    return value;
}

std::string printerStoreFolder() {
    return underRoot("printers", "/var/lib/vr500/printers");
}
std::string commonAppDataFolder() {
    return underRoot("ProgramData", "/var/lib/vr500/ProgramData");
}
std::string runtimeFolder() {
    const std::string root = rootFolder();
    return root.empty() ? std::string(installedRuntimeFolder) : root;
}
std::string kernelObjectFolder() {
    return runtimeFolder() + "/objects";
}
std::string notifierSettingsFile() {
    return underRoot("etc/notifier.json", "/etc/vr500/notifier.json");
}
std::string accessSettingsFile() {
    return underRoot("etc/access.json", "/etc/vr500/access.json");
}
std::string traceFolder() {
    return runtimeFolder() + "/trace";
}

std::string userSessionFolder(uid_t uid) {
    return runtimeFolder() + "/session-" + std::to_string(uid);
}

bool ensureSharedFolder(const std::string &path) {
    struct stat st {};
    return statOrCreate(path, 01777, st) && S_ISDIR(st.st_mode) && (st.st_mode & 01777) == 01777;
}

bool ensureUserFolder(const std::string &path, uid_t uid) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT || !makeFolder(path, 0700))
            return false;
        // A group of -1 leaves the group unchanged; only the owner is handed over.
        if (::geteuid() != uid && ::chown(path.c_str(), uid, static_cast<gid_t>(-1)) != 0)
            return false;
        // Looked up again because makeFolder also succeeds when another process made the folder,
        // whose owner and mode are still unchecked.
        if (::lstat(path.c_str(), &st) != 0)
            return false;
    }
    return S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 077) == 0;
}

bool ensureUserSessionFolder(uid_t uid) {
    // The test's own VR500_ROOT is the test's to set up.
    if (rootFolder().empty() && !ensureSharedFolder(runtimeFolder()))
        return false;
    return ensureUserFolder(userSessionFolder(uid), uid);
}

bool ensureOwnerFolder(const std::string &path) {
    struct stat st {};
    // Mode 0755 passes, while 0775 leaves 020 after the mask and is refused.
    return statOrCreate(path, 0755, st) && S_ISDIR(st.st_mode) && (st.st_mode & 022) == 0;
}

} // namespace platform
