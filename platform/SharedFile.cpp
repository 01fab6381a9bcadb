#include "SharedFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool ensureSharedFile(const std::string &path) {
    // O_EXCL: an existing file is never truncated.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST)
        fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool shared = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (shared && (st.st_mode & 0666) != 0666)
        shared = st.st_uid == ::geteuid() && ::fchmod(fd, 0666) == 0;
    ::close(fd);
    return shared;
}

} // namespace platform
