#include "platform/NoFollowOpen.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

int openWithoutLinks(const char *path, int flags, mode_t mode) {
    struct open_how how {};
    how.flags = static_cast<unsigned>(flags | O_NOFOLLOW);
    // openat2 refuses a mode without a file to create.
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    how.resolve = RESOLVE_NO_SYMLINKS;
    const long fd = ::syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how);
    // A kernel without openat2 says ENOSYS; a container's system-call filter that does not know it may say EPERM.
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM))
        return static_cast<int>(fd);
    return ::open(path, flags | O_NOFOLLOW, mode);
}

int openNoFollow(const char *path, int flags, mode_t mode) {
    const int fd = (flags & O_EXCL) ? ::open(path, flags | O_NOFOLLOW | O_NONBLOCK, mode)
                                    : openWithoutLinks(path, flags | O_NONBLOCK, mode);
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
