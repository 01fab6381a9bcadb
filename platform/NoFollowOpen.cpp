#include "platform/NoFollowOpen.h"

#include "platform/FileDescriptor.h"
#include "platform/MachinePaths.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string>
#include <string_view>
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

// path relative to folder (AT_FDCWD: as it stands) without following a link; beneath keeps it below folder.
int openAtWithoutLinks(int folder, const char *path, int flags, mode_t mode, bool beneath) {
    struct open_how how {};
    how.flags = static_cast<unsigned>(flags | O_NOFOLLOW);
    // openat2 refuses a mode without a file to create.
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    how.resolve = RESOLVE_NO_SYMLINKS | (beneath ? RESOLVE_BENEATH : 0);
    const long fd = ::syscall(SYS_openat2, folder, path, &how, sizeof how);
    // A kernel without openat2 says ENOSYS; a container's system-call filter that does not know it may say EPERM.
    if (fd >= 0 || (errno != ENOSYS && errno != EPERM))
        return static_cast<int>(fd);
    return ::openat(folder, path, flags | O_NOFOLLOW, mode);
}

// Where path's part below the common application-data folder begins; npos when it is not below that folder.
size_t belowCommonAppData(std::string_view path, const std::string &base) {
    if (path.size() <= base.size() || path.compare(0, base.size(), base) != 0 || path[base.size()] != '/')
        return std::string_view::npos;
    return path.find_first_not_of('/', base.size());
}

} // namespace

int openWithoutLinks(const char *path, int flags, mode_t mode) {
    const std::string base = commonAppDataFolder();
    const size_t rest = belowCommonAppData(path, base);
    if (rest == std::string_view::npos)
        return openAtWithoutLinks(AT_FDCWD, path, flags, mode, false);
    const FileDescriptor folder(::open(base.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return -1;
    return openAtWithoutLinks(folder.get(), path + rest, flags, mode, true);
}

std::string resolveLinksAboveCommonAppData(const std::string &path) {
    const std::string base = commonAppDataFolder();
    const size_t rest = belowCommonAppData(path, base);
    if (rest == std::string_view::npos)
        return path;
    char resolved[PATH_MAX];
    if (!::realpath(base.c_str(), resolved))
        return path;
    return std::string(resolved) + "/" + path.substr(rest);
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
