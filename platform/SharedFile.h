// Stands in for creating a file with an everyone-full-access security descriptor when another library creates it
// later: the file is made first, shared with the fax users as SharedAccess says.
#pragma once

#include <string>

namespace platform {

class SharedAccess;

enum class SharedFileResult {
    ready,
    linked,       // a symbolic link on the path below the common application-data folder
    notPlainFile, // another kind of file, or one with a second name (a hard link)
    notShareable, // not shared with the fax users, and not this process's to tighten; or the group is unreadable
    failed,       // any other failure of the open
};

// Makes path a regular file the fax users may read and write (SharedAccess::fileMode with the group, whatever the
// umask): created empty when missing; an existing file is admitted as SharedAccess::admit says. Links are followed
// only up to the common application-data folder.
SharedFileResult ensureSharedFile(const std::string &path, const SharedAccess &access);

} // namespace platform
