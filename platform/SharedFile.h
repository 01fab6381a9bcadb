// Stands in for creating a file with an everyone-full-access security descriptor when another library creates it
// later: the file is made first, with its mode set explicitly.
#pragma once

#include <string>

namespace platform {

// Makes path a regular file every user may read and write (mode 0666 whatever the umask): created empty when
// missing, an existing file of this user gets that mode. False for a symbolic link anywhere on the path, another kind
// of file, a file of another user that is not open to everyone, or one with a second name (a hard link).
bool ensureSharedFile(const std::string &path);

} // namespace platform
