#include "platform/MachinePaths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string underRoot(const char *relative, const char *installed) {
    const std::string root = rootFolder();
    return root.empty() ? std::string(installed) : root + "/" + relative;
}

bool makeFolder(const std::string &path, mode_t mode);

// Creates every missing parent with mode 0755, except the shared object folder, which the trace and per-user
// folders sit in by default: it must be open to every user like /tmp.
bool makeParents(const std::string &path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return true;
    const std::string parent = path.substr(0, slash);
    struct stat st {};
    if (::stat(parent.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    if (!makeParents(parent))
        return false;
    if (parent == kernelObjectFolder())
        return makeFolder(parent, 01777);
    return ::mkdir(parent.c_str(), 0755) == 0 || errno == EEXIST;
}

// Made under a temporary name and renamed into place once its mode is set (the umask must not narrow it), so a
// concurrent caller never sees the folder with the wrong mode.
bool makeFolder(const std::string &path, mode_t mode) {
    if (!makeParents(path))
        return false;
    std::string temporary = path + ".XXXXXX";
    if (!::mkdtemp(temporary.data()))
        return false;
    if (::chmod(temporary.c_str(), mode) == 0 &&
        ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    const bool madeByAnother = errno == EEXIST;
    ::rmdir(temporary.c_str());
    return madeByAnother;
}

// lstat of the folder, made with mode first when missing.
bool statOrCreate(const std::string &path, mode_t mode, struct stat &st) {
    if (::lstat(path.c_str(), &st) == 0)
        return true;
    return errno == ENOENT && makeFolder(path, mode) && ::lstat(path.c_str(), &st) == 0;
}

} // namespace

std::string rootFolder() {
    const char *root = std::getenv("VR500_ROOT");
    if (!root || !*root)
        return {};
    std::string value(root);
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
std::string kernelObjectFolder() {
    return underRoot("objects", "/dev/shm/vr500");
}
std::string notifierSettingsFile() {
    return underRoot("etc/notifier.json", "/etc/vr500/notifier.json");
}
std::string traceFolder() {
    return underRoot("trace", "/dev/shm/vr500/trace");
}

std::string userSessionFolder(uid_t uid) {
    const std::string name = "session-" + std::to_string(uid);
    const std::string root = rootFolder();
    return root.empty() ? "/dev/shm/vr500/" + name : root + "/" + name;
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
        if (::geteuid() != uid && ::chown(path.c_str(), uid, static_cast<gid_t>(-1)) != 0)
            return false;
        if (::lstat(path.c_str(), &st) != 0)
            return false;
    }
    return S_ISDIR(st.st_mode) && st.st_uid == uid && (st.st_mode & 077) == 0;
}

bool ensureOwnerFolder(const std::string &path) {
    struct stat st {};
    return statOrCreate(path, 0755, st) && S_ISDIR(st.st_mode) && (st.st_mode & 022) == 0;
}

} // namespace platform
