// Stands in for CreateFileW on a file in a folder that every user may write: on Windows only a privileged user can
// plant a symbolic link there, here any user can, so the last component is never followed and only a regular file
// with no second name is opened.
#pragma once

#include <sys/types.h>

namespace platform {

// open(2) that refuses a symbolic link at path (ELOOP) and a file that is not a regular file with one link (EACCES);
// folders and devices may still be opened read-only. Never blocks on a FIFO. The descriptor, or -1 with errno set.
int openNoFollow(const char *path, int flags, mode_t mode);

} // namespace platform
