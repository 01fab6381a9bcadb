// Stands in for CreateFileW on a file in a folder that every user may write: on Windows only a privileged user can
// plant a symbolic link there, here any user can, so no link on the path is followed and only a regular file with no
// second name is opened.
#pragma once

#include <string>
#include <sys/types.h>

namespace platform {

// open(2) that follows no symbolic link anywhere on path (ELOOP), refuses a file that is not a regular file with one
// link (EACCES); folders and devices may still be opened read-only. Never blocks on a FIFO. An O_EXCL open (a new
// file of a name of its own, such as a temporary file) only refuses a link as the last component. The descriptor, or
// -1 with errno set.
int openNoFollow(const char *path, int flags, mode_t mode);

// open(2) that follows no symbolic link on path (ELOOP): the check and the open are one step, so a folder on the way
// swapped for a link cannot redirect it. Below the common application-data folder only the part below it is
// checked: the installer may have linked that folder or one above it elsewhere. Where the kernel cannot refuse links
// on the way, only the last is refused.
int openWithoutLinks(const char *path, int flags, mode_t mode);

// path with the links up to the common application-data folder resolved, for a library that refuses every link on a
// path itself; unchanged when path is not below that folder or it cannot be resolved.
std::string resolveLinksAboveCommonAppData(const std::string &path);

} // namespace platform
