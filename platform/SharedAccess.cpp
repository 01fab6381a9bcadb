/*
 * Looks up the users' group in of() and applies the outcome to open descriptors. share sets group
 * and mode, admit checks an existing place and calls share to correct it, and ensureFolder opens
 * or makes a folder and ends in admit. Descriptors keep admit's check and change on the same file,
 * whatever happens to the path meanwhile. After a failed lookup share and admit both refuse.
 */
#include "platform/SharedAccess.h"

#include "platform/FileDescriptor.h"
#include "platform/MachinePaths.h"
#include "platform/UserAccount.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

SharedAccess SharedAccess::of(const AccessSettings &settings) {
    SharedAccess access;
    access.groupName_ = settings.usersGroup;
    const GroupLookup lookup = lookupGroup(settings.usersGroup);
    switch (lookup.result) {
    case GroupLookup::Result::found:
        access.group_ = Group::found;
        access.gid_ = lookup.gid;
        break;
    case GroupLookup::Result::missing:
        access.group_ = Group::missing;
        break;
    case GroupLookup::Result::failed:
        access.group_ = Group::unreadable;
        break;
    }
    return access;
}

bool SharedAccess::ensureFolder(const std::string &path, bool sticky, bool followLink) const {
    if (group_ == Group::missing)
        return ensureSharedFolder(path);
    // The sticky bit is 01000, so 02770 becomes 03770. After a failed lookup the mode comes out as
    // 0777, but share and admit refuse before using it.
    const mode_t mode = static_cast<mode_t>(folderMode() | (sticky ? S_ISVTX : 0));
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    FileDescriptor fd(::open(path.c_str(), flags));
    if (!fd.valid() && errno == ENOENT && makePreparedFolder(path, [&](int made) { return share(made, mode); }))
        fd.reset(::open(path.c_str(), flags));
    return fd.valid() && admit(fd.get(), mode);
}

SharedAccess SharedAccess::machine() {
    return of(AccessSettings::machine());
}

bool SharedAccess::share(int fd, uint32_t mode) const {
    if (group_ == Group::unreadable) {
        errno = EACCES;
        return false;
    }
    if (group_ == Group::found && ::fchown(fd, static_cast<uid_t>(-1), gid_) != 0)
        return false;
    // After the group: a change of group clears the set-gid bit.
    return ::fchmod(fd, static_cast<mode_t>(mode)) == 0;
}

bool SharedAccess::admit(int fd, uint32_t mode) const {
    if (group_ == Group::missing)
        return true;
    struct stat st {};
    if (group_ == Group::unreadable || ::fstat(fd, &st) != 0) {
        errno = EACCES;
        return false;
    }
    // The mask takes in the set-gid and sticky bits, so a folder with 0770 does not pass for
    // 02770.
    if (st.st_gid == gid_ && (st.st_mode & 07777) == mode)
        return true;
    if (st.st_uid != ::geteuid() && ::geteuid() != 0) {
        errno = EACCES;
        return false;
    }
    // An owner outside the group could open the place again: root takes it over.
    if (st.st_uid != 0 && ::geteuid() == 0 && !userListedInGroup(st.st_uid, gid_) &&
        ::fchown(fd, 0, static_cast<gid_t>(-1)) != 0)
        return false;
    return share(fd, mode);
}

} // namespace platform
