// Stands in for the checks a Windows program makes before it trusts a file in a folder that every user may write:
// the file must be a regular file, not a link, owned by root or by the effective user.
#pragma once

#include "platform/FileDescriptor.h"

#include <string>

namespace platform {

bool isOwnedRegularFile(const std::string &path);
// The file opened for reading when it passes the check, else an invalid descriptor; the check is made on the file
// opened, so a file swapped in after a first check is caught.
FileDescriptor openOwnedRegularFile(const std::string &path);
// A name of the open file that opens the very same file again ("/proc/self/fd/N").
std::string descriptorPath(const FileDescriptor &fd);

} // namespace platform
