// Stands in for the everyone full-access rule of a Windows security descriptor on the places the fax users share
// (the history folders and files, the lock files): here the owner and the fax users' group get full access, with
// the group set explicitly; the old open modes stand only where that group does not exist.
#pragma once

#include "platform/AccessSettings.h"

#include <cstdint>
#include <string>

namespace platform {

class SharedAccess {
public:
    enum class Group { found, missing, unreadable };

    // The users' group of the settings, looked up in the group database now.
    static SharedAccess of(const AccessSettings &settings);
    static SharedAccess machine();

    Group group() const { return group_; }
    const std::string &groupName() const { return groupName_; }
    uint32_t groupId() const { return gid_; }
    // The classes (4 owner, 2 group, 1 others) the everyone rule reaches: owner and group, or all without the group.
    int everyoneClasses() const { return group_ == Group::found ? 6 : 7; }
    // A shared folder: 02770 (new entries get the group), or 0777 without the group.
    uint32_t folderMode() const { return group_ == Group::found ? 02770 : 0777; }
    // A shared file: 0660, or 0666 without the group.
    uint32_t fileMode() const { return group_ == Group::found ? 0660 : 0666; }

    // Gives a place just made the group and exactly mode, whatever the umask. False (EACCES) when the group could
    // not be looked up; without the group only the mode is set.
    bool share(int fd, uint32_t mode) const;
    // An existing place: true when it has the group and exactly mode, or once it is tightened to them, which only its
    // owner or root may do (root also takes over a place whose owner is not in the group); false (EACCES) otherwise.
    // Without the group, every place is taken as it is: nothing is loosened.
    bool admit(int fd, uint32_t mode) const;
    // A folder of the fax users that once was open to every user like /tmp (ProgramData, the object folder): made
    // 02770 with the group when missing (03770 when sticky, so no member removes another's entries), an existing one
    // admitted; without the group it is a shared folder as ensureSharedFolder makes it. A link at path is followed only
    // when followLink (a folder the installer may have placed elsewhere).
    bool ensureFolder(const std::string &path, bool sticky, bool followLink) const;

private:
    Group group_ = Group::unreadable;
    std::string groupName_;
    uint32_t gid_ = 0;
};

} // namespace platform
