#include "platform/NoFollowOpen.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A hard link to another user's file would carry writes into it as surely as a symbolic link.
bool isSafeToKeep(const struct stat &st, int flags) {
    if (S_ISREG(st.st_mode))
        return st.st_nlink == 1;
    const bool readOnly = (flags & O_ACCMODE) == O_RDONLY && !(flags & O_CREAT);
    return readOnly && (S_ISDIR(st.st_mode) || S_ISCHR(st.st_mode));
}

} // namespace

int openNoFollow(const char *path, int flags, mode_t mode) {
    const int fd = ::open(path, flags | O_NOFOLLOW | O_NONBLOCK, mode);
    if (fd < 0)
        return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !isSafeToKeep(st, flags)) {
        ::close(fd);
        errno = EACCES;
        return -1;
    }
    // The caller gets the descriptor it asked for.
    if (!(flags & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace platform
