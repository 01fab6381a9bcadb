// Stands in for the checks a Windows program makes before it trusts a file that another user could have placed:
// the file must be a regular file, not a link, owned by root or by the effective user.
#pragma once

#include "platform/FileDescriptor.h"

#include <string>

namespace platform {

enum class FileTrust {
    // In a folder of the user's own: a regular file, not a link, owned by root or the effective user.
    own,
    // In a folder the installer keeps: also reached without a link (below the common application-data folder),
    // with no second name, and writable by no one but its owner.
    installed,
};

bool isTrustedFile(const std::string &path, FileTrust trust);
// The file opened for reading when it passes the check, else an invalid descriptor; the check is made on the file
// opened, so a file swapped in after a first check is caught.
FileDescriptor openTrustedFile(const std::string &path, FileTrust trust);
// A name of the open file that opens the very same file again ("/proc/self/fd/N").
std::string descriptorPath(const FileDescriptor &fd);

} // namespace platform
