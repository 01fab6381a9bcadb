#include "platform/SharedFile.h"

#include "platform/FileDescriptor.h"
#include "platform/NoFollowOpen.h"
#include "platform/SharedAccess.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

SharedFileResult ensureSharedFile(const std::string &path, const SharedAccess &access) {
    if (access.group() == SharedAccess::Group::unreadable)
        return SharedFileResult::notShareable;
    const mode_t mode = static_cast<mode_t>(access.fileMode());
    // O_EXCL: an existing file is never truncated.
    FileDescriptor fd(openWithoutLinks(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    const bool created = fd.valid();
    if (!created && errno == EEXIST)
        fd.reset(openWithoutLinks(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0));
    if (!fd.valid())
        return errno == ELOOP ? SharedFileResult::linked : SharedFileResult::failed;
    struct stat st {};
    // A second name could be another user's file linked in, which the mode change would hand to the group.
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)
        return SharedFileResult::notPlainFile;
    const bool shared = created ? access.share(fd.get(), mode) : access.admit(fd.get(), mode);
    return shared ? SharedFileResult::ready : SharedFileResult::notShareable;
}

} // namespace platform
