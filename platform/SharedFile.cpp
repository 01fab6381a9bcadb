#include "platform/SharedFile.h"

#include "platform/FileDescriptor.h"
#include "platform/NoFollowOpen.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool ensureSharedFile(const std::string &path) {
    // O_EXCL: an existing file is never truncated.
    // No link anywhere on the path: a folder of it that another user swapped for a link would put the file elsewhere.
    FileDescriptor fd(openWithoutLinks(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd.valid() && errno == EEXIST)
        fd.reset(openWithoutLinks(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0));
    if (!fd.valid())
        return false;
    struct stat st {};
    // A second name could be another user's file linked in, which the mode change would open to everyone.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)
        return false;
    if ((st.st_mode & 0666) == 0666)
        return true;
    return st.st_uid == ::geteuid() && ::fchmod(fd.get(), 0666) == 0;
}

} // namespace platform
