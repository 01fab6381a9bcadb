#include "platform/OwnedFile.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

namespace {

bool ownedRegular(const struct stat &st) {
    return S_ISREG(st.st_mode) && (st.st_uid == 0 || st.st_uid == ::geteuid());
}

} // namespace

bool isOwnedRegularFile(const std::string &path) {
    struct stat st {};
    return !path.empty() && ::lstat(path.c_str(), &st) == 0 && ownedRegular(st);
}

FileDescriptor openOwnedRegularFile(const std::string &path) {
    // Checked before opening too, so that opening never touches a FIFO or a device.
    if (!isOwnedRegularFile(path))
        return FileDescriptor();
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !ownedRegular(st))
        return FileDescriptor();
    return fd;
}

std::string descriptorPath(const FileDescriptor &fd) {
    return fd.valid() ? "/proc/self/fd/" + std::to_string(fd.get()) : std::string();
}

} // namespace platform
