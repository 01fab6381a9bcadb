// Stands in for the reparse-point checks a Windows program makes before it deletes a file in a folder that other
// users may write: the path is walked without following any symbolic link.
#pragma once

#include <string>

namespace platform {

// True when relativePath, walked from folder component by component without following a symbolic link, names a
// regular file. Empty and "." components are skipped; a ".." component, an absolute path or nothing at all is false.
bool isRegularFileBelow(const std::string &folder, const std::string &relativePath);

// Deletes the file that isRegularFileBelow accepts: checked and unlinked on the descriptor of its own folder, so a
// link swapped in on the way is never followed. False when it is no such file or cannot be deleted.
bool removeRegularFileBelow(const std::string &folder, const std::string &relativePath);

} // namespace platform
