#include "platform/OwnedFile.h"

#include "platform/NoFollowOpen.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

namespace {

bool trusted(const struct stat &st, FileTrust trust) {
    if (!S_ISREG(st.st_mode) || (st.st_uid != 0 && st.st_uid != ::geteuid()))
        return false;
    // A second name may be a link to the very file the check is meant to keep out.
    return trust == FileTrust::own || (st.st_nlink == 1 && (st.st_mode & 022) == 0);
}

FileDescriptor openReadOnly(const std::string &path, FileTrust trust) {
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    return FileDescriptor(trust == FileTrust::own ? ::open(path.c_str(), flags)
                                                  : openWithoutLinks(path.c_str(), flags, 0));
}

} // namespace

bool isTrustedFile(const std::string &path, FileTrust trust) {
    // An installed file is checked on the file opened, as the window will open it.
    if (trust == FileTrust::installed)
        return openTrustedFile(path, trust).valid();
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0 && trusted(st, trust);
}

FileDescriptor openTrustedFile(const std::string &path, FileTrust trust) {
    // Checked before opening too, so that opening never touches a FIFO or a device.
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !trusted(st, trust))
        return FileDescriptor();
    FileDescriptor fd = openReadOnly(path, trust);
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !trusted(st, trust))
        return FileDescriptor();
    return fd;
}

std::string descriptorPath(const FileDescriptor &fd) {
    return fd.valid() ? "/proc/self/fd/" + std::to_string(fd.get()) : std::string();
}

} // namespace platform
