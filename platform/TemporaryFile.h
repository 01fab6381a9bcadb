// New files written beside their target and renamed into place, so that no reader ever sees half of one.
#pragma once

#include <string>
#include <sys/types.h>

namespace platform {

// Makes a new file under a name nobody else can have chosen, prefix + ".vr500-" and 12 hex digits, relative to the
// folder descriptor (AT_FDCWD: the working folder), never through a link; name gets the name made. The descriptor,
// open for writing, or -1 with errno set.
int createTemporaryFile(int folder, const std::string &prefix, mode_t mode, std::string &name);

} // namespace platform
